#include "text/idle.h"

#include "platform/platform.h"
#include "platform/target.h"

int32_t lastIdleTick = 0;

void idleIfDue() {
  // Signed difference: after the clock went back nothing is released until it
  // is again past the reference.
  if (static_cast<int32_t>(static_cast<uint32_t>(tickCount()) - static_cast<uint32_t>(lastIdleTick)) > 9) {
    lastIdleTick = tickCount();
    releaseTimeSlice(1);
  }
}

bool enoughMemory(int32_t n) {
  int64_t need = kTarget == Target::Dos ? static_cast<uint16_t>(n) : n;
  return static_cast<int64_t>(freeMemory()) > need + 999;
}
