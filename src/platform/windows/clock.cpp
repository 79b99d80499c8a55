#include <windows.h>

#include "platform/platform.h"
#include "platform/shared/second_ticks.h"

void readLocalDate(int32_t* year, int32_t* month, int32_t* day) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  *year = now.wYear;
  *month = now.wMonth;
  *day = now.wDay;
}

void readLocalTime(int32_t* hour, int32_t* minute, int32_t* second) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  *hour = now.wHour;
  *minute = now.wMinute;
  *second = now.wSecond;
}

int32_t tickCount() {
  // One reading gives date and time together, so midnight cannot fall between them.
  SYSTEMTIME now;
  GetLocalTime(&now);
  return secondTicks(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
}

// The local clock is all this target knows of time: no UTC, no zone.
int64_t utcClockSeconds() { return 0; }
LocalTime localTimeOf(int64_t) { return LocalTime{}; }
