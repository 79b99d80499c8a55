#pragma once

/// A one-line report, the registered cleanup, and the failed operation's code
/// as exit code; never returns.
[[noreturn]] void ioFailureExit(int code);
/// Ends the run through ioFailureExit when code is not 0.
inline void checkIo(int code) {
  if (code != 0) ioFailureExit(code);
}
/// What ioFailureExit does after its report, before the exit; the driver sets
/// it, as this module may know nothing of the run's state.
void setFailureCleanup(void (*cleanup)());
