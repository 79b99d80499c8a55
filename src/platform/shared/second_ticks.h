#pragma once
#include <cstdint>

/// The tick count of every target but DOS: 18 ticks to each second since 1995 by
/// the local clock, wrapping in 32 bits.
int32_t secondTicks(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
