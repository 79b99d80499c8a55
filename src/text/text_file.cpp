#include "text/text_file.h"

#include <cstdlib>
#include <cstring>

#include "console/io_failure.h"

namespace {

constexpr uint32_t kReadBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;
constexpr char CR = '\r';
constexpr char LF = '\n';

// Makes at least one unread byte of the text available unless the text has
// ended. A Ctrl-Z ends the text for good, so each block is searched for one
// once, and the text is cut there: the line loops then look for CR alone.
bool fill(TextFile& text) {
  if (text.start < text.end) return true;
  if (text.ended) return false;
  uint32_t got = 0;
  checkIo(readFile(text.file, text.buffer, text.capacity, &got));
  text.start = 0;
  text.end = got;
  if (got == 0) text.ended = true;
  if (const void* ctrlZ = std::memchr(text.buffer, kCtrlZ, got)) {
    text.end = static_cast<uint32_t>(static_cast<const char*>(ctrlZ) - text.buffer);
    text.ended = true;
  }
  return text.end > 0;
}

// How many of the count bytes at from come before the first CR (count when none).
uint32_t runToCr(const char* from, uint32_t count) {
  const void* cr = std::memchr(from, CR, count);
  return cr == nullptr ? count : static_cast<uint32_t>(static_cast<const char*>(cr) - from);
}

// Takes the CR at the read position and a LF right behind it.
void takeLineEnd(TextFile& text) {
  ++text.start;
  if (fill(text) && text.buffer[text.start] == LF) ++text.start;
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

bool textAtEnd(TextFile& text) { return !fill(text); }

uint32_t readTextLine(TextFile& text, char* dest) {
  uint32_t length = 0;
  // Copy up to a CR or the end of the text, at most 255 bytes.
  while (length < 255 && fill(text)) {
    const char* from = text.buffer + text.start;
    uint32_t avail = text.end - text.start;
    if (avail > 255 - length) avail = 255 - length;
    uint32_t n = runToCr(from, avail);
    std::memcpy(dest + length, from, n);
    length += n;
    text.start += n;
    if (n < avail) {
      takeLineEnd(text);
      return length;
    }
  }
  // A line cut at 255: skip its rest through its CR, and one LF behind it.
  while (fill(text)) {
    uint32_t n = runToCr(text.buffer + text.start, text.end - text.start);
    text.start += n;
    if (text.start < text.end) {
      takeLineEnd(text);
      return length;
    }
  }
  return length;
}

uint32_t readTextLines(TextFile& text, char* dest, uint32_t room) {
  uint32_t done = 0;
  while (done < room && fill(text)) {
    // Most lines lie whole in the buffer: the line and its CR go in one copy.
    const char* from = text.buffer + text.start;
    uint32_t avail = text.end - text.start;
    const void* cr = std::memchr(from, CR, avail < 256 ? avail : 256);
    if (cr == nullptr) {
      uint32_t length = readTextLine(text, dest + done);
      dest[done + length] = CR;
      done += length + 1;
      continue;
    }
    uint32_t n = static_cast<uint32_t>(static_cast<const char*>(cr) - from) + 1;
    std::memcpy(dest + done, from, n);
    done += n;
    text.start += n;
    if (fill(text) && text.buffer[text.start] == LF) ++text.start;
  }
  return done;
}

void closeText(TextFile& text) {
  if (text.buffer != nullptr) checkIo(closeFile(text.file));
  std::free(text.buffer);
  text = TextFile{};
}
