#pragma once
// How Windows and OS/2 split a raw command line into parameters. Pure text work
// with no system call, shared by both platform layers and tested on every host.
#include "base/short_text.h"

/// Splits line at runs of codes 1 to 32; a double quote opens a group that keeps
/// its blanks and loses its quotes; a pair of quotes at the start of a parameter
/// is skipped. Stores the first maxParams parameters (the first one is the
/// program's own word) and returns how many it stored.
int splitQuotedCommandLine(const char* line, ShortText* params, int maxParams);
