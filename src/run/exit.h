#pragma once
#include "text/short_text.h"

/// The error line, the usage screen and exit code 1; never returns.
[[noreturn]] void fatalError(const ShortText& message);
/// A one-line report and the failed operation's code as exit code; never returns.
[[noreturn]] void ioFailureExit(int code);
/// Ends the run through ioFailureExit when code is not 0.
inline void checkIo(int code) {
  if (code != 0) ioFailureExit(code);
}
