#pragma once
#include <cstdint>

#include "text/short_text.h"

/// Adds text to the console line being built (written by consoleEndLine or consoleFlush).
void consolePut(const ShortText& text);
void consolePut(const char* text);
/// Ends the line with CR LF and writes it as one piece.
void consoleEndLine();
/// Writes what was put so far without a line end, at once.
void consoleFlush();
/// consolePut then consoleEndLine.
void consoleLine(const ShortText& text);
void consoleLine(const char* text);
