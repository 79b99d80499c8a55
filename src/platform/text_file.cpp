#include "platform/text_file.h"

#include <cstdlib>
#include <cstring>

#include "run/exit.h"

namespace {

constexpr uint32_t kReadBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char kBlank = ' ';

// Makes at least want unread bytes available, fewer only where the text ends
// first; gives the bytes available. A Ctrl-Z ends the text for good, so each
// block is searched for one once and the text is cut there; a NUL would end a
// message's text for every reader, so it becomes a blank as it comes in.
uint32_t fill(TextFile& text, uint32_t want) {
  while (text.end - text.start < want && !text.ended) {
    // What is left is shorter than a line: it moves to the front, so the read
    // gets the rest of the buffer.
    uint32_t left = text.end - text.start;
    std::memmove(text.buffer, text.buffer + text.start, left);
    text.start = 0;
    text.end = left;
    uint32_t got = 0;
    checkIo(readFile(text.file, text.buffer + left, text.capacity - left, &got));
    if (got == 0) text.ended = true;
    char* block = text.buffer + left;
    if (const void* ctrlZ = std::memchr(block, kCtrlZ, got)) {
      got = static_cast<uint32_t>(static_cast<const char*>(ctrlZ) - block);
      text.ended = true;
    }
    for (uint32_t i = 0; i < got; ++i) block[i] = block[i] == '\0' ? kBlank : block[i];
    text.end += got;
  }
  return text.end - text.start;
}

// How many of the count bytes at from come before the first CR or LF (count when none).
uint32_t runToLineEnd(const char* from, uint32_t count) {
  uint32_t n = 0;
  while (n < count && from[n] != CR && from[n] != LF) ++n;
  return n;
}

// The first piece of a line longer than 255 bytes: through its last blank
// among the first 255, or 255 bytes where there is none.
uint32_t pieceLength(const char* line) {
  for (uint32_t n = kMaxTextLine; n > 0; --n) {
    if (line[n - 1] == kBlank) return n;
  }
  return kMaxTextLine;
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

bool textAtEnd(TextFile& text) { return fill(text, 1) == 0; }

uint32_t readTextLine(TextFile& text, char* dest) {
  // One byte past the longest line tells whether the line is longer.
  uint32_t avail = fill(text, kMaxTextLine + 1);
  const char* from = text.buffer + text.start;
  uint32_t window = avail < kMaxTextLine + 1 ? avail : kMaxTextLine + 1;
  uint32_t n = runToLineEnd(from, window);
  if (n < window) {
    std::memcpy(dest, from, n);
    bool afterCr = from[n] == CR;
    text.start += n + 1;
    if (afterCr && fill(text, 1) > 0 && text.buffer[text.start] == LF) ++text.start;
    return n;
  }
  // No line end: the text ends within 255 bytes, or the line is longer.
  if (window > kMaxTextLine) n = pieceLength(from);
  std::memcpy(dest, from, n);
  text.start += n;
  return n;
}

uint32_t readTextLines(TextFile& text, char* dest, uint32_t room) {
  uint32_t done = 0;
  while (done < room && !textAtEnd(text)) {
    uint32_t length = readTextLine(text, dest + done);
    dest[done + length] = CR;
    done += length + 1;
  }
  return done;
}

void closeText(TextFile& text) {
  if (text.buffer != nullptr) checkIo(closeFile(text.file));
  std::free(text.buffer);
  text = TextFile{};
}
