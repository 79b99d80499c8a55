#include "platform/shared/second_ticks.h"

#include "base/calendar.h"

int32_t secondTicks(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  int32_t seconds = secondsSince1995(year, month, day, hour, minute, second);
  return static_cast<int32_t>(static_cast<uint32_t>(seconds) * 18u);
}
