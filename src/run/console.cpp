#include "run/console.h"

#include <cstring>

#include "platform/platform.h"
#include "run/exit.h"

// Room for the longest line the program builds (the Writing line with two full
// names is under 600 bytes); a longer one is written in pieces.
static char pending[1024];
static uint32_t pendingLength = 0;

void consoleFlush() {
  if (pendingLength == 0) return;
  uint32_t count = pendingLength;
  pendingLength = 0;
  checkIo(consoleWriteBytes(pending, count));
}

static void putBytes(const char* bytes, uint32_t count) {
  if (pendingLength + count > sizeof pending) consoleFlush();
  std::memcpy(pending + pendingLength, bytes, count);
  pendingLength += count;
}

void consolePut(const ShortText& text) { putBytes(text.chars, text.length); }
void consolePut(const char* text) { putBytes(text, static_cast<uint32_t>(std::strlen(text))); }

void consoleEndLine() {
  putBytes("\r\n", 2);
  consoleFlush();
}

void consoleLine(const ShortText& text) {
  consolePut(text);
  consoleEndLine();
}

void consoleLine(const char* text) {
  consolePut(text);
  consoleEndLine();
}
