#pragma once
#include "base/short_text.h"

/// Small letter of c: A-Z and the Cyrillic capitals of code page 866.
char lowerChar(char c);
/// lowerChar of every character.
ShortText lowerCase(const ShortText& text);
/// a-z made capital; every other byte, Cyrillic included, unchanged.
ShortText upperCase(const ShortText& text);
