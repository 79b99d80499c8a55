#include "console/console.h"

#include <cstring>

#include "console/io_failure.h"
#include "platform/platform.h"
#include "platform/target.h"

// Lines are gathered and go out in one write when a line is left open (the
// progress line), before the program ends, or when the buffer is full: for many
// small input files, one write per line would cost more than the posting itself.
// The longest line is a Linux path with each byte escaped (four bytes), and a
// few words: it fits whole.
static char pending[kTarget == Target::Linux ? 5 * 4096 : 4096];
static uint32_t pendingLength = 0;

namespace {

/// How the progress line waits for its result mark, chosen once per run.
enum class OpenLine {
  BehindCr,  ///< a CR behind it; the mark is written over its first two characters
  Terminal,  ///< the cursor waits behind it; a CR takes it back to the start
  Held,      ///< kept back whole, to go out once, finished (a pipe or a log)
};

OpenLine openLineMode() {
  static const OpenLine mode = !kBehaviours.openLineHeldInPipe ? OpenLine::BehindCr
                               : consoleIsTerminal()           ? OpenLine::Terminal
                                                               : OpenLine::Held;
  return mode;
}

bool marksInUtf8() {
  static const bool utf8 = kBehaviours.utf8Marks && consoleShowsUtf8();
  return utf8;
}

/// Where the line being put starts in pending: a progress line must be found
/// whole there to be held back.
uint32_t lineStart = 0;
bool lineOpen = false;
/// A progress line held back (Linux), as long as the longest line.
char held[kTarget == Target::Linux ? 5 * 4096 : 2048];
uint32_t heldLength = 0;

/// The UTF-8 form of a mark's code page 437 character; null for a mark that is
/// ASCII already.
const char* utf8Mark(uint8_t mark) {
  switch (mark) {
    case kMarkDone:
      return "\xE2\x88\x9A";
    case kMarkDot:
      return "\xC2\xB7";
    case kMarkSquare:
      return "\xE2\x96\xA0";
    case kMarkBlock:
      return "\xE2\x96\x88";
    case kMarkShade:
      return "\xE2\x96\x92";
    default:
      return nullptr;
  }
}

void putBytes(const char* bytes, uint32_t count) {
  if (pendingLength + count > sizeof pending) {
    // The line being put stays, whole, for a progress line to be held.
    uint32_t done = lineStart;
    if (done > 0) {
      uint32_t rest = pendingLength - done;
      pendingLength = done;
      consoleFlush();
      std::memmove(pending, pending + done, rest);
      pendingLength = rest;
      lineStart = 0;
    }
    if (pendingLength + count > sizeof pending) {
      consoleFlush();
      lineStart = 0;
    }
  }
  std::memcpy(pending + pendingLength, bytes, count);
  pendingLength += count;
}

void putLineEnd() {
  putBytes(kBehaviours.lineEnd, static_cast<uint32_t>(std::strlen(kBehaviours.lineEnd)));
  lineStart = pendingLength;
}

// Ends the open line as it stands, its own mark kept.
void closeOpenLine() {
  if (!lineOpen) return;
  lineOpen = false;
  switch (openLineMode()) {
    case OpenLine::BehindCr:
      putBytes("\n", 1);  // behind the line's CR
      lineStart = pendingLength;
      return;
    case OpenLine::Held:
      putBytes(held, heldLength);
      break;
    case OpenLine::Terminal:
      break;
  }
  putLineEnd();
}

// Puts "[" and the mark over the open line's bracket and mark and ends the
// line; where no line is open, the two stand alone on their line.
void putResultMark(uint8_t mark) {
  bool wasOpen = lineOpen;
  lineOpen = false;
  if (wasOpen && openLineMode() == OpenLine::Terminal) putBytes("\r", 1);
  if (wasOpen && openLineMode() == OpenLine::Held) {
    // The held line goes out once, with the result in place of its own mark.
    const void* close = std::memchr(held, ']', heldLength);
    uint32_t from = close != nullptr ? static_cast<uint32_t>(static_cast<const char*>(close) - held) : 0;
    consolePut("[");
    consolePutMark(mark);
    putBytes(held + from, heldLength - from);
    putLineEnd();
    return;
  }
  consolePut("[");
  consolePutMark(mark);
  putLineEnd();
}

// A control byte's escape, as ls shows it; null for a byte shown as it is.
const char* escapeOf(uint8_t byte, char* octal) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case '\\':
      return "\\\\";
    default:
      break;
  }
  if (byte >= 0x20 && byte != 0x7F) return nullptr;
  octal[0] = '\\';
  octal[1] = static_cast<char>('0' + (byte >> 6));
  octal[2] = static_cast<char>('0' + ((byte >> 3) & 7));
  octal[3] = static_cast<char>('0' + (byte & 7));
  octal[4] = '\0';
  return octal;
}

}  // namespace

void consoleEscaped(const char* bytes, uint32_t count, void (*put)(const char* bytes, uint32_t count)) {
  uint32_t from = 0;
  char octal[5];
  for (uint32_t i = 0; i < count; ++i) {
    const char* escape = escapeOf(static_cast<uint8_t>(bytes[i]), octal);
    if (escape == nullptr) continue;
    put(bytes + from, i - from);
    put(escape, static_cast<uint32_t>(std::strlen(escape)));
    from = i + 1;
  }
  put(bytes + from, count - from);
}

const char* consoleLineEnd() { return kBehaviours.lineEnd; }

int consoleTryFlush() {
  if (pendingLength == 0) return 0;
  uint32_t count = pendingLength;
  pendingLength = 0;
  lineStart = 0;
  return consoleWriteBytes(pending, count);
}

void consoleFlush() { checkIo(consoleTryFlush()); }

void consoleFlushUnchecked() {
  if (openLineMode() != OpenLine::BehindCr) closeOpenLine();
  if (pendingLength == 0) return;
  uint32_t count = pendingLength;
  pendingLength = 0;
  lineStart = 0;
  consoleWriteBytes(pending, count);
}

void consolePut(const ShortText& text) { putBytes(text.chars, text.length); }
void consolePut(const char* text) { putBytes(text, static_cast<uint32_t>(std::strlen(text))); }

namespace {

void putName(const char* bytes, uint32_t count) {
  if (!kBehaviours.escapedNames) {
    putBytes(bytes, count);
    return;
  }
  consoleEscaped(bytes, count, putBytes);
}

}  // namespace

void consolePutName(const ShortText& name) { putName(name.chars, name.length); }
void consolePutName(const LongText& name) { putName(name.chars, name.length); }

void consolePutMark(uint8_t mark) {
  if (const char* utf8 = marksInUtf8() ? utf8Mark(mark) : nullptr) {
    consolePut(utf8);
    return;
  }
  char byte = static_cast<char>(mark);
  putBytes(&byte, 1);
}

void consoleStatus(uint8_t mark) {
  // A line that starts while the progress line is open (the packet a text
  // rolls over into) overwrites it where a CR goes back to its start, and
  // follows it in a log, where the open line goes out as it stands.
  if (lineOpen && openLineMode() == OpenLine::Terminal) {
    lineOpen = false;
    putBytes("\r", 1);
  } else if (lineOpen && openLineMode() == OpenLine::Held) {
    closeOpenLine();
  }
  // "[", the mark and "] " put at once: four status lines a file.
  char status[8] = {'['};
  uint32_t length = 1;
  if (const char* utf8 = marksInUtf8() ? utf8Mark(mark) : nullptr) {
    for (; *utf8 != '\0'; ++utf8) status[length++] = *utf8;
  } else {
    status[length++] = static_cast<char>(mark);
  }
  status[length++] = ']';
  status[length++] = ' ';
  putBytes(status, length);
}

void consoleEndLine() { putLineEnd(); }

void consoleLeaveOpen() {
  lineOpen = true;
  switch (openLineMode()) {
    case OpenLine::BehindCr:
      // The result mark overwrites the line's first two characters.
      putBytes("\r", 1);
      return;
    case OpenLine::Terminal:
      return;  // the cursor waits behind it
    case OpenLine::Held:
      heldLength = pendingLength - lineStart;
      if (heldLength > sizeof held) heldLength = sizeof held;
      std::memcpy(held, pending + lineStart, heldLength);
      pendingLength = lineStart;
      return;
  }
}

namespace {

void putReport(uint8_t mark, const char* text, const char* name, uint32_t nameLength) {
  closeOpenLine();
  consoleStatus(mark);
  consolePut(text);
  putName(name, nameLength);
  consoleLeaveOpen();
}

}  // namespace

void consoleReport(uint8_t mark, const char* text, const ShortText& name) {
  putReport(mark, text, name.chars, name.length);
}

void consoleReport(uint8_t mark, const char* text, const LongText& name) {
  putReport(mark, text, name.chars, name.length);
}

void consoleFinishLine(uint8_t mark) { putResultMark(mark); }

void consoleLine(const ShortText& text) {
  consolePut(text);
  consoleEndLine();
}

void consoleLine(const char* text) {
  consolePut(text);
  consoleEndLine();
}
