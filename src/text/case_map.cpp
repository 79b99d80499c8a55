#include "text/case_map.h"

#include <cstdint>

char lowerChar(char c) {
  uint8_t b = static_cast<uint8_t>(c);
  if (b >= 0x41 && b <= 0x5A) return static_cast<char>(b + 0x20);
  if (b >= 0x80 && b <= 0x8F) return static_cast<char>(b + 0x20);
  if (b >= 0x90 && b <= 0x9F) return static_cast<char>(b + 0x50);
  if (b == 0xF0) return static_cast<char>(0xF1);
  return c;
}

ShortText lowerCase(const ShortText& text) {
  ShortText t = text;
  for (int i = 0; i < t.length; ++i) t.chars[i] = lowerChar(t.chars[i]);
  return t;
}
