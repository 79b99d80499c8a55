#pragma once
#include <cstdint>

/// A set of byte values 0 to 255.
struct CharSet {
  uint64_t bits[4] = {};
};

/// The set of the bytes of a NUL-terminated string; "" with withNul gives {NUL}.
constexpr CharSet makeCharSet(const char* members, bool withNul = false) {
  CharSet set;
  for (const char* p = members; *p; ++p) {
    uint8_t b = static_cast<uint8_t>(*p);
    set.bits[b >> 6] |= uint64_t{1} << (b & 63);
  }
  if (withNul) set.bits[0] |= 1;
  return set;
}

/// True when byte b is a member of the set.
constexpr bool contains(const CharSet& set, uint8_t b) {
  return (set.bits[b >> 6] >> (b & 63)) & 1;
}

inline constexpr CharSet ZoneDelimiters = makeCharSet(":");
inline constexpr CharSet NetDelimiters = makeCharSet("/");
inline constexpr CharSet NodeDelimiters = makeCharSet(".");
inline constexpr CharSet PointDelimiters = makeCharSet("", true);
inline constexpr CharSet QuoteDelimiters = makeCharSet("\"");
inline constexpr CharSet BlankDelimiters = makeCharSet("\t ");
inline constexpr CharSet CommaDelimiters = makeCharSet(",");
inline constexpr CharSet BlankCommaDelimiters = makeCharSet("\t ,");
