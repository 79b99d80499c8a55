#pragma once
#include "text/short_text.h"

/// Splits OS/2's argument text into at most maxParams parameters: at runs of the
/// codes 1 to 32, skipping a pair of double quotes before a parameter; a double
/// quote opens a group that keeps its blanks, and the quotes themselves go.
/// Returns the number of parameters stored.
int splitCommandLine(const char* line, ShortText* params, int maxParams);
