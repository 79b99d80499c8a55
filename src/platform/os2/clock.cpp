#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"
#include "platform/shared/second_ticks.h"

void readLocalDate(int32_t* year, int32_t* month, int32_t* day) {
  DATETIME now;
  DosGetDateTime(&now);
  *year = now.year;
  *month = now.month;
  *day = now.day;
}

void readLocalTime(int32_t* hour, int32_t* minute, int32_t* second) {
  DATETIME now;
  DosGetDateTime(&now);
  *hour = now.hours;
  *minute = now.minutes;
  *second = now.seconds;
}

int32_t tickCount() {
  // One reading gives date and time together, so midnight cannot fall between them.
  DATETIME now;
  DosGetDateTime(&now);
  return secondTicks(now.year, now.month, now.day, now.hours, now.minutes, now.seconds);
}

// The local clock is all this target knows of time: no UTC, no zone.
int64_t utcClockSeconds() { return 0; }
LocalTime localTimeOf(int64_t) { return LocalTime{}; }
