#pragma once
#include <cstdint>

#include "base/calendar.h"
#include "base/short_text.h"
#include "platform/target.h"

/// Seconds since 1995-01-01 00:00:00 local time; on Linux since 1995-01-01
/// 00:00:00 UTC, so that a change of zone or of daylight saving time never
/// moves a date back or ahead.
using Timestamp = int32_t;

/// A local date and time; unsigned 16-bit fields on DOS, signed 32-bit elsewhere.
struct DateTimeParts {
  DateField year = 1995;
  DateField month = 1;
  DateField day = 1;
  DateField hour = 0;
  DateField minute = 0;
  DateField second = 0;
};

/// The last Timestamp handed out, or the one loaded from the state file.
extern Timestamp lastTimestamp;

/// Seconds from 1995-01-01 00:00:00 to parts (a year before 1995 adds no whole years).
Timestamp dateToTimestamp(const DateTimeParts& parts);
/// The date and time stamp seconds after 1995-01-01 00:00:00.
DateTimeParts timestampToDate(Timestamp stamp);
/// The clock's Timestamp now: local time, on Linux UTC.
Timestamp clockTimestamp();
/// Minutes by which the local time of the stamp lies ahead of UTC (Linux; 0
/// elsewhere, where stamps are local time).
int32_t utcOffsetOf(Timestamp stamp);
/// The clock's Timestamp, made strictly greater than lastTimestamp; stored there.
/// At the largest Timestamp, which has no greater one, the run ends with a report.
Timestamp nextTimestamp();
/// The 19-character date field of the next message ("05 Jan 00  09:07:03"); valid
/// until the next call.
const ShortText& messageDateText();
/// Forgets the date field of the message before, which the next one is made
/// from when it is a second later: for a run whose clock may show another zone
/// (a test that starts many runs in one process).
void forgetDateText();
/// "DD/MM HH:MM:SS" of the moment seconds after 1995-01-01 00:00:00.
ShortText elapsedText(int32_t seconds);
/// The parts of a date and time, each cut to the target's field width.
DateTimeParts makeParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
/// The local date and time as the platform's clock shows them.
DateTimeParts localDateTime();
