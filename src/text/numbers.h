#pragma once
#include <cstdint>

#include "base/short_text.h"

/// Decimal text of value, "0"-filled on the left to at least width characters.
ShortText padNumber(int32_t value, int width);
/// text with spaces in front up to at least width characters.
ShortText padLeft(const ShortText& text, int width);
/// Upper-case hexadecimal digits of value, "0"-filled to at least digits characters.
ShortText hexText(uint32_t value, int digits);
/// The number a text holds (decimal, or "$" and hexadecimal), -1 when it holds none.
int32_t textToInt(const ShortText& text);
