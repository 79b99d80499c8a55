#pragma once
#include "base/short_text.h"

/// Small letter of c: A-Z and the Cyrillic capitals of code page 866.
char lowerChar(char c);
/// lowerChar of every character. (upperCase, a-z alone, is in base/short_text.h.)
ShortText lowerCase(const ShortText& text);
