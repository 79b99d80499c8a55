#include "console/io_failure.h"

#include <cstdint>

#include "base/short_text.h"
#include "console/console.h"
#include "console/program_end.h"
#include "platform/platform.h"

static void (*failureCleanup)() = nullptr;

void setFailureCleanup(void (*cleanup)()) { failureCleanup = cleanup; }

void ioFailureExit(int code) {
  // The console itself may be what failed: one attempt, no further checks.
  consoleFlushUnchecked();
  ShortText report = makeText("[-] I/O error ");
  appendDecimal(report, code);
  appendText(report, consoleLineEnd());
  consoleWriteBytes(report.chars, report.length);
  if (failureCleanup != nullptr) failureCleanup();
  endProgram(code);
}
