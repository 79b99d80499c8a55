#pragma once
#include <cstdint>

#include "base/short_text.h"

/// Splits the DOS command tail (length bytes) into at most maxParams parameters
/// at every character with a code of 32 or less; double quotes are ordinary
/// characters. Returns the number of parameters stored.
int splitCommandTail(const char* tail, int length, ShortText* params, int maxParams);
