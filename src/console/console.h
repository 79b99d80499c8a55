#pragma once
#include <cstdint>

#include "base/short_text.h"

/// Adds text to the console output held back for the next consoleFlush.
void consolePut(const ShortText& text);
void consolePut(const char* text);
/// Ends the line with CR LF; it goes out with the next consoleFlush, or earlier
/// when the held-back output fills its buffer.
void consoleEndLine();
/// Writes everything held back, at once; a failure ends the run.
void consoleFlush();
/// Writes everything held back, at once; returns the result code, so that the
/// caller can put things back in order before the run ends with it.
int consoleTryFlush();
/// Writes everything held back in one attempt and ignores a failure: for the
/// exit after a failed operation, when the console itself may be what failed.
void consoleFlushUnchecked();
/// consolePut then consoleEndLine.
void consoleLine(const ShortText& text);
void consoleLine(const char* text);
