#include "text/utf8.h"

namespace {

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the character a lead byte starts; 0 for a byte that starts none.
uint32_t sequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The range the byte behind a lead byte must fall in: it excludes overlong
// forms, surrogates and code points past U+10FFFF.
bool secondByteFits(uint8_t lead, uint8_t second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return isContinuation(second);
  }
}

}  // namespace

Utf8Scan scanUtf8(const char* bytes, uint32_t count) {
  Utf8Scan scan;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes);
  uint32_t i = 0;
  while (i < count) {
    if (b[i] < 0x80) {
      ++i;
      continue;
    }
    scan.highBytes = true;
    uint32_t length = sequenceLength(b[i]);
    if (length == 0 || i + length > count || !secondByteFits(b[i], b[i + 1])) {
      scan.valid = false;
      return scan;
    }
    for (uint32_t k = 2; k < length; ++k) {
      if (!isContinuation(b[i + k])) {
        scan.valid = false;
        return scan;
      }
    }
    i += length;
  }
  return scan;
}

uint32_t utf8PieceEnd(const char* piece, uint32_t count, uint8_t next) {
  if (!isContinuation(next)) return count;
  const auto* b = reinterpret_cast<const uint8_t*>(piece);
  // Back over the continuation bytes at the piece's end to the lead byte.
  uint32_t lead = count;
  while (lead > 0 && count - lead < 3 && isContinuation(b[lead - 1])) --lead;
  if (lead == 0) return count;
  --lead;
  uint32_t length = sequenceLength(b[lead]);
  if (length == 0 || count - lead >= length) return count;
  // Only in UTF-8 text: everything before the character is well-formed.
  if (!scanUtf8(piece, lead).valid) return count;
  return lead;
}
