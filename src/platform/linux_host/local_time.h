#pragma once
// The Linux host's local time, for the POSIX layer and the stand-ins' host.
#include <time.h>

/// The local time of a second since 1970. Every message reads the clock, and
/// the local time changes only with the second: the last answer is kept.
const tm& localTimeAt(time_t second);
/// The local time of now; *now (when given) gets the clock reading it came from.
const tm& localTimeNow(timespec* now = nullptr);
