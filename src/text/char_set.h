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
constexpr bool contains(const CharSet& set, uint8_t b) { return (set.bits[b >> 6] >> (b & 63)) & 1; }

inline constexpr CharSet kZoneDelimiters = makeCharSet(":");
inline constexpr CharSet kNetDelimiters = makeCharSet("/");
inline constexpr CharSet kNodeDelimiters = makeCharSet(".");
inline constexpr CharSet kPointDelimiters = makeCharSet("", true);
inline constexpr CharSet kQuoteDelimiters = makeCharSet("\"");
inline constexpr CharSet kBlankDelimiters = makeCharSet("\t ");
inline constexpr CharSet kCommaDelimiters = makeCharSet(",");
inline constexpr CharSet kBlankCommaDelimiters = makeCharSet("\t ,");
