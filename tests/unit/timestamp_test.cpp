// Time stamps: the date conversions, the strictly increasing stamp, the message
// date field and the elapsed-time text.
#include "time/timestamp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "fake_platform.h"
#include "text_support.h"

namespace {

std::string show(const DateTimeParts& p) {
  return std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day) + " " +
         std::to_string(p.hour) + ":" + std::to_string(p.minute) + ":" + std::to_string(p.second);
}

// Days since 1970-01-01 of a Gregorian date, by the closed era formula: an
// oracle that shares nothing with the year and month loops under test.
int64_t daysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

/// The stamp of a date by the oracle.
int64_t oracleStamp(int y, int m, int d, int hour, int minute, int second) {
  return (daysFromCivil(y, m, d) - daysFromCivil(1995, 1, 1)) * 86400 + hour * 3600 + minute * 60 + second;
}

int monthLength(int y, int m) {
  return static_cast<int>(daysFromCivil(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1) - daysFromCivil(y, m, 1));
}

void setClock(int year, int month, int day, int hour, int minute, int second) {
  fake.date[0] = year, fake.date[1] = month, fake.date[2] = day;
  fake.time[0] = hour, fake.time[1] = minute, fake.time[2] = second;
}

class TimestampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    lastTimestamp = 0;
  }
};

// 2000-01-05 09:07:03, the fake clock's start value.
constexpr Timestamp kClock = 158144823;

TEST_F(TimestampTest, LeapYearsFollowTheGregorianRule) {
  const struct {
    int year;
    bool leap;
  } cases[] = {{1995, false}, {1996, true},  {1900, false}, {2000, true},  {2060, true},
               {2063, false}, {2100, false}, {2400, true},  {1994, false}, {2062, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(isLeapYear(c.year), c.leap);
  }
}

TEST_F(TimestampTest, WorkedDatesConvertBothWays) {
  const struct {
    DateTimeParts parts;
    Timestamp stamp;
  } cases[] = {
      {makeParts(1995, 1, 1, 0, 0, 0), 0},
      {makeParts(1995, 1, 1, 0, 0, 1), 1},
      {makeParts(1999, 12, 31, 23, 59, 59), 157766399},
      {makeParts(2000, 2, 29, 12, 0, 0), 162907200},
      {makeParts(2000, 3, 1, 0, 0, 0), 162950400},
      {makeParts(2063, 1, 19, 3, 14, 7), 2147483647},
      {makeParts(1998, 1, 1, 0, 0, 0), 94694400},
      {makeParts(2000, 1, 5, 9, 7, 3), kClock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.parts));
    EXPECT_EQ(dateToTimestamp(c.parts), c.stamp);
    EXPECT_EQ(show(timestampToDate(c.stamp)), show(c.parts));
  }
}

TEST_F(TimestampTest, AYearBefore1995AddsNoWholeYears) {
  EXPECT_EQ(dateToTimestamp(makeParts(1994, 6, 1, 12, 0, 0)), 13089600);
  EXPECT_EQ(show(timestampToDate(13089600)), show(makeParts(1995, 6, 1, 12, 0, 0)));
  EXPECT_EQ(dateToTimestamp(makeParts(1980, 1, 1, 0, 0, 5)), 5);
}

TEST_F(TimestampTest, ANegativeStampStaysInJanuary1995) {
  EXPECT_EQ(show(timestampToDate(-1)), show(makeParts(1995, 1, 1, 0, 0, -1)));
  EXPECT_EQ(show(timestampToDate(-2 * 86400 - 3661)), show(makeParts(1995, 1, -1, -1, -1, -1)));
}

TEST_F(TimestampTest, ConversionsAreExactInversesOverTheWholeRange) {
  // Coarse prime steps reach every year, month, day and time of day in turn.
  for (int64_t s = 0; s <= INT32_MAX; s += 104729) {
    const Timestamp stamp = static_cast<Timestamp>(s);
    const DateTimeParts p = timestampToDate(stamp);
    ASSERT_GE(p.month, 1) << stamp;
    ASSERT_LE(p.month, 12) << stamp;
    ASSERT_GE(p.day, 1) << stamp;
    ASSERT_LE(p.day, monthLength(p.year, p.month)) << stamp;
    ASSERT_LT(p.hour, 24) << stamp;
    ASSERT_LT(p.minute, 60) << stamp;
    ASSERT_LT(p.second, 60) << stamp;
    ASSERT_EQ(oracleStamp(p.year, p.month, p.day, p.hour, p.minute, p.second), s) << show(p);
    ASSERT_EQ(dateToTimestamp(p), stamp) << show(p);
  }
  EXPECT_EQ(dateToTimestamp(timestampToDate(INT32_MAX)), INT32_MAX);
}

TEST_F(TimestampTest, EveryMonthBoundaryConvertsExactly) {
  for (int y = 1995; y <= 2063; ++y) {
    for (int m = 1; m <= 12; ++m) {
      if (y == 2063 && m > 1) return;  // February 2063 lies past the range
      SCOPED_TRACE(std::to_string(y) + "-" + std::to_string(m));
      const Timestamp first = static_cast<Timestamp>(oracleStamp(y, m, 1, 0, 0, 0));
      EXPECT_EQ(dateToTimestamp(makeParts(y, m, 1, 0, 0, 0)), first);
      EXPECT_EQ(show(timestampToDate(first)), show(makeParts(y, m, 1, 0, 0, 0)));
      if (first == 0) continue;
      const int py = m == 1 ? y - 1 : y;
      const int pm = m == 1 ? 12 : m - 1;
      const DateTimeParts lastSecond = makeParts(py, pm, monthLength(py, pm), 23, 59, 59);
      EXPECT_EQ(dateToTimestamp(lastSecond), first - 1);
      EXPECT_EQ(show(timestampToDate(first - 1)), show(lastSecond));
    }
  }
}

TEST_F(TimestampTest, EveryLeapDayConvertsExactly) {
  for (int y = 1996; y <= 2060; y += 4) {
    SCOPED_TRACE(y);
    const Timestamp noon = static_cast<Timestamp>(oracleStamp(y, 2, 29, 12, 0, 0));
    EXPECT_EQ(dateToTimestamp(makeParts(y, 2, 29, 12, 0, 0)), noon);
    EXPECT_EQ(show(timestampToDate(noon)), show(makeParts(y, 2, 29, 12, 0, 0)));
    EXPECT_EQ(show(timestampToDate(noon + 43199)), show(makeParts(y, 2, 29, 23, 59, 59)));
    EXPECT_EQ(show(timestampToDate(noon + 43200)), show(makeParts(y, 3, 1, 0, 0, 0)));
    EXPECT_EQ(dateToTimestamp(makeParts(y, 12, 31, 0, 0, 0)) - dateToTimestamp(makeParts(y, 1, 1, 0, 0, 0)),
              365 * 86400);
  }
}

// ---- nextTimestamp -----------------------------------------------------------

TEST_F(TimestampTest, NextTimestampFollowsTheClock) {
  EXPECT_EQ(nextTimestamp(), kClock);
  EXPECT_EQ(lastTimestamp, kClock);
  setClock(2000, 1, 5, 9, 8, 0);
  EXPECT_EQ(nextTimestamp(), kClock + 57);
}

TEST_F(TimestampTest, NextTimestampRunsAheadWithinOneSecond) {
  EXPECT_EQ(nextTimestamp(), kClock);
  EXPECT_EQ(nextTimestamp(), kClock + 1);
  EXPECT_EQ(nextTimestamp(), kClock + 2);
  setClock(2000, 1, 5, 9, 7, 4);
  EXPECT_EQ(nextTimestamp(), kClock + 3);
  setClock(2000, 1, 5, 9, 7, 10);
  EXPECT_EQ(nextTimestamp(), kClock + 7);
}

TEST_F(TimestampTest, NextTimestampGoesOnFromTheLastWhenTheClockWasSetBack) {
  lastTimestamp = kClock + 3600;
  EXPECT_EQ(nextTimestamp(), kClock + 3601);
  setClock(2000, 1, 5, 10, 7, 2);
  EXPECT_EQ(nextTimestamp(), kClock + 3602);
  setClock(2000, 1, 5, 10, 8, 0);
  EXPECT_EQ(nextTimestamp(), kClock + 3657);
  EXPECT_EQ(lastTimestamp, kClock + 3657);
}

TEST_F(TimestampTest, NextTimestampComparesSigned) {
  // A foreign state file may hold a negative value; the clock is later than it.
  lastTimestamp = -1;
  EXPECT_EQ(nextTimestamp(), kClock);
  lastTimestamp = INT32_MIN;
  EXPECT_EQ(nextTimestamp(), kClock);
}

TEST_F(TimestampTest, NextTimestampEndsTheRunPastTheLargestValue) {
  // No later value exists: a run that handed one out again would repeat its
  // MSGID serials.
  lastTimestamp = INT32_MAX - 1;
  EXPECT_EQ(nextTimestamp(), INT32_MAX);
  EXPECT_EXIT(nextTimestamp(), ::testing::ExitedWithCode(100), "State file at the last date there is");
  EXPECT_EQ(lastTimestamp, INT32_MAX);
}

// ---- date texts --------------------------------------------------------------

TEST_F(TimestampTest, MessageDateTextHasTheNineteenCharacterLayout) {
  const struct {
    int clock[6];
    const char* expected;
  } cases[] = {
      {{2000, 1, 5, 9, 7, 3}, "05 Jan 00  09:07:03"},   {{1999, 12, 31, 23, 59, 59}, "31 Dec 99  23:59:59"},
      {{1995, 1, 1, 0, 0, 1}, "01 Jan 95  00:00:01"},   {{2010, 10, 10, 10, 10, 10}, "10 Oct 10  10:10:10"},
      {{2063, 1, 19, 3, 14, 7}, "19 Jan 63  03:14:07"}, {{2001, 2, 1, 0, 0, 0}, "01 Feb 01  00:00:00"},
      {{2001, 3, 1, 0, 0, 0}, "01 Mar 01  00:00:00"},   {{2001, 4, 1, 0, 0, 0}, "01 Apr 01  00:00:00"},
      {{2001, 5, 1, 0, 0, 0}, "01 May 01  00:00:00"},   {{2001, 6, 1, 0, 0, 0}, "01 Jun 01  00:00:00"},
      {{2001, 7, 1, 0, 0, 0}, "01 Jul 01  00:00:00"},   {{2001, 8, 1, 0, 0, 0}, "01 Aug 01  00:00:00"},
      {{2001, 9, 1, 0, 0, 0}, "01 Sep 01  00:00:00"},   {{2001, 11, 30, 0, 0, 0}, "30 Nov 01  00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    lastTimestamp = 0;
    setClock(c.clock[0], c.clock[1], c.clock[2], c.clock[3], c.clock[4], c.clock[5]);
    ShortText date = messageDateText();
    EXPECT_EQ(date.length, 19);
    EXPECT_EQ(str(date), c.expected);
  }
}

TEST_F(TimestampTest, MessageDateTextConsumesOneTimestampPerCall) {
  EXPECT_EQ(str(messageDateText()), "05 Jan 00  09:07:03");
  EXPECT_EQ(str(messageDateText()), "05 Jan 00  09:07:04");
  EXPECT_EQ(str(messageDateText()), "05 Jan 00  09:07:05");
  EXPECT_EQ(lastTimestamp, kClock + 2);
  lastTimestamp = dateToTimestamp(makeParts(1999, 12, 31, 23, 59, 59));
  setClock(1999, 12, 31, 22, 0, 0);
  EXPECT_EQ(str(messageDateText()), "01 Jan 00  00:00:00");
}

TEST_F(TimestampTest, DateTextsOfFollowingSecondsMatchTextsMadeAfresh) {
  // Each text one second after the one before, across minutes, hours, days,
  // months, years and leap days, as a text made for that second alone reads.
  const DateTimeParts starts[] = {
      makeParts(2000, 1, 5, 9, 7, 3),     makeParts(1999, 12, 31, 23, 58, 30), makeParts(2000, 2, 28, 23, 59, 0),
      makeParts(2001, 2, 28, 23, 59, 55), makeParts(2063, 1, 19, 3, 12, 0),    makeParts(1995, 1, 1, 0, 0, 0),
  };
  for (const DateTimeParts& start : starts) {
    Timestamp first = dateToTimestamp(start);
    lastTimestamp = first - 1;
    setClock(1995, 1, 1, 0, 0, 0);
    for (Timestamp stamp = first; stamp <= int64_t{first} + 130 && stamp < INT32_MAX; ++stamp) {
      const std::string followed = str(messageDateText());
      DateTimeParts p = timestampToDate(stamp);
      lastTimestamp = stamp - 1;
      setClock(p.year, p.month, p.day, p.hour, p.minute, p.second);
      ASSERT_EQ(followed, str(messageDateText())) << show(p);
      lastTimestamp = stamp;
      setClock(1995, 1, 1, 0, 0, 0);
    }
  }
}

TEST_F(TimestampTest, ElapsedTextShowsDayMonthAndTime) {
  const struct {
    int32_t seconds;
    const char* expected;
  } cases[] = {
      {0, "01/01 00:00:00"},          {59, "01/01 00:00:59"},          {3725, "01/01 01:02:05"},
      {86399, "01/01 23:59:59"},      {90000, "02/01 01:00:00"},       {360000, "05/01 04:00:00"},
      {31 * 86400, "01/02 00:00:00"}, {365 * 86400, "01/01 00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(str(elapsedText(c.seconds)), c.expected);
  }
}

}  // namespace
