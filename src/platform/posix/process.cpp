#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

// Linux schedules the program itself: there is no slice to give up.
bool releaseTimeSlice(int) { return false; }

void pauseMilliseconds(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Everything went out through write(): no buffer of the C library is left to flush.
void exitProcess(int code) { _exit(code); }
