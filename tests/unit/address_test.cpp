// FidoNet addresses: parsing with the flags byte, wildcards, canonical texts.
#include "text/address.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "text_support.h"

namespace {

class AddressTest : public ::testing::Test {
 protected:
  void SetUp() override { resetFakePlatform(); }
};

TEST_F(AddressTest, ParseGivesComponentsFlagsAndCanonicalText) {
  const struct {
    std::string text;
    int zone, net, node, point;
    int flags;
    std::string formatted;
  } cases[] = {
      {"1:234/5", 1, 234, 5, 0, 0x00, "1:234/5"},
      {"1:234/5.6", 1, 234, 5, 6, 0x00, "1:234/5.6"},
      {"1:234/5.0", 1, 234, 5, 0, 0x00, "1:234/5"},
      {"1:234/5.", 1, 234, 5, -1, 0x10, "1:234/5.?"},
      {"234/5", -1, -1, -1, -1, 0xF0, "?:?/?.?"},
      {"1:234", 1, -1, -1, -1, 0x70, "1:?/?.?"},
      {"", -1, -1, -1, -1, 0xF0, "?:?/?.?"},
      {"1:234/*", 1, 234, -32767, 0, 0x20, "1:234/*"},
      {"1:*/*.*", 1, -32767, -32767, -32767, 0x70, "1:*/*.*"},
      {"?:??"
       "/???.????",
       -9, -99, -999, -9999, 0xF0,
       "?:??"
       "/???.????"},
      {"1:2x/5", 1, -1, 5, 0, 0x40, "1:?/5"},
      {" 1:234/5", 1, 234, 5, 0, 0x00, "1:234/5"},
      {"1:234/5 ", 1, 234, -1, 0, 0x20, "1:234/?"},
      {"1:234/5@fidonet", 1, 234, -1, 0, 0x20, "1:234/?"},
      {"2:5020/1.1@fidonet", 2, 5020, 1, -1, 0x10, "2:5020/1.?"},
      {"1:234/5.6.7", 1, 234, 5, -1, 0x10, "1:234/5.?"},
      {"$10:+2/-0.5", 16, 2, 0, 5, 0x00, "16:2/0.5"},
      {"0:0/0", 0, 0, 0, 0, 0x00, "Failure"},
      {"x:0/0", -1, 0, 0, 0, 0x80, "External"},
      {"-2:0/0", -2, 0, 0, 0, 0x80, "Human"},
      {"1:234/32767", 1, 234, 32767, 0, 0x00, "1:234/32767"},
      {"1:234/32768", 1, 234, -32768, 0, 0x20, "1:234/*"},
      {"1:234/40000", 1, 234, -25536, 0, 0x20, "1:234/*"},
      {"1:234/65535", 1, 234, -1, 0, 0x20, "1:234/?"},
      {"1:234/65536", 1, 234, 0, 0, 0x00, "1:234/0"},
      {"1:234/65541", 1, 234, 5, 0, 0x00, "1:234/5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    FidoAddress a;
    EXPECT_EQ(parseAddress(text(c.text), &a), c.flags);
    EXPECT_EQ(a.zone, c.zone);
    EXPECT_EQ(a.net, c.net);
    EXPECT_EQ(a.node, c.node);
    EXPECT_EQ(a.point, c.point);
    EXPECT_EQ(str(formatAddress(a)), c.formatted);
  }
}

TEST_F(AddressTest, ParseOfA255CharacterTextWithoutDotStillEnds) {
  // Appending ".0" to a full text keeps 255 characters: the point comes out empty.
  std::string t = "1:2/" + std::string(251, '3');
  FidoAddress a;
  EXPECT_EQ(parseAddress(text(t), &a), 0x30);
  EXPECT_EQ(a.zone, 1);
  EXPECT_EQ(a.net, 2);
  EXPECT_EQ(a.node, -1);
  EXPECT_EQ(a.point, -1);
}

TEST_F(AddressTest, WildcardValueOfATokenOrMinusOne) {
  const struct {
    const char* token;
    int expected;
  } cases[] = {
      {"?", -9},      {"??", -99},       {"???", -999}, {"????", -9999}, {"*", -32767}, {"***", -32767},
      {"?*", -32767}, {"????*", -32767}, {"*?", -1},    {"?????", -1},   {"", -1},      {"1", -1},
      {"?1", -1},     {"a", -1},         {"-9", -1},    {" ?", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.token + "'");
    EXPECT_EQ(wildcardValue(text(c.token)), c.expected);
  }
}

TEST_F(AddressTest, ComponentTextShowsNegativeValuesBySize) {
  const struct {
    int value;
    const char* expected;
  } cases[] = {
      {0, "0"},      {7, "7"},      {32767, "32767"}, {-1, "?"},       {-9, "?"},     {-10, "??"},   {-99, "??"},
      {-100, "???"}, {-999, "???"}, {-1000, "????"},  {-9999, "????"}, {-10000, "*"}, {-32767, "*"}, {-32768, "*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(str(componentText(static_cast<int16_t>(c.value))), c.expected);
  }
}

TEST_F(AddressTest, FormatNamesOnlyTheThreeSpecialAddresses) {
  const struct {
    FidoAddress address;
    const char* expected;
  } cases[] = {
      {{0, 0, 0, 0}, "Failure"}, {{-1, 0, 0, 0}, "External"}, {{-2, 0, 0, 0}, "Human"},
      {{-3, 0, 0, 0}, "?:0/0"},  {{0, 0, 0, 1}, "0:0/0.1"},   {{-1, 0, 0, 1}, "?:0/0.1"},
      {{0, 1, 0, 0}, "0:1/0"},   {{-2, 0, 1, 0}, "?:0/1"},    {{2, 5020, 1, -9999}, "2:5020/1.????"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(str(formatAddress(c.address)), c.expected);
  }
}

}  // namespace
