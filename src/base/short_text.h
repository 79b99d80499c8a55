#pragma once
#include <cstddef>
#include <cstdint>

/// A length-counted text of 0 to 255 single bytes of the console's OEM code page.
/// Positions count from 1; storing a longer result keeps its first 255 bytes.
struct ShortText {
  uint8_t length = 0;
  char chars[255] = {};
};

/// The text of a NUL-terminated string, cut to 255 bytes.
ShortText makeText(const char* s);
/// The text of n bytes, cut to 255 bytes.
ShortText makeText(const char* bytes, size_t n);
/// One character as a text.
ShortText charText(char c);

/// The byte at 1-based position pos (the caller keeps pos within 1..length).
inline uint8_t byteAt(const ShortText& t, int pos) { return static_cast<uint8_t>(t.chars[pos - 1]); }

/// Appends in place, keeping at most 255 bytes.
void appendText(ShortText& t, const char* bytes, size_t n);
void appendText(ShortText& t, const ShortText& s);
void appendText(ShortText& t, const char* s);
void appendChar(ShortText& t, char c);
/// Appends value in decimal digits, with a minus sign when it is negative.
void appendDecimal(ShortText& t, int32_t value);

ShortText operator+(ShortText a, const ShortText& b);
ShortText operator+(ShortText a, const char* b);
ShortText operator+(ShortText a, char c);

/// a-z made capital; every other byte, Cyrillic included, unchanged.
ShortText upperCase(ShortText text);

/// Exact equality: same length, same bytes.
bool operator==(const ShortText& a, const ShortText& b);
bool operator==(const ShortText& a, const char* b);
