#include <time.h>

#include "platform/linux_host/local_time.h"
#include "platform/platform.h"
#include "platform/shared/second_ticks.h"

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
  // One reading gives date and time together, so midnight cannot fall between them.
  const tm& now = localTimeNow();
  return secondTicks(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
}

int32_t utcOffsetMinutes(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  // A zone's offset changes at whole minutes only: the messages of one minute
  // share one answer.
  static tm askedFor{};
  static int32_t known = 0;
  static bool any = false;
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  if (any && local.tm_year == askedFor.tm_year && local.tm_mon == askedFor.tm_mon &&
      local.tm_mday == askedFor.tm_mday && local.tm_hour == askedFor.tm_hour && local.tm_min == askedFor.tm_min) {
    return known;
  }
  askedFor = local;
  local.tm_sec = second;
  // The system decides whether daylight saving time is in force at that moment.
  local.tm_isdst = -1;
  time_t at = mktime(&local);
  tm back{};
  if (at == static_cast<time_t>(-1) || localtime_r(&at, &back) == nullptr) return 0;
  known = static_cast<int32_t>(back.tm_gmtoff / 60);
  any = true;
  return known;
}
