// The calendar arithmetic against the year-by-year and month-by-month walk it
// replaced: the same answers for every input, odd ones included.
#include "base/calendar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "time/timestamp.h"

namespace {

constexpr uint32_t kDay = 86400;

// The walk: every whole year from 1995, then every whole month, in 32 bits.
int32_t walkedSeconds(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  uint32_t seconds = 0;
  for (int32_t y = 1995; y < year; ++y) seconds += (isLeapYear(y) ? 366u : 365u) * kDay;
  for (int32_t m = 1; m < month && m <= 12; ++m) seconds += monthSeconds(m, year);
  seconds += static_cast<uint32_t>(day - 1) * kDay + static_cast<uint32_t>(hour) * 3600u +
             static_cast<uint32_t>(minute) * 60u + static_cast<uint32_t>(second);
  return static_cast<int32_t>(seconds);
}

struct Walked {
  int32_t year, month, day, hour, minute, second;
};

// The walk back: whole years off the stamp, then whole months.
Walked walkedDate(int32_t stamp) {
  int32_t year = 1995;
  for (;;) {
    int32_t length = (isLeapYear(year) ? 366 : 365) * static_cast<int32_t>(kDay);
    if (stamp < length) break;
    stamp -= length;
    ++year;
  }
  int32_t month = 1;
  while (month < 12 && stamp >= static_cast<int32_t>(monthSeconds(month, year))) {
    stamp -= static_cast<int32_t>(monthSeconds(month, year));
    ++month;
  }
  int32_t rest = stamp % static_cast<int32_t>(kDay);
  return {year, month, stamp / static_cast<int32_t>(kDay) + 1, rest / 3600, rest % 3600 / 60, rest % 60};
}

std::string show(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s) {
  return std::to_string(y) + "-" + std::to_string(mo) + "-" + std::to_string(d) + " " + std::to_string(h) + ":" +
         std::to_string(mi) + ":" + std::to_string(s);
}

void expectSameDate(int32_t stamp) {
  Walked w = walkedDate(stamp);
  DateTimeParts p = timestampToDate(stamp);
  ASSERT_EQ(show(p.year, p.month, p.day, p.hour, p.minute, p.second),
            show(static_cast<DateField>(w.year), static_cast<DateField>(w.month), static_cast<DateField>(w.day),
                 static_cast<DateField>(w.hour), static_cast<DateField>(w.minute), static_cast<DateField>(w.second)))
      << "stamp " << stamp;
}

TEST(CalendarTest, SecondsMatchTheWalkForOddAndOrdinaryDates) {
  const struct {
    int32_t year, month, day, hour, minute, second;
  } cases[] = {
      {1995, 1, 1, 0, 0, 0},     {2063, 1, 19, 3, 14, 7},
      {2000, 2, 29, 12, 0, 0},   {2100, 3, 1, 0, 0, 0},
      {1994, 6, 1, 12, 0, 0},    {1900, 3, 1, 0, 0, 0},
      {1, 1, 1, 0, 0, 0},        {0, 12, 31, 23, 59, 59},
      {-5, 2, 1, 0, 0, 0},       {2400, 12, 31, 23, 59, 59},  // a wrap in 32 bits
      {2063, 1, 19, 3, 14, 8},   {9999, 12, 31, 23, 59, 59},
      {2000, 0, 1, 0, 0, 0},     {2000, -3, 1, 0, 0, 0},
      {2000, 13, 1, 0, 0, 0},    {2004, 40, 1, 0, 0, 0},
      {2001, 2, 0, 0, 0, 0},     {2001, 2, 45, 25, 61, 61},
      {2001, 1, -3, -1, -1, -1}, {65535, 65535, 65535, 65535, 65535, 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.year, c.month, c.day, c.hour, c.minute, c.second));
    EXPECT_EQ(secondsSince1995(c.year, c.month, c.day, c.hour, c.minute, c.second),
              walkedSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second));
  }
}

TEST(CalendarTest, SecondsMatchTheWalkForEveryMonthOfFourCenturies) {
  // Every month of every year, days past the month's end and hours past the
  // day's included: the leap rules of 4, 100 and 400 years all come by.
  for (int32_t year = 1800; year <= 2200; ++year) {
    for (int32_t month = -1; month <= 14; ++month) {
      for (int32_t day : {1, 28, 29, 30, 31, 32}) {
        ASSERT_EQ(secondsSince1995(year, month, day, 23, 59, 59), walkedSeconds(year, month, day, 23, 59, 59))
            << show(year, month, day, 23, 59, 59);
      }
    }
  }
}

TEST(CalendarTest, DatesMatchTheWalkAtTheEdgesOfTheRange) {
  const int32_t cases[] = {0,         1,         86399,      86400,      31535999,  31536000, 157766399,
                           157766400, 162907200, 162950400,  94694400,   INT32_MAX, -1,       -86400,
                           -86401,    INT32_MIN, 2147472000, 2147471999, 13089600};
  for (int32_t stamp : cases) expectSameDate(stamp);
}

TEST(CalendarTest, DatesMatchTheWalkOverTheWholeRange) {
  // A prime step reaches every year, month, day and second of the day in turn;
  // the day before and after each step's day shows every day boundary's side.
  for (int64_t s = 0; s <= INT32_MAX; s += 7919 * 13) {
    const auto stamp = static_cast<int32_t>(s);
    expectSameDate(stamp);
    if (stamp >= 1) expectSameDate(stamp - 1);
  }
  for (int64_t s = INT32_MIN; s < 0; s += 104729 * 97) expectSameDate(static_cast<int32_t>(s));
}

TEST(CalendarTest, EveryDayNumberOfTheRangeGivesTheDayAfterTheOneBefore) {
  // 24855 days from 1995 to 2063: each one the day after its predecessor.
  int32_t year = 0, month = 0, day = 0;
  dateOfDay(0, &year, &month, &day);
  ASSERT_EQ(show(year, month, day, 0, 0, 0), show(1995, 1, 1, 0, 0, 0));
  for (int32_t n = 1; n <= 24855; ++n) {
    int32_t y = 0, m = 0, d = 0;
    dateOfDay(n, &y, &m, &d);
    bool nextDay = y == year && m == month && d == day + 1;
    bool nextMonth = y == year && m == month + 1 && d == 1;
    bool nextYear = y == year + 1 && m == 1 && d == 1 && month == 12;
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << n << ": " << show(y, m, d, 0, 0, 0);
    if (!nextDay) {
      ASSERT_EQ(static_cast<uint32_t>(day) * kDay, monthSeconds(month, year)) << n;
    }
    year = y, month = m, day = d;
    ASSERT_EQ(secondsSince1995(y, m, d, 0, 0, 0), static_cast<int32_t>(n * kDay)) << n;
  }
}

}  // namespace
