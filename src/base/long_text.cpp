#include "base/long_text.h"

LongText makeLongText(const char* bytes, size_t n) {
  LongText t;
  t.length = static_cast<uint16_t>(n > kTextRoom<LongText> ? kTextRoom<LongText> : n);
  std::memcpy(t.chars, bytes, t.length);
  return t;
}

LongText makeLongText(const char* s) { return makeLongText(s, std::strlen(s)); }

void appendText(LongText& t, const char* bytes, size_t n) {
  size_t room = kTextRoom<LongText> - t.length;
  if (n > room) n = room;
  std::memcpy(t.chars + t.length, bytes, n);
  t.length = static_cast<uint16_t>(t.length + n);
}

void appendText(LongText& t, const LongText& s) { appendText(t, s.chars, s.length); }
void appendText(LongText& t, const ShortText& s) { appendText(t, s.chars, s.length); }
void appendText(LongText& t, const char* s) { appendText(t, s, std::strlen(s)); }
void appendChar(LongText& t, char c) { appendText(t, &c, 1); }

LongText operator+(const LongText& a, const LongText& b) {
  LongText t = a;
  appendText(t, b);
  return t;
}
LongText operator+(const LongText& a, const ShortText& b) {
  LongText t = a;
  appendText(t, b);
  return t;
}
LongText operator+(const LongText& a, const char* b) {
  LongText t = a;
  appendText(t, b);
  return t;
}
LongText operator+(const LongText& a, char c) {
  LongText t = a;
  appendChar(t, c);
  return t;
}

bool operator==(const LongText& a, const LongText& b) {
  return a.length == b.length && std::memcmp(a.chars, b.chars, a.length) == 0;
}
bool operator==(const LongText& a, const char* b) {
  size_t n = std::strlen(b);
  return a.length == n && std::memcmp(a.chars, b, n) == 0;
}
