#pragma once
#include "text/short_text.h"

/// Splits a DOS command tail: only its first 127 characters count, every code
/// of 32 or less separates parameters and double quotes are ordinary
/// characters. Stores at most maxParams parameters and returns how many.
int splitCommandLine(const char* line, ShortText* params, int maxParams);
