#pragma once
// Which of 64 bytes are of a kind, one bit a byte (bit k for the byte at p + k):
// how the line reader looks at a block of text at once. Written with the
// compiler's vector types, which become SSE2 instructions on x86-64 and plain
// word operations on a processor without them (the 32-bit Windows build runs on
// any i686). No vector crosses a function boundary by value, so no calling
// convention depends on the processor.
#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "bit k of a mask is the byte at p + k");

/// The build sets QLUME_SSE2 to 1 where the processor always has SSE2 (x86-64).
inline constexpr bool kSse2 = QLUME_SSE2 != 0;

namespace byte_masks {

using Chars = char __attribute__((vector_size(16)));
using Words = uint64_t __attribute__((vector_size(16)));

// The byte of eight bits, one for each byte of word whose high bit is set.
inline uint64_t gather8(uint64_t word) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  // Each high bit is multiplied to a place of its own in the top byte; no two
  // products overlap, so nothing carries.
  constexpr uint64_t kSpread = 0x0002040810204081ull;
  return ((word & kHigh) * kSpread) >> 56;
}

// The sixteen bits, one for each byte of v whose high bit is set: one SSE2
// instruction, else two multiplications. (A template, so that a processor
// without SSE2 never looks the instruction up.)
template <typename V>
uint64_t gather16(const V& v) {
  if constexpr (kSse2) {
    // The instruction sets no bit above the sixteen.
    return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(v));
  } else {
    const auto& words = reinterpret_cast<const Words&>(v);
    return gather8(words[0]) | gather8(words[1]) << 8;
  }
}

enum class Kind { LineStop, High, Blank };

// The bits of the 64 bytes at p that are of the kind.
template <Kind kKind>
uint64_t bitsOf(const char* p) {
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    Chars v;
    std::memcpy(&v, p + 16 * i, 16);
    Chars marks = v;
    if constexpr (kKind == Kind::LineStop) marks = (v == '\r') | (v == '\n') | (v == 0);
    if constexpr (kKind == Kind::Blank) marks = v == ' ';
    bits |= gather16(marks) << (16 * i);
  }
  return bits;
}

}  // namespace byte_masks

/// The bytes among the 64 at p that are a CR, a LF or a NUL.
inline uint64_t lineStopBits(const char* p) { return byte_masks::bitsOf<byte_masks::Kind::LineStop>(p); }

/// The bytes among the 64 at p that are above 0x7F.
inline uint64_t highBits(const char* p) { return byte_masks::bitsOf<byte_masks::Kind::High>(p); }

/// The bytes among the 64 at p that are a blank.
inline uint64_t blankBits(const char* p) { return byte_masks::bitsOf<byte_masks::Kind::Blank>(p); }

/// Copies 64 bytes from `from` to `to`; the two may not overlap.
inline void copy64(char* to, const char* from) { std::memcpy(to, from, 64); }

/// The CRs and LFs among 64 bytes as masks, and whether any of them is a NUL
/// or above 0x7F.
struct LineMarks {
  uint64_t crs = 0;
  uint64_t lfs = 0;
  bool nul = false;
  bool high = false;
};

/// The marks of the 64 bytes at p, from one look at each 16 of them.
inline LineMarks lineMarks(const char* p) {
  using byte_masks::Chars;
  LineMarks m;
  Chars nuls{};
  Chars all{};
  for (int i = 0; i < 4; ++i) {
    Chars v;
    std::memcpy(&v, p + 16 * i, 16);
    Chars crs = v == '\r';
    Chars lfs = v == '\n';
    m.crs |= byte_masks::gather16(crs) << (16 * i);
    m.lfs |= byte_masks::gather16(lfs) << (16 * i);
    nuls |= v == 0;
    all |= v;
  }
  m.nul = byte_masks::gather16(nuls) != 0;
  m.high = byte_masks::gather16(all) != 0;
  return m;
}

/// Copies 64 bytes as a line reads them: each LF becomes a CR, each NUL a
/// blank. The two may not overlap.
inline void copy64AsLine(char* to, const char* from) {
  using byte_masks::Chars;
  for (int i = 0; i < 4; ++i) {
    Chars v;
    std::memcpy(&v, from + 16 * i, 16);
    Chars lfs = v == '\n';
    Chars nuls = v == 0;
    v += lfs & ('\r' - '\n');
    v |= nuls & ' ';
    std::memcpy(to + 16 * i, &v, 16);
  }
}
