#include "base/short_text.h"

#include <cstring>

ShortText makeText(const char* s) { return makeText(s, std::strlen(s)); }

ShortText makeText(const char* bytes, size_t n) {
  ShortText t;
  t.length = static_cast<uint8_t>(n > 255 ? 255 : n);
  std::memcpy(t.chars, bytes, t.length);
  return t;
}

ShortText charText(char c) { return makeText(&c, 1); }

void appendText(ShortText& t, const char* bytes, size_t n) {
  size_t room = 255u - t.length;
  if (n > room) n = room;
  std::memcpy(t.chars + t.length, bytes, n);
  t.length = static_cast<uint8_t>(t.length + n);
}

void appendText(ShortText& t, const ShortText& s) { appendText(t, s.chars, s.length); }
void appendText(ShortText& t, const char* s) { appendText(t, s, std::strlen(s)); }
void appendChar(ShortText& t, char c) { appendText(t, &c, 1); }

ShortText operator+(ShortText a, const ShortText& b) {
  appendText(a, b);
  return a;
}
ShortText operator+(ShortText a, const char* b) {
  appendText(a, b);
  return a;
}
ShortText operator+(ShortText a, char c) {
  appendChar(a, c);
  return a;
}

bool operator==(const ShortText& a, const ShortText& b) {
  return a.length == b.length && std::memcmp(a.chars, b.chars, a.length) == 0;
}
bool operator==(const ShortText& a, const char* b) { return a == makeText(b); }

void appendDecimal(ShortText& t, int32_t value) {
  char digits[12];
  int n = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) appendChar(t, '-');
  while (n > 0) appendChar(t, digits[--n]);
}

ShortText upperCase(ShortText text) {
  for (int i = 0; i < text.length; ++i) {
    if (text.chars[i] >= 'a' && text.chars[i] <= 'z') text.chars[i] = static_cast<char>(text.chars[i] - 0x20);
  }
  return text;
}
