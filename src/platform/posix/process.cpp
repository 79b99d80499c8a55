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
