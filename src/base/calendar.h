#pragma once
// The calendar arithmetic behind the time stamps. It lies below every layer
// because every clock but the DOS one counts its ticks with it as well.
// Every conversion is a few divisions: no loop over years or months.
#include <cstdint>

/// Gregorian leap year rule.
bool isLeapYear(int32_t year);
/// Seconds in month (1 to 12) of year.
uint32_t monthSeconds(int32_t month, int32_t year);
/// Seconds from 1995-01-01 00:00:00 to the given local date and time, wrapping
/// in 32 bits; a year before 1995 adds no whole years, a month past 12 adds
/// the whole year's months and no more.
int32_t secondsSince1995(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
/// The Gregorian date of day number days (0 is 1995-01-01, never negative).
void dateOfDay(int32_t days, int32_t* year, int32_t* month, int32_t* day);
