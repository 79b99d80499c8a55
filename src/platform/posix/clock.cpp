#include <time.h>

#include "platform/linux_host/local_time.h"
#include "platform/platform.h"

// 1995-01-01 00:00:00 UTC in seconds since 1970.
static constexpr int64_t kUtcSecondsAt1995 = 788918400;

void readLocalDate(int32_t* year, int32_t* month, int32_t* day) {
  const tm& now = localTimeNow();
  *year = now.tm_year + 1900;
  *month = now.tm_mon + 1;
  *day = now.tm_mday;
}

void readLocalTime(int32_t* hour, int32_t* minute, int32_t* second) {
  const tm& now = localTimeNow();
  *hour = now.tm_hour;
  *minute = now.tm_min;
  *second = now.tm_sec;
}

int32_t tickCount() {
  // From the UTC clock, as the message dates: a change of zone or of daylight
  // saving time moves neither the elapsed time nor the serials' seed.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t since1995 = static_cast<int64_t>(now.tv_sec) - kUtcSecondsAt1995;
  return static_cast<int32_t>(static_cast<uint32_t>(since1995) * 18u);
}

int64_t utcClockSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

LocalTime localTimeOf(int64_t utcSecond) {
  const tm& at = localTimeAt(static_cast<time_t>(utcSecond));
  LocalTime local;
  local.year = at.tm_year + 1900;
  local.month = at.tm_mon + 1;
  local.day = at.tm_mday;
  local.hour = at.tm_hour;
  local.minute = at.tm_min;
  local.second = at.tm_sec;
  local.utcOffsetMinutes = static_cast<int32_t>(at.tm_gmtoff / 60);
  return local;
}
