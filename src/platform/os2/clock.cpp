#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"
#include "time/timestamp.h"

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
  DateTimeParts parts;
  parts.year = now.year;
  parts.month = now.month;
  parts.day = now.day;
  parts.hour = now.hours;
  parts.minute = now.minutes;
  parts.second = now.seconds;
  // 18 ticks to the second, wrapping in 32 bits.
  return static_cast<int32_t>(static_cast<uint32_t>(dateToTimestamp(parts)) * 18u);
}
