#include "console/console.h"

#include <cstring>

#include "console/io_failure.h"
#include "platform/platform.h"
#include "platform/target.h"

// Lines are gathered and go out in one write when a line is left open (the
// progress line), before the program ends, or when the buffer is full: for many
// small input files, one write per line would cost more than the posting itself.
// The longest piece put at once is a ShortText or a usage line, far below the size.
static char pending[4096];
static uint32_t pendingLength = 0;

namespace {

constexpr bool kLinux = kTarget == Target::Linux;

/// Where the line being put starts in pending (Linux: a progress line must be
/// found whole there to be held back).
uint32_t lineStart = 0;
bool lineOpen = false;
/// A Linux progress line held back while its standard output is no terminal.
char held[2048];
uint32_t heldLength = 0;

/// What the console on the other side of standard output is, asked once.
struct ConsoleKind {
  bool terminal = true;
  bool utf8 = false;
};

const ConsoleKind& consoleKind() {
  static const ConsoleKind kind = [] {
    ConsoleKind k;
    if constexpr (kLinux) {
      k.terminal = consoleIsTerminal();
      k.utf8 = consoleShowsUtf8();
    }
    return k;
  }();
  return kind;
}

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
    if constexpr (kLinux) {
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
    } else {
      consoleFlush();
    }
  }
  std::memcpy(pending + pendingLength, bytes, count);
  pendingLength += count;
}

void putLineEnd() {
  putBytes(consoleLineEnd(), kLinux ? 1 : 2);
  lineStart = pendingLength;
}

}  // namespace

const char* consoleLineEnd() { return kLinux ? "\n" : "\r\n"; }

int consoleTryFlush() {
  if (pendingLength == 0) return 0;
  uint32_t count = pendingLength;
  pendingLength = 0;
  lineStart = 0;
  return consoleWriteBytes(pending, count);
}

void consoleFlush() { checkIo(consoleTryFlush()); }

void consoleFlushUnchecked() {
  if constexpr (kLinux) {
    if (lineOpen) consoleCloseOpenLine();
  }
  if (pendingLength == 0) return;
  uint32_t count = pendingLength;
  pendingLength = 0;
  lineStart = 0;
  consoleWriteBytes(pending, count);
}

void consolePut(const ShortText& text) { putBytes(text.chars, text.length); }
void consolePut(const char* text) { putBytes(text, static_cast<uint32_t>(std::strlen(text))); }

void consolePutMark(uint8_t mark) {
  if (const char* utf8 = consoleKind().utf8 ? utf8Mark(mark) : nullptr) {
    consolePut(utf8);
    return;
  }
  char byte = static_cast<char>(mark);
  putBytes(&byte, 1);
}

void consoleStatus(uint8_t mark) {
  // Linux: a line that starts while the progress line is open (the packet a
  // text rolls over into) overwrites it on a terminal, as on the other
  // targets, and follows it in a log, where the open line goes out as it stands.
  if (kLinux && lineOpen) {
    if (consoleKind().terminal) {
      lineOpen = false;
      putBytes("\r", 1);
    } else {
      consoleCloseOpenLine();
    }
  }
  consolePut("[");
  consolePutMark(mark);
  consolePut("] ");
}

void consoleEndLine() { putLineEnd(); }

void consoleLeaveOpen() {
  lineOpen = true;
  if constexpr (!kLinux) {
    // The driver's result mark overwrites the line's first two characters.
    putBytes("\r", 1);
    return;
  }
  if (consoleKind().terminal) return;  // the cursor waits behind it
  heldLength = pendingLength - lineStart;
  if (heldLength > sizeof held) heldLength = sizeof held;
  std::memcpy(held, pending + lineStart, heldLength);
  pendingLength = lineStart;
}

void consoleCloseOpenLine() {
  if (!lineOpen) return;
  lineOpen = false;
  if constexpr (!kLinux) {
    putBytes("\n", 1);  // behind the line's CR
    lineStart = pendingLength;
    return;
  }
  if (!consoleKind().terminal) putBytes(held, heldLength);
  putLineEnd();
}

void consoleResultMark(uint8_t mark) {
  bool wasOpen = lineOpen;
  lineOpen = false;
  if constexpr (kLinux) {
    if (wasOpen && consoleKind().terminal) putBytes("\r", 1);
    if (wasOpen && !consoleKind().terminal) {
      // The held line goes out once, with the result in place of its own mark.
      const void* close = std::memchr(held, ']', heldLength);
      uint32_t from = close != nullptr ? static_cast<uint32_t>(static_cast<const char*>(close) - held) : 0;
      consolePut("[");
      consolePutMark(mark);
      putBytes(held + from, heldLength - from);
      putLineEnd();
      return;
    }
  }
  consolePut("[");
  consolePutMark(mark);
  putLineEnd();
}

void consoleLine(const ShortText& text) {
  consolePut(text);
  consoleEndLine();
}

void consoleLine(const char* text) {
  consolePut(text);
  consoleEndLine();
}
