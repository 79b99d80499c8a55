#include "text/text_file.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "console/io_failure.h"
#include "platform/target.h"
#include "text/utf8.h"

namespace {

constexpr uint32_t kReadBufferSize = 64 * 1024;
// The line copy reads eight bytes at a time, up to seven behind the text.
constexpr uint32_t kReadSlack = 8;
constexpr char kCtrlZ = 0x1A;
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kBlank = ' ';

// Makes at least want unread bytes available, fewer only where the text ends
// first; gives the bytes available. A Ctrl-Z ends the text for good, so each
// block is searched for one once and the text is cut there.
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
    const char* block = text.buffer + left;
    if (const void* ctrlZ = std::memchr(block, kCtrlZ, got)) {
      got = static_cast<uint32_t>(static_cast<const char*>(ctrlZ) - block);
      text.ended = true;
    }
    text.end += got;
  }
  return text.end - text.start;
}

constexpr bool kWatchUtf8 = kBehaviours.utf8Cuts || kBehaviours.charsetKludge;

// The first piece of a line longer than 255 bytes: through its last blank
// among the first 255, or 255 bytes where there is none; on Linux not inside
// a UTF-8 character that continues at next, the byte behind them.
uint32_t pieceLength(const char* line, char next) {
  for (uint32_t n = kMaxTextLine; n > 0; --n) {
    if (line[n - 1] == kBlank) return n;
  }
  if constexpr (kWatchUtf8) return utf8PieceEnd(line, kMaxTextLine, static_cast<uint8_t>(next));
  return kMaxTextLine;
}

// Notes what a line with bytes above 0x7F holds; once a text is known not to
// be UTF-8, its lines need no more looking at.
void noteLine(TextFile& text, const char* line, uint32_t n) {
  if (text.notUtf8) return;
  Utf8Scan scan = scanUtf8(line, n);
  text.highBytes = text.highBytes || scan.highBytes;
  text.notUtf8 = !scan.valid;
}

// ---- eight bytes at a time --------------------------------------------------

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kOnes = 0x0101010101010101ull;

uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

void store8(char* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The high bit of each byte of v that is not zero; no carry crosses a byte.
uint64_t nonZeroBytes(uint64_t v) { return ((v & kLow7) + kLow7) | v; }

// The high bit of each byte that is a CR, a LF or a NUL.
uint64_t stopBytes(uint64_t v) {
  return ~(nonZeroBytes(v) & nonZeroBytes(v ^ (kOnes * kCr)) & nonZeroBytes(v ^ (kOnes * kLf))) & ~kLow7;
}

// The position in memory of the first byte that mask marks.
uint32_t firstMarked(uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) return static_cast<uint32_t>(std::countr_zero(mask)) / 8;
  return static_cast<uint32_t>(std::countl_zero(mask)) / 8;
}

// Copies the bytes at from to to until a CR or LF, at most window bytes, NULs
// as blanks; gives the count before the line end, window when none came. It
// reads and writes up to seven bytes beyond what it gives. With kWatch, seen
// collects the bits of every byte it loaded: whether any was above 0x7F.
template <bool kWatch>
uint32_t copyLine(const char* from, char* to, uint32_t window, uint64_t& seen) {
  uint32_t n = 0;
  for (;;) {
    uint64_t v = load8(from + n);
    store8(to + n, v);
    if constexpr (kWatch) seen |= v;
    uint64_t stops = stopBytes(v);
    if (stops == 0) {
      n += 8;
      if (n >= window) return window;
      continue;
    }
    n += firstMarked(stops);
    if (n >= window) return window;
    if (from[n] != '\0') return n;
    to[n++] = kBlank;
  }
}

}  // namespace

int openText(TextFile& text, const ShortText& path) {
  text = TextFile{};
  int code = openTextFile(path, &text.file);
  if (code != 0) return code;
  text.buffer = static_cast<char*>(std::malloc(kReadBufferSize + kReadSlack));
  if (text.buffer == nullptr) {
    closeFile(text.file);
    return kNotEnoughMemory;
  }
  std::memset(text.buffer + kReadBufferSize, 0, kReadSlack);
  text.capacity = kReadBufferSize;
  return 0;
}

bool textAtEnd(TextFile& text) { return fill(text, 1) == 0; }

uint32_t readTextLines(TextFile& text, char* dest, uint32_t room) {
  uint32_t done = 0;
  // A line, its end and the LF that may follow it lie whole in the buffer,
  // unless the text ends first.
  constexpr uint32_t kWhole = kMaxTextLine + 2;
  while (done < room && fill(text, kWhole) > 0) {
    // Held in locals: the copy's stores could otherwise alias them.
    const char* from = text.buffer + text.start;
    const char* const end = text.buffer + text.end;
    const char* const wholeEnd = text.ended ? end : end - (kWhole - 1);
    while (done < room && from < wholeEnd) {
      char* to = dest + done;
      auto avail = static_cast<uint32_t>(end - from);
      uint32_t window = avail < kMaxTextLine + 1 ? avail : kMaxTextLine + 1;
      uint64_t seen = 0;
      uint32_t n = copyLine<kWatchUtf8>(from, to, window, seen);
      uint32_t taken = n;
      if (n < window) {
        taken = n + 1;
        if (from[n] == kCr && taken < avail && from[taken] == kLf) ++taken;
      } else if (window > kMaxTextLine) {
        n = taken = pieceLength(to, from[kMaxTextLine]);
      }
      // Only a line that showed a byte above 0x7F is looked at again.
      if (kWatchUtf8 && (seen & ~kLow7) != 0) noteLine(text, to, n);
      to[n] = kCr;
      done += n + 1;
      from += taken;
    }
    text.start = static_cast<uint32_t>(from - text.buffer);
  }
  return done;
}

void closeText(TextFile& text) {
  if (text.buffer != nullptr) checkIo(closeFile(text.file));
  std::free(text.buffer);
  text = TextFile{};
}
