#include "text/numbers.h"

#include "platform/target.h"

ShortText padNumber(int32_t value, int width) {
  ShortText t;
  appendDecimal(t, value);
  while (t.length < width && t.length < 255) t = charText('0') + t;
  return t;
}

ShortText padLeft(const ShortText& text, int width) {
  ShortText t = text;
  while (t.length < width && t.length < 255) t = charText(' ') + t;
  return t;
}

ShortText hexText(uint32_t value, int digits) {
  char reversed[255];
  int n = 0;
  do {
    reversed[n++] = "0123456789ABCDEF"[value & 15];
    value >>= 4;
  } while ((value != 0 || n < digits) && n < 255);
  ShortText t;
  while (n > 0) appendChar(t, reversed[--n]);
  return t;
}

static int hexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int32_t textToInt(const ShortText& text) {
  if (text.length == 0) return -1;
  int pos = 1;
  while (pos <= text.length && byteAt(text, pos) == ' ') ++pos;
  bool negative = false;
  if (pos <= text.length && (byteAt(text, pos) == '+' || byteAt(text, pos) == '-')) {
    negative = byteAt(text, pos) == '-';
    ++pos;
  }
  if (pos > text.length) return -1;
  uint32_t value = 0;
  if (byteAt(text, pos) == '$') {
    ++pos;
    int count = text.length - pos + 1;
    if (count < 1 || count > 8) return -1;
    for (; pos <= text.length; ++pos) {
      int d = hexDigit(byteAt(text, pos));
      if (d < 0) return -1;
      value = value << 4 | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
  }
  // DOS also reads -2147483648; the 32-bit targets stop at 2147483647 either way.
  uint32_t limit = negative && kTarget == Target::Dos ? 2147483648u : 2147483647u;
  for (; pos <= text.length; ++pos) {
    uint8_t c = byteAt(text, pos);
    if (c < '0' || c > '9') return -1;
    uint32_t d = c - '0';
    if (value > (limit - d) / 10) return -1;
    value = value * 10 + d;
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}
