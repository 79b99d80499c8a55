#pragma once
// What a Linux posting needs to know of UTF-8: whether bytes are UTF-8 text,
// and where a long line may be broken without splitting a character.
#include <cstdint>

/// What a run of bytes holds.
struct Utf8Scan {
  bool highBytes = false;  ///< a byte above 0x7F
  bool valid = true;       ///< every byte above 0x7F is part of a well-formed UTF-8 character
};

/// Scans count bytes as UTF-8: overlong forms, surrogates and code points past
/// U+10FFFF are not well-formed; a character cut short at the end is not either.
Utf8Scan scanUtf8(const char* bytes, uint32_t count);

/// Where to break a line of UTF-8 text that has no blank to break at: count
/// (the longest piece), or less when the piece would end inside a character that
/// continues at next (the byte behind the piece); then the piece ends before
/// that character. A piece that is not UTF-8 text otherwise keeps count.
uint32_t utf8PieceEnd(const char* piece, uint32_t count, uint8_t next);
