#include "time/timestamp.h"

#include <climits>

#include "platform/platform.h"
#include "text/numbers.h"
#include "time/state_file.h"

Timestamp lastTimestamp = 0;

static constexpr const char* monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static constexpr uint32_t kDay = 86400;

Timestamp dateToTimestamp(const DateTimeParts& parts) {
  return secondsSince1995(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
}

DateTimeParts timestampToDate(Timestamp stamp) {
  int32_t year = 1995, month = 1, day = stamp / static_cast<int32_t>(kDay) + 1;
  int32_t rest = stamp % static_cast<int32_t>(kDay);
  // A negative stamp stays in January 1995, its fields zero or less.
  if (stamp >= 0) dateOfDay(day - 1, &year, &month, &day);
  DateTimeParts parts;
  parts.year = static_cast<DateField>(year);
  parts.month = static_cast<DateField>(month);
  parts.day = static_cast<DateField>(day);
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

namespace {

// 1995-01-01 00:00:00 UTC in seconds since 1970: where the Linux stamps count from.
constexpr int64_t kUtcSecondsAt1995 = 788918400;

// The date field of the message before, its stamp and (Linux) its offset from
// UTC: the next one is most often one second later, which changes the last
// digits only.
ShortText dateText;
Timestamp dateTextStamp = -1;
int32_t dateTextOffset = 0;

// The local date and time a message of that stamp shows.
DateTimeParts localPartsOf(Timestamp stamp) {
  if (!kBehaviours.utcStamps) return timestampToDate(stamp);
  LocalTime t = localTimeOf(stamp + kUtcSecondsAt1995);
  dateTextOffset = t.utcOffsetMinutes;
  return makeParts(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace

Timestamp clockTimestamp() {
  if (!kBehaviours.utcStamps) return dateToTimestamp(localDateTime());
  int64_t since1995 = utcClockSeconds() - kUtcSecondsAt1995;
  if (since1995 > INT32_MAX) return INT32_MAX;
  return since1995 < INT32_MIN ? INT32_MIN : static_cast<Timestamp>(since1995);
}

int32_t utcOffsetOf(Timestamp stamp) {
  if (!kBehaviours.utcStamps) return 0;
  // Most often the stamp of the date just written, whose offset is known.
  if (stamp == dateTextStamp) return dateTextOffset;
  return localTimeOf(stamp + kUtcSecondsAt1995).utcOffsetMinutes;
}

Timestamp nextTimestamp() {
  Timestamp now = clockTimestamp();
  if (now <= lastTimestamp) {
    // No later value exists: the run ends rather than hand out one again.
    if (lastTimestamp == INT32_MAX) stateFileAtLastDate();
    now = lastTimestamp + 1;
  }
  lastTimestamp = now;
  return now;
}

namespace {

void putTwoDigits(char* at, int32_t value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
}

// The second after the one the text shows, when only the seconds change. A
// zone's offset changes at whole minutes only, so this holds on Linux too.
bool advancedBySecond(ShortText& text) {
  char* seconds = text.chars + 17;
  if (seconds[0] < '0' || seconds[0] > '5' || seconds[1] < '0' || seconds[1] > '9') return false;
  if (seconds[1] < '9') {
    ++seconds[1];
  } else if (seconds[0] < '5') {
    ++seconds[0];
    seconds[1] = '0';
  } else {
    return false;
  }
  return true;
}

// "DD Mon YY  HH:MM:SS"; fields out of range as padNumber writes them.
void fillDateText(ShortText& text, const DateTimeParts& p) {
  auto within = [](int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; };
  bool plain = within(p.day, 1, 31) && within(p.hour, 0, 23) && within(p.minute, 0, 59) && within(p.second, 0, 59);
  if (!plain) {
    text = padNumber(p.day, 2) + " " + monthNames[p.month - 1] + " " + padNumber(p.year % 100, 2) +
           padLeft(padNumber(p.hour, 2), 4) + ":" + padNumber(p.minute, 2) + ":" + padNumber(p.second, 2);
    return;
  }
  char* c = text.chars;
  putTwoDigits(c, p.day);
  c[2] = ' ';
  c[3] = monthNames[p.month - 1][0];
  c[4] = monthNames[p.month - 1][1];
  c[5] = monthNames[p.month - 1][2];
  c[6] = ' ';
  putTwoDigits(c + 7, p.year % 100);
  c[9] = ' ';
  c[10] = ' ';
  putTwoDigits(c + 11, p.hour);
  c[13] = ':';
  putTwoDigits(c + 14, p.minute);
  c[16] = ':';
  putTwoDigits(c + 17, p.second);
  text.length = 19;
}

}  // namespace

const ShortText& messageDateText() {
  Timestamp stamp = nextTimestamp();
  // In 64 bits: the stamp before may be the largest one.
  bool next = dateTextStamp >= 0 && stamp == int64_t{dateTextStamp} + 1;
  if (!next || !advancedBySecond(dateText)) fillDateText(dateText, localPartsOf(stamp));
  dateTextStamp = stamp;
  return dateText;
}

void forgetDateText() { dateTextStamp = -1; }

ShortText elapsedText(int32_t seconds) {
  DateTimeParts p = timestampToDate(seconds);
  return padNumber(p.day, 2) + "/" + padNumber(p.month, 2) + " " + padNumber(p.hour, 2) + ":" + padNumber(p.minute, 2) +
         ":" + padNumber(p.second, 2);
}
