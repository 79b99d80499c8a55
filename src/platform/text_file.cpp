#include "platform/text_file.h"

#include <cstdlib>
#include <cstring>

#include "run/exit.h"

namespace {

constexpr uint32_t kReadBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

// Makes at least one unread byte available unless the file has ended.
bool fill(TextFile& text) {
  if (text.start < text.end) return true;
  if (text.physicalEnd) return false;
  uint32_t got = 0;
  checkIo(readFile(text.file, text.buffer, text.capacity, &got));
  text.start = 0;
  text.end = got;
  if (got == 0) text.physicalEnd = true;
  return got > 0;
}

// How many of the count bytes at from come before the first CR or Ctrl-Z (count
// when neither is there). A Ctrl-Z is rare, so it is looked for only in front of
// the CR.
uint32_t lineRun(const char* from, uint32_t count) {
  const void* cr = std::memchr(from, '\r', count);
  uint32_t n = cr == nullptr ? count : static_cast<uint32_t>(static_cast<const char*>(cr) - from);
  const void* ctrlZ = std::memchr(from, kCtrlZ, n);
  return ctrlZ == nullptr ? n : static_cast<uint32_t>(static_cast<const char*>(ctrlZ) - from);
}

}  // namespace

int openText(TextFile& text, const ShortText& path) {
  text = TextFile{};
  int code = openTextFile(path, &text.file);
  if (code != 0) return code;
  text.buffer = static_cast<char*>(std::malloc(kReadBufferSize));
  if (text.buffer == nullptr) {
    closeFile(text.file);
    return 8;  // not enough memory
  }
  text.capacity = kReadBufferSize;
  return 0;
}

bool textAtEnd(TextFile& text) { return !fill(text) || text.buffer[text.start] == kCtrlZ; }

uint32_t readTextLine(TextFile& text, char* dest) {
  uint32_t length = 0;
  // Copy up to a CR or Ctrl-Z, at most 255 bytes.
  while (length < 255 && fill(text)) {
    const char* from = text.buffer + text.start;
    uint32_t avail = text.end - text.start;
    if (avail > 255 - length) avail = 255 - length;
    uint32_t n = lineRun(from, avail);
    std::memcpy(dest + length, from, n);
    length += n;
    text.start += n;
    if (n < avail) break;  // stopped on CR or Ctrl-Z
  }
  // Skip the rest of the line through its CR, and one LF behind it; stop before a Ctrl-Z.
  while (fill(text)) {
    const char* from = text.buffer + text.start;
    uint32_t avail = text.end - text.start;
    uint32_t n = lineRun(from, avail);
    text.start += n;
    if (n == avail) continue;
    if (from[n] == kCtrlZ) return length;
    ++text.start;  // the CR
    if (fill(text) && text.buffer[text.start] == '\n') ++text.start;
    return length;
  }
  return length;
}

void closeText(TextFile& text) {
  if (text.buffer != nullptr) checkIo(closeFile(text.file));
  std::free(text.buffer);
  text = TextFile{};
}
