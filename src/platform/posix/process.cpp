#include <unistd.h>

#include "platform/linux_host/host_process.h"
#include "platform/platform.h"

// Linux schedules the program itself: there is no slice to give up.
bool releaseTimeSlice(int) { return false; }

void pauseMilliseconds(int32_t milliseconds) {
  if (milliseconds > 0) sleepMilliseconds(static_cast<uint64_t>(milliseconds));
}

// Everything went out through write(): no buffer of the C library is left to flush.
void exitProcess(int code) { _exit(code); }

int stopSignal() { return caughtStopSignal(); }

uint32_t runMark() {
  // The user id spread over all 32 bits, so that two users' serials start far
  // apart in the generator's sequence. One user's runs are kept apart by the
  // held state file already, and stay repeatable.
  uint64_t mix = static_cast<uint64_t>(getuid());
  mix = (mix ^ (mix >> 30)) * 0xBF58476D1CE4E5B9u;
  mix = (mix ^ (mix >> 27)) * 0x94D049BB133111EBu;
  return static_cast<uint32_t>(mix ^ (mix >> 31));
}
