#include "time/timestamp.h"

#include "platform/platform.h"
#include "text/numbers.h"

Timestamp lastTimestamp = 0;

static constexpr const char* monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static constexpr uint32_t kDay = 86400;

Timestamp dateToTimestamp(const DateTimeParts& parts) {
  return secondsSince1995(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
}

DateTimeParts timestampToDate(Timestamp stamp) {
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
  DateTimeParts parts;
  parts.year = static_cast<DateField>(year);
  parts.month = static_cast<DateField>(month);
  parts.day = static_cast<DateField>(stamp / static_cast<int32_t>(kDay) + 1);
  int32_t rest = stamp % static_cast<int32_t>(kDay);
  parts.hour = static_cast<DateField>(rest / 3600);
  rest %= 3600;
  parts.minute = static_cast<DateField>(rest / 60);
  parts.second = static_cast<DateField>(rest % 60);
  return parts;
}

DateTimeParts makeParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  DateTimeParts parts;
  parts.year = static_cast<DateField>(year);
  parts.month = static_cast<DateField>(month);
  parts.day = static_cast<DateField>(day);
  parts.hour = static_cast<DateField>(hour);
  parts.minute = static_cast<DateField>(minute);
  parts.second = static_cast<DateField>(second);
  return parts;
}

DateTimeParts localDateTime() {
  int32_t year, month, day, hour, minute, second;
  readLocalDate(&year, &month, &day);
  readLocalTime(&hour, &minute, &second);
  return makeParts(year, month, day, hour, minute, second);
}

Timestamp nextTimestamp() {
  Timestamp now = dateToTimestamp(localDateTime());
  // At the largest value there is no later one: stay there rather than wrap
  // to a date before 1995.
  if (now <= lastTimestamp) now = lastTimestamp == INT32_MAX ? lastTimestamp : lastTimestamp + 1;
  lastTimestamp = now;
  return now;
}

ShortText messageDateText() {
  DateTimeParts p = timestampToDate(nextTimestamp());
  return padNumber(p.day, 2) + " " + monthNames[p.month - 1] + " " + padNumber(p.year % 100, 2) +
         padLeft(padNumber(p.hour, 2), 4) + ":" + padNumber(p.minute, 2) + ":" + padNumber(p.second, 2);
}

ShortText elapsedText(int32_t seconds) {
  DateTimeParts p = timestampToDate(seconds);
  return padNumber(p.day, 2) + "/" + padNumber(p.month, 2) + " " + padNumber(p.hour, 2) + ":" +
         padNumber(p.minute, 2) + ":" + padNumber(p.second, 2);
}
