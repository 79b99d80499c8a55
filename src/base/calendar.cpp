#include "base/calendar.h"

static constexpr uint8_t monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Days before the first of each month of a common year, and the whole year.
static constexpr uint16_t daysBeforeMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
static constexpr uint32_t kDay = 86400;

bool isLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint32_t monthSeconds(int32_t month, int32_t year) {
  uint32_t days = monthLengths[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
  return days * kDay;
}

namespace {

// Days from 0001-01-01 to January 1st of year (year >= 1): whole years, then
// the leap days of the 4-, 100- and 400-year rules.
int64_t daysBeforeYear(int64_t year) {
  int64_t y = year - 1;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

// 1995-01-01 as a day number since 0000-03-01, the count dateOfDay works in.
constexpr int64_t kDay1995FromMarch0 = 728599;

}  // namespace

// All sums wrap in 32 bits, as the stored type does: the whole years are
// counted in 64 bits and then cut, which is what adding them one by one in 32
// bits would give.
int32_t secondsSince1995(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  uint32_t seconds = 0;
  if (year > 1995) {
    uint64_t days = static_cast<uint64_t>(daysBeforeYear(year) - daysBeforeYear(1995));
    seconds = static_cast<uint32_t>(days * kDay);
  }
  int32_t months = month - 1 < 0 ? 0 : month - 1 > 12 ? 12 : month - 1;
  uint32_t monthDays = daysBeforeMonth[months] + (months >= 2 && isLeapYear(year) ? 1u : 0u);
  seconds += monthDays * kDay;
  seconds += static_cast<uint32_t>(day - 1) * kDay + static_cast<uint32_t>(hour) * 3600u +
             static_cast<uint32_t>(minute) * 60u + static_cast<uint32_t>(second);
  return static_cast<int32_t>(seconds);
}

// Years counted from March, so that the leap day falls last: 400-year eras of
// 146097 days, 100-year centuries, 4-year cycles, then the day of the year.
void dateOfDay(int32_t days, int32_t* year, int32_t* month, int32_t* day) {
  int64_t z = days + kDay1995FromMarch0;
  int64_t era = z / 146097;
  int64_t dayOfEra = z - era * 146097;                                                            // 0 to 146096
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0 to 399
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);             // 0 to 365
  int64_t marchMonth = (5 * dayOfYear + 2) / 153;                                                 // 0 is March
  *day = static_cast<int32_t>(dayOfYear - (153 * marchMonth + 2) / 5 + 1);
  *month = static_cast<int32_t>(marchMonth < 10 ? marchMonth + 3 : marchMonth - 9);
  *year = static_cast<int32_t>(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}
