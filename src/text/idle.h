#pragma once
#include <cstdint>

/// Tick count at the last time slice release, or at the last reset.
extern int32_t lastIdleTick;

/// Gives up processor time when at least 10 ticks passed since lastIdleTick.
void idleIfDue();

/// True when more than n + 999 bytes of memory are free (n is 16-bit on DOS).
bool enoughMemory(int32_t n);
