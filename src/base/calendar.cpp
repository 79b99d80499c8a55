#include "base/calendar.h"

static constexpr uint8_t monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
static constexpr uint32_t kDay = 86400;

bool isLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint32_t monthSeconds(int32_t month, int32_t year) {
  uint32_t days = monthLengths[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
  return days * kDay;
}

// All sums wrap in 32 bits, as the stored type does.
int32_t secondsSince1995(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  uint32_t seconds = 0;
  for (int32_t y = 1995; y < year; ++y) seconds += (isLeapYear(y) ? 366u : 365u) * kDay;
  for (int32_t m = 1; m < month && m <= 12; ++m) seconds += monthSeconds(m, year);
  seconds += static_cast<uint32_t>(day - 1) * kDay + static_cast<uint32_t>(hour) * 3600u +
             static_cast<uint32_t>(minute) * 60u + static_cast<uint32_t>(second);
  return static_cast<int32_t>(seconds);
}
