#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Test, ScanTellsHighBytesAndWellFormedness) {
  struct Case {
    std::string bytes;
    bool highBytes;
    bool valid;
  };
  const Case cases[] = {
      {"", false, true},
      {"plain ASCII \x01\x7f", false, true},
      {"Gr\xc3\xbc\xc3\x9f"
       "e \xe2\x88\x9a \xf0\x9f\x98\x80",
       true, true},
      {"\xe9t\xe9", true, false},         // Latin-1
      {"\xc3", true, false},              // cut short at the end
      {"\xc0\xaf", true, false},          // overlong
      {"\xe0\x80\xaf", true, false},      // overlong, three bytes
      {"\xed\xa0\x80", true, false},      // a surrogate
      {"\xf4\x90\x80\x80", true, false},  // past U+10FFFF
      {"\xe2\x88", true, false},          // a character without its last byte
      {"\x80 lone continuation", true, false},
  };
  for (const Case& c : cases) {
    Utf8Scan scan = scanUtf8(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    EXPECT_EQ(scan.highBytes, c.highBytes) << c.bytes;
    EXPECT_EQ(scan.valid, c.valid) << c.bytes;
  }
}

TEST(Utf8Test, PieceEndsBeforeACharacterThatWouldBeSplit) {
  struct Case {
    std::string piece;
    unsigned char next;
    uint32_t end;
  };
  const Case cases[] = {
      {"abc", 'd', 3},            // ASCII: as it is
      {"ab\xc3", 0xa9, 2},        // a two-byte character split after its lead
      {"a\xe2\x88", 0x9a, 1},     // a three-byte one split after two bytes
      {"\xf0\x9f\x98", 0x80, 0},  // a four-byte one
      {"ab\xc3\xa9", 'c', 4},     // whole: nothing to move
      {"ab\xc3\xa9", 0xa9, 4},    // the next byte continues nothing that is open
      {"\xe9\xe9\xc3", 0xa9, 3},  // not UTF-8 text before it: as it is
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8PieceEnd(c.piece.data(), static_cast<uint32_t>(c.piece.size()), c.next), c.end) << c.piece;
  }
}

}  // namespace
