#pragma once
#include "base/short_text.h"
#include "text/char_set.h"

/// Moves pos past every member of delimiters at pos.
void skipDelimiters(const ShortText& text, int& pos, const CharSet& delimiters);

/// The token at pos up to the next delimiter, which is consumed. A set holding a
/// blank or TAB first skips all its leading members. Calls idleIfDue once.
ShortText scanToken(const ShortText& text, int& pos, const CharSet& delimiters);

/// Reads a double-quoted value that the parameter list split at blanks, starting
/// at the opening quote at pos of paramText (parameter paramIndex). Returns the
/// value; leaves in paramText the value and what followed the closing quote.
ShortText readQuotedToken(ShortText& paramText, int& paramIndex, int& pos);
