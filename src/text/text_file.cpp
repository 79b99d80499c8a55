#include "text/text_file.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "console/io_failure.h"
#include "platform/target.h"
#include "text/byte_masks.h"
#include "text/utf8.h"

namespace {

constexpr uint32_t kReadBufferSize = 64 * 1024;
// The line pass reads 64 bytes at a time, up to 63 behind the text.
constexpr uint32_t kReadSlack = 64;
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
    uint32_t asked = text.capacity - left;
    int code = readFile(text.file, text.buffer + left, asked, &got);
    // A run asked to stop while it waited for more text (a pipe): the text
    // ends here, and the per-file run, seeing the stop, takes it back whole.
    if (code != 0 && stopSignal() != 0) {
      code = 0;
      text.ended = true;
    }
    checkIo(code);
    // From a regular file fewer bytes than asked come only where it ends: no
    // read to find that out again. A pipe is read until it gives nothing.
    if (got == 0 || (kBehaviours.shortReadEndsText && !text.piped && got < asked)) text.ended = true;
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

// Notes what a line with bytes above 0x7F holds; once a text is known not to
// be UTF-8, its lines need no more looking at.
void noteLine(TextFile& text, const char* line, uint32_t n) {
  if (text.notUtf8) return;
  Utf8Scan scan = scanUtf8(line, n);
  text.highBytes = text.highBytes || scan.highBytes;
  text.notUtf8 = !scan.valid;
}

// ---- 64 bytes at a time ----------------------------------------------------

constexpr uint32_t kBlock = 64;

// mask without the bits below k (all of them when k is 64).
uint64_t bitsFrom(uint64_t mask, uint32_t k) { return k < kBlock ? mask & (~0ull << k) : 0; }

// The stops of the block at b: CR, LF and NUL, none at or past end.
uint64_t stopsAt(const char* b, const char* end) {
  uint64_t stops = lineStopBits(b);
  auto valid = static_cast<uint32_t>(end - b);
  return valid < kBlock ? stops & ((1ull << valid) - 1) : stops;
}

// Copies count bytes, 64 at a time: up to 63 more are read and written.
void copyBlocks(char* to, const char* from, uint32_t count) {
  for (uint32_t k = 0; k < count; k += kBlock) copy64(to + k, from + k);
}

// The first piece of a line longer than 255 bytes: through its last blank
// among the first 255 of copy (where NULs are blanks already), or 255 bytes
// where there is none; on Linux, unless the text is declared single-byte,
// not inside a UTF-8 character that continues at next, the byte behind them.
uint32_t pieceLength(const char* copy, char next, bool byteBreaks) {
  for (uint32_t k = kMaxTextLine / kBlock + 1; k-- > 0;) {
    uint64_t blanks = blankBits(copy + k * kBlock);
    if (k == kMaxTextLine / kBlock) blanks &= (1ull << (kMaxTextLine % kBlock)) - 1;
    if (blanks != 0) return k * kBlock + static_cast<uint32_t>(63 - std::countl_zero(blanks)) + 1;
  }
  if (kWatchUtf8 && !byteBreaks) return utf8PieceEnd(copy, kMaxTextLine, static_cast<uint8_t>(next));
  return kMaxTextLine;
}

// Where a pass over the read buffer stands: the line being copied, and the
// block of 64 bytes whose stops are being walked.
struct LinePass {
  const char* line;  // the current line's first byte
  const char* rest;  // its first byte not yet copied
  char* out;         // where that byte goes
  const char* block;
  uint64_t stops;    // the block's stops not yet walked
  uint64_t high;     // Linux: the block's bytes above 0x7F from the line on
  bool highEarlier;  // Linux: the line had such a byte in an earlier block
};

// Starts the walk of the block at b.
template <bool kWatch>
void enterBlock(LinePass& pass, const char* b, const char* end) {
  pass.block = b;
  pass.stops = stopsAt(b, end);
  if constexpr (kWatch) pass.high = highBits(b);
}

// Copies the rest of the current line up to at (no stop among them): 64 bytes
// at once, more only for a long line.
void copyRest(LinePass& pass, const char* at) {
  auto count = static_cast<uint32_t>(at - pass.rest);
  copy64(pass.out, pass.rest);
  if (count > kBlock) copyBlocks(pass.out + kBlock, pass.rest + kBlock, count - kBlock);
  pass.out += count;
  pass.rest = at;
}

// Ends the current line of n bytes, whose copy ends at pass.out, and starts
// the next one at next; gives the bytes taken into dest.
template <bool kWatch>
uint32_t endLine(TextFile& text, LinePass& pass, uint32_t n, bool high, const char* next, const char* dest) {
  if (kWatch && high) noteLine(text, pass.out - n, n);
  *pass.out++ = kCr;
  pass.line = pass.rest = next;
  pass.highEarlier = false;
  return static_cast<uint32_t>(pass.out - dest);
}

// The current line has no end among its first 256 bytes: its first piece
// goes out, and the walk starts again behind it. Gives the bytes taken.
template <bool kWatch>
uint32_t takePiece(TextFile& text, LinePass& pass, const char* dest, const char* end) {
  // Every stop before the cut has been walked, so what remains is plain bytes.
  copyRest(pass, pass.line + kMaxTextLine + 1);
  char* lineOut = pass.out - (kMaxTextLine + 1);
  uint32_t piece = pieceLength(lineOut, pass.line[kMaxTextLine], text.byteBreaks);
  bool high = pass.highEarlier || pass.high != 0;
  pass.out = lineOut + piece;
  uint32_t done = endLine<kWatch>(text, pass, piece, high, pass.line + piece, dest);
  enterBlock<kWatch>(pass, pass.line, end);
  return done;
}

// Where a block may be taken whole: below limit its reads stay in the buffer
// and every line that starts in it lies whole there; below roomEnd (done +
// 64 < room) no line end in it can take the message to its room.
struct BlockLimits {
  const char* limit;
  const char* roomEnd;
};

// Takes the block at b whole, when nothing in it needs a look of its own: the
// current line started less than 192 bytes before it (so no line in it is too
// long) and, on Linux, no byte above 0x7F was met since that line began. Its
// bytes go out as a line gives them, less the LF of each CR LF. False, with
// nothing taken, for a block that is not such.
template <bool kWatch>
bool takeBlock(LinePass& pass, const char* b, const BlockLimits& limits) {
  if (b + kBlock > limits.limit || static_cast<uint32_t>(b + kBlock - pass.line) > kMaxTextLine) return false;
  // The bytes of the current line before b go out first.
  if (pass.out + (pass.rest < b ? b - pass.rest : 0) >= limits.roomEnd) return false;
  if (kWatch && pass.highEarlier) return false;
  LineMarks marks = lineMarks(b);
  if (kWatch && marks.high) return false;
  if (pass.rest < b) copyRest(pass, b);
  uint64_t kept = ~0ull << (pass.rest - b);
  uint64_t ends = (marks.crs | marks.lfs) & kept;
  // The LF of a CR LF whose CR is in the block; one whose CR ended the block
  // before was passed over with it.
  uint64_t dropped = marks.lfs & (marks.crs << 1) & kept;
  bool plain = !marks.nul && (marks.lfs & ~dropped & kept) == 0;
  char* out = pass.out;
  const char* from = pass.rest;
  // Each run of bytes between two dropped ones goes out 64 bytes at a time;
  // the next run's copy starts where this run ends.
  for (;;) {
    if (plain) {
      copy64(out, from);
    } else {
      copy64AsLine(out, from);
    }
    if (dropped == 0) break;
    const char* at = b + std::countr_zero(dropped);
    dropped &= dropped - 1;
    out += at - from;
    from = at + 1;
  }
  pass.out = out + (b + kBlock - from);
  pass.rest = b + kBlock;
  if (ends != 0) {
    const char* last = b + 63 - std::countl_zero(ends);
    pass.line = last + 1;
    // A CR on the block's last byte: its LF, the next block's first, goes with it.
    if (last == b + 63 && *last == kCr && b[kBlock] == kLf) pass.line = pass.rest = b + kBlock + 1;
  }
  return true;
}

// Takes whole blocks from b on while they can be, then starts the walk of the
// block where that ends. True when a line ended in them and the next one
// starts at or past wholeEnd: the caller is then done.
template <bool kWatch>
bool enterBlocks(LinePass& pass, const char* b, const char* end, const char* wholeEnd, const BlockLimits& limits) {
  const char* line = pass.line;
  // A copy of its own, which the copies into dest cannot alias: it stays in
  // registers.
  LinePass walk = pass;
  while (takeBlock<kWatch>(walk, b, limits)) b += kBlock;
  pass = walk;
  enterBlock<kWatch>(pass, b, end);
  if (pass.rest > b) pass.stops = bitsFrom(pass.stops, static_cast<uint32_t>(pass.rest - b));
  return pass.line != line && pass.line >= wholeEnd;
}

// Takes lines from the read buffer into dest + done while done is below room
// and a line starts before wholeEnd; gives where the next line starts.
template <bool kWatch>
const char* copyLines(TextFile& text, const char* from, const char* end, const char* wholeEnd, char* dest,
                      uint32_t& done, uint32_t room) {
  LinePass pass{from, from, dest + done, nullptr, 0, 0, false};
  // A block's copies read up to 64 bytes past it, and a CR at its end looks
  // at the byte behind it.
  const char* limit = end - 1 < wholeEnd ? end - 1 : wholeEnd;
  BlockLimits limits{limit, room > kBlock ? dest + (room - kBlock) : dest};
  // Whole blocks stop only behind a line end.
  auto wholeLines = [&] { return static_cast<uint32_t>(pass.out - dest); };
  if (enterBlocks<kWatch>(pass, from, end, wholeEnd, limits)) {
    done = wholeLines();
    return pass.line;
  }
  for (;;) {
    if (pass.stops == 0) {
      // No stop in the rest of the block: the line goes on into the next
      // block, or is too long, or the text's end ends it.
      const char* next = pass.block + kBlock;
      if constexpr (kWatch) pass.highEarlier = pass.highEarlier || pass.high != 0;
      if (next < end && static_cast<uint32_t>(next - pass.line) <= kMaxTextLine) {
        if (enterBlocks<kWatch>(pass, next, end, wholeEnd, limits)) {
          done = wholeLines();
          return pass.line;
        }
        continue;
      }
      if (next < end || static_cast<uint32_t>(end - pass.line) > kMaxTextLine) {
        done = takePiece<kWatch>(text, pass, dest, end);
        if (done >= room || pass.line >= wholeEnd) return pass.line;
        continue;
      }
      auto n = static_cast<uint32_t>(end - pass.line);
      copyRest(pass, end);
      done = endLine<kWatch>(text, pass, n, pass.highEarlier, end, dest);
      return end;
    }
    const char* at = pass.block + std::countr_zero(pass.stops);
    pass.stops &= pass.stops - 1;
    auto n = static_cast<uint32_t>(at - pass.line);
    if (n > kMaxTextLine) {
      done = takePiece<kWatch>(text, pass, dest, end);
      if (done >= room || pass.line >= wholeEnd) return pass.line;
      continue;
    }
    copyRest(pass, at);
    if (*at == '\0') {
      // A NUL reads as a blank; the line goes on.
      *pass.out++ = kBlank;
      pass.rest = at + 1;
      continue;
    }
    // A CR, a LF or a CR LF ends the line.
    const char* next = at + 1;
    if (*at == kCr && next < end && *next == kLf) {
      ++next;
      pass.stops &= pass.stops - 1;
    }
    bool high = false;
    if constexpr (kWatch) {
      auto k = static_cast<uint32_t>(at - pass.block);
      high = pass.highEarlier || (pass.high & ((1ull << k) - 1)) != 0;
      pass.high = bitsFrom(pass.high, static_cast<uint32_t>(next - pass.block));
    }
    done = endLine<kWatch>(text, pass, n, high, next, dest);
    if (done >= room || next >= wholeEnd) return next;
    if (next >= pass.block + kBlock) {
      // The line ended on the block's last byte, or its LF is the next block's first.
      if (enterBlocks<kWatch>(pass, pass.block + kBlock, end, wholeEnd, limits)) {
        done = wholeLines();
        return pass.line;
      }
    }
  }
}

}  // namespace

namespace {

// The read buffer, allocated for the first text and kept for the texts after
// it: no allocation per file.
char* keptBuffer = nullptr;

// Gives the text opened with code its read buffer; a result code.
int readyText(TextFile& text, int code) {
  if (code != 0) return code;
  if (keptBuffer == nullptr) keptBuffer = static_cast<char*>(std::malloc(kReadBufferSize + kReadSlack));
  text.buffer = keptBuffer;
  if (text.buffer == nullptr) {
    closeFile(text.file);
    return kNotEnoughMemory;
  }
  std::memset(text.buffer + kReadBufferSize, 0, kReadSlack);
  text.capacity = kReadBufferSize;
  return 0;
}

}  // namespace

int openText(TextFile& text, const PathText& path) {
  text = TextFile{};
  return readyText(text, openTextFile(path, &text.file));
}

int openStandardText(TextFile& text) {
  text = TextFile{};
  text.piped = true;
  return readyText(text, openStandardInput(&text.file));
}

bool textAtEnd(TextFile& text) { return fill(text, 1) == 0; }

uint32_t readTextLines(TextFile& text, char* dest, uint32_t room) {
  uint32_t done = 0;
  // A line, its end and the LF that may follow it lie whole in the buffer,
  // unless the text ends first.
  constexpr uint32_t kWhole = kMaxTextLine + 2;
  while (done < room && fill(text, kWhole) > 0) {
    const char* from = text.buffer + text.start;
    const char* end = text.buffer + text.end;
    const char* wholeEnd = text.ended ? end : end - (kWhole - 1);
    from = copyLines<kWatchUtf8>(text, from, end, wholeEnd, dest, done, room);
    text.start = static_cast<uint32_t>(from - text.buffer);
  }
  return done;
}

void closeText(TextFile& text) {
  if (text.buffer != nullptr) checkIo(closeFile(text.file));
  text = TextFile{};
}
