#pragma once
// A text as long as a Linux path: the Linux program holds its paths in these,
// the other targets in ShortText (platform/target.h picks, as PathText).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/short_text.h"

/// A length-counted text of 0 to 4095 bytes (PATH_MAX less its NUL). Storing a
/// longer result keeps its first 4095 bytes. Only the bytes within length are
/// ever read, so they are all a copy moves: a short path costs what it holds.
struct LongText {
  uint16_t length = 0;
  char chars[4095];

  LongText() = default;
  /// A ShortText widens without loss.
  LongText(const ShortText& text) : length(text.length) { std::memcpy(chars, text.chars, length); }
  LongText(const LongText& other) : length(other.length) { std::memcpy(chars, other.chars, length); }
  LongText& operator=(const LongText& other) {
    length = other.length;
    std::memmove(chars, other.chars, length);
    return *this;
  }
};

/// The most bytes a text of this type holds: 255 or 4095.
template <class Text>
inline constexpr uint32_t kTextRoom = sizeof(Text::chars);

/// The text of n bytes, cut to 4095 bytes.
LongText makeLongText(const char* bytes, size_t n);
/// The text of a NUL-terminated string, cut to 4095 bytes.
LongText makeLongText(const char* s);
/// The text of n bytes in a ShortText or a LongText, cut to what it holds.
template <class Text>
Text textOf(const char* bytes, size_t n);
template <>
inline ShortText textOf<ShortText>(const char* bytes, size_t n) {
  return makeText(bytes, n);
}
template <>
inline LongText textOf<LongText>(const char* bytes, size_t n) {
  return makeLongText(bytes, n);
}

/// The byte at 1-based position pos (the caller keeps pos within 1..length).
inline uint8_t byteAt(const LongText& t, int pos) { return static_cast<uint8_t>(t.chars[pos - 1]); }

/// Appends in place, keeping at most 4095 bytes.
void appendText(LongText& t, const char* bytes, size_t n);
void appendText(LongText& t, const LongText& s);
void appendText(LongText& t, const ShortText& s);
void appendText(LongText& t, const char* s);
void appendChar(LongText& t, char c);

LongText operator+(const LongText& a, const LongText& b);
LongText operator+(const LongText& a, const ShortText& b);
LongText operator+(const LongText& a, const char* b);
LongText operator+(const LongText& a, char c);

/// Exact equality: same length, same bytes.
bool operator==(const LongText& a, const LongText& b);
bool operator==(const LongText& a, const char* b);
