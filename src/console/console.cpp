#include "console/console.h"

#include <cstring>

#include "console/io_failure.h"
#include "platform/platform.h"

// Lines are gathered and go out in one write when a line is left open (the
// progress line), before the program ends, or when the buffer is full: for many
// small input files, one write per line would cost more than the posting itself.
// The longest piece put at once is a ShortText or a usage line, far below the size.
static char pending[4096];
static uint32_t pendingLength = 0;

int consoleTryFlush() {
  if (pendingLength == 0) return 0;
  uint32_t count = pendingLength;
  pendingLength = 0;
  return consoleWriteBytes(pending, count);
}

void consoleFlush() { checkIo(consoleTryFlush()); }

void consoleFlushUnchecked() {
  if (pendingLength == 0) return;
  uint32_t count = pendingLength;
  pendingLength = 0;
  consoleWriteBytes(pending, count);
}

static void putBytes(const char* bytes, uint32_t count) {
  if (pendingLength + count > sizeof pending) consoleFlush();
  std::memcpy(pending + pendingLength, bytes, count);
  pendingLength += count;
}

void consolePut(const ShortText& text) { putBytes(text.chars, text.length); }
void consolePut(const char* text) { putBytes(text, static_cast<uint32_t>(std::strlen(text))); }

void consoleEndLine() { putBytes("\r\n", 2); }

void consoleLine(const ShortText& text) {
  consolePut(text);
  consoleEndLine();
}

void consoleLine(const char* text) {
  consolePut(text);
  consoleEndLine();
}
