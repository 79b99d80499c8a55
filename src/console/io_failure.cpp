#include "console/io_failure.h"

#include <cstdint>

#include "console/console.h"
#include "platform/platform.h"

static void (*failureCleanup)() = nullptr;

void setFailureCleanup(void (*cleanup)()) { failureCleanup = cleanup; }

void ioFailureExit(int code) {
  // The console itself may be what failed: one attempt, no further checks.
  consoleFlushUnchecked();
  char report[32] = "[-] I/O error ";
  uint32_t length = 14;
  char digits[12];
  int n = 0;
  uint32_t magnitude = code < 0 ? 0u - static_cast<uint32_t>(code) : static_cast<uint32_t>(code);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (code < 0) report[length++] = '-';
  while (n > 0) report[length++] = digits[--n];
  report[length++] = '\r';
  report[length++] = '\n';
  consoleWriteBytes(report, length);
  if (failureCleanup != nullptr) failureCleanup();
  exitProcess(code);
}
