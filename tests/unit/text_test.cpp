// Text utilities: ShortText limits, the token scanners, quoted command-line
// values, number texts, case mapping and path splitting.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/short_text.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "platform/target.h"
#include "text/case_map.h"
#include "text/char_set.h"
#include "text/idle.h"
#include "text/numbers.h"
#include "text/path_parts.h"
#include "text/scan.h"
#include "text_support.h"

namespace {

constexpr bool kDos = kTarget == Target::Dos;

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    lastIdleTick = 0;
  }
};

// ---- ShortText --------------------------------------------------------------

TEST_F(TextTest, LongerTextsKeepTheirFirst255Bytes) {
  std::string long300(300, 'x');
  long300[254] = 'y';
  EXPECT_EQ(str(text(long300)), long300.substr(0, 255));

  ShortText t = text(std::string(250, 'a'));
  appendText(t, "bcdefgh");
  EXPECT_EQ(str(t), std::string(250, 'a') + "bcdef");
  appendChar(t, 'z');
  EXPECT_EQ(t.length, 255);
  EXPECT_EQ(str(text(std::string(200, 'a')) + text(std::string(200, 'b'))),
            std::string(200, 'a') + std::string(55, 'b'));
}

TEST_F(TextTest, EqualityIsExactAndKeepsEmbeddedNul) {
  EXPECT_TRUE(text("a.pkt") == "a.pkt");
  EXPECT_FALSE(text("a.pkt") == "a.PKT");
  EXPECT_FALSE(text("a.pkt") == "a.pk");
  EXPECT_FALSE(text(std::string("a\0b", 3)) == text(std::string("a\0c", 3)));
}

// ---- skipDelimiters and scanToken -----------------------------------------

struct SkipCase {
  const char* text;
  int pos;
  const CharSet* set;
  int expectedPos;
};

TEST_F(TextTest, SkipDelimitersMovesPastEveryLeadingMember) {
  const SkipCase cases[] = {
      {" \t, x", 1, &kBlankCommaDelimiters, 5}, {" \t, x", 1, &kBlankDelimiters, 3}, {"abc", 1, &kBlankDelimiters, 1},
      {"   ", 1, &kBlankDelimiters, 4},         {"", 1, &kBlankDelimiters, 1},       {"a  b", 2, &kBlankDelimiters, 4},
      {"ab", 5, &kBlankDelimiters, 5},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "' from " + std::to_string(c.pos));
    int pos = c.pos;
    skipDelimiters(text(c.text), pos, *c.set);
    EXPECT_EQ(pos, c.expectedPos);
  }
}

struct ScanCase {
  std::string text;
  int pos;
  const CharSet* set;
  std::string token;
  int expectedPos;
};

TEST_F(TextTest, ScanTokenTakesOneTokenAndConsumesOneDelimiter) {
  const std::string full(255, 'q');
  // A TAB alone also makes a set skip its leading members.
  static constexpr CharSet tabOnly = makeCharSet("\t");
  const ScanCase cases[] = {
      {"a,b", 1, &kCommaDelimiters, "a", 3},
      {"a,b", 3, &kCommaDelimiters, "b", 4},
      {"a,b", 4, &kCommaDelimiters, "", 4},
      // A set without blanks skips nothing: two delimiters in a row give an empty token.
      {",,x", 1, &kCommaDelimiters, "", 2},
      {",,x", 1, &kBlankCommaDelimiters, "x", 4},
      {"  abc def", 1, &kBlankDelimiters, "abc", 7},
      {"\t\tab", 1, &kBlankDelimiters, "ab", 5},
      {"\t\tab\tc", 1, &tabOnly, "ab", 6},
      {" a,b", 1, &kCommaDelimiters, " a", 4},
      {"x, ,y", 3, &kBlankCommaDelimiters, "y", 6},
      {"abc  ", 1, &kBlankDelimiters, "abc", 5},
      {"   ", 1, &kBlankDelimiters, "", 4},
      {"1:234/5.6", 1, &kZoneDelimiters, "1", 3},
      {"1:234/5.6", 3, &kNetDelimiters, "234", 7},
      {"1:234/5.6", 7, &kNodeDelimiters, "5", 9},
      {"1:234/5.6", 9, &kPointDelimiters, "6", 10},
      {"a.b.c", 1, &kPointDelimiters, "a.b.c", 6},
      {"Smith\",x", 1, &kQuoteDelimiters, "Smith", 7},
      {full, 1, &kBlankDelimiters, full, 256},
      {full, 256, &kBlankDelimiters, "", 256},
      {full, 257, &kCommaDelimiters, "", 257},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE("text '" + c.text.substr(0, 20) + "' from " + std::to_string(c.pos));
    int pos = c.pos;
    EXPECT_EQ(str(scanToken(text(c.text), pos, *c.set)), c.token);
    EXPECT_EQ(pos, c.expectedPos);
  }
}

TEST_F(TextTest, ScanTokenWalksAListToItsEnd) {
  ShortText list = text("a,,b");
  int pos = 1;
  std::vector<std::string> tokens;
  for (int i = 0; i < 4; ++i) tokens.push_back(str(scanToken(list, pos, kCommaDelimiters)));
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(pos, 5);
}

TEST_F(TextTest, ScanTokenLetsTheIdleCheckRunOncePerToken) {
  int pos = 1;
  fake.tick = 10;
  scanToken(text("a b"), pos, kBlankDelimiters);
  EXPECT_EQ(fake.timeSliceReleases, 1);
  EXPECT_EQ(lastIdleTick, 10);
  fake.tick = 20;
  scanToken(text("a b"), pos, kBlankDelimiters);
  EXPECT_EQ(fake.timeSliceReleases, 2);
  scanToken(text("a b"), pos, kBlankDelimiters);
  EXPECT_EQ(fake.timeSliceReleases, 2);
}

// ---- readQuotedToken -------------------------------------------------------

struct QuotedCase {
  const char* name;
  std::vector<std::string> params;  // after parameter 0
  int index;                        // the parameter holding the opening quote
  std::string value;
  std::string paramText;
  int pos;
  int indexAfter;
};

TEST_F(TextTest, ReadQuotedTokenJoinsTheSplitParameters) {
  const QuotedCase cases[] = {
      {"rest after the closing quote", {"-F\"John", "Smith\",1:234/5"}, 1, "John Smith", "John Smith,1:234/5", 12, 2},
      {"three words", {"-S\"Hello", "big", "world\""}, 1, "Hello big world", "Hello big world", 17, 3},
      {"empty value", {"-S\"\""}, 1, "", "", 2, 1},
      {"parameter ending with its opening quote",
       {"-S\"", "Hello", "world\""},
       1,
       " Hello world",
       " Hello world",
       14,
       3},
      {"quote never closes", {"-S\"Hello", "world"}, 1, "Hello world ", "Hello world ", 14, 2},
      {"not the first parameter", {"in.txt", "-S\"a", "b\"", "-Ox"}, 2, "a b", "a b", 5, 3},
      {"lone opening quote at the end", {"-S\""}, 1, " ", " ", 3, 1},
  };
  for (const QuotedCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetFakePlatform();
    fake.params.insert(fake.params.end(), c.params.begin(), c.params.end());
    ShortText paramText = paramStr(c.index);
    int index = c.index;
    int pos = 3;
    EXPECT_EQ(str(readQuotedToken(paramText, index, pos)), c.value);
    EXPECT_EQ(str(paramText), c.paramText);
    EXPECT_EQ(pos, c.pos);
    EXPECT_EQ(index, c.indexAfter);
  }
}

TEST_F(TextTest, ReadQuotedTokenLeavesTheNextFieldForTheScanner) {
  fake.params.insert(fake.params.end(), {"-F\"John", "Smith\",1:234/5"});
  ShortText paramText = paramStr(1);
  int index = 1;
  int pos = 3;
  readQuotedToken(paramText, index, pos);
  ASSERT_EQ(byteAt(paramText, pos - 1), ',');
  EXPECT_EQ(str(scanToken(paramText, pos, kCommaDelimiters)), "1:234/5");
}

// ---- number texts ------------------------------------------------------------

TEST_F(TextTest, PadNumberFillsWithZerosToTheWidth) {
  const struct {
    int32_t value;
    int width;
    std::string expected;
  } cases[] = {
      {7, 2, "07"},
      {123, 2, "123"},
      {0, 1, "0"},
      {0, 0, "0"},
      {5, 0, "5"},
      {9, 3, "009"},
      {2147483647, 1, "2147483647"},
      {-5, 1, "-5"},
      {INT32_MIN, 1, "-2147483648"},
      {1, 255, std::string(254, '0') + "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " width " + std::to_string(c.width));
    EXPECT_EQ(str(padNumber(c.value, c.width)), c.expected);
  }
}

TEST_F(TextTest, PadLeftPutsBlanksInFront) {
  const struct {
    const char* text;
    int width;
    std::string expected;
  } cases[] = {
      {"ab", 4, "  ab"}, {"abcd", 4, "abcd"}, {"abcde", 4, "abcde"},
      {"", 2, "  "},     {"ab", 0, "ab"},     {"x", 255, std::string(254, ' ') + "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " width " + std::to_string(c.width));
    EXPECT_EQ(str(padLeft(text(c.text), c.width)), c.expected);
  }
}

TEST_F(TextTest, HexTextFillsToTheDigitCountAndDropsNoDigit) {
  const struct {
    uint32_t value;
    int digits;
    std::string expected;
  } cases[] = {
      {255, 8, "000000FF"},
      {0, 8, "00000000"},
      {0x1FF, 2, "1FF"},
      {0, 1, "0"},
      {0xFFFFFFFFu, 8, "FFFFFFFF"},
      {0xABCDEF01u, 8, "ABCDEF01"},
      {0x12345678u, 1, "12345678"},
      {0x80000000u, 4, "80000000"},
      {1, 255, std::string(254, '0') + "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " digits " + std::to_string(c.digits));
    EXPECT_EQ(str(hexText(c.value, c.digits)), c.expected);
  }
}

TEST_F(TextTest, TextToIntReadsNumbersAndGivesMinusOneForTheRest) {
  const struct {
    std::string text;
    int32_t expected;
    int32_t expectedDos;
  } cases[] = {
      {"", -1, -1},
      {"42", 42, 42},
      {" 42", 42, 42},
      {"   -5", -5, -5},
      {"42 ", -1, -1},
      {"\t42", -1, -1},
      {"+7", 7, 7},
      {"-0", 0, 0},
      {"00012", 12, 12},
      {"-1", -1, -1},
      {"$1f", 31, 31},
      {"$ABCdef", 0xABCDEF, 0xABCDEF},
      {"$00000010", 16, 16},
      {"-$10", -16, -16},
      {"+$10", 16, 16},
      {"$FFFFFFFF", -1, -1},
      {"$7FFFFFFF", INT32_MAX, INT32_MAX},
      {"$80000000", INT32_MIN, INT32_MIN},
      {"$000000010", -1, -1},
      {"$", -1, -1},
      {"$g", -1, -1},
      {"$1 ", -1, -1},
      {"-", -1, -1},
      {"+", -1, -1},
      {"+-1", -1, -1},
      {"- 5", -1, -1},
      {"   ", -1, -1},
      {"1e3", -1, -1},
      {"12a", -1, -1},
      {"2147483647", INT32_MAX, INT32_MAX},
      {"-2147483647", -INT32_MAX, -INT32_MAX},
      {"2147483648", -1, -1},
      {"9999999999", -1, -1},
      {"4294967337", -1, -1},  // wraps to 41 in 32 bits
      {"-2147483648", -1, INT32_MIN},
      {"-2147483649", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    EXPECT_EQ(textToInt(text(c.text)), kDos ? c.expectedDos : c.expected);
  }
}

// ---- case mapping ------------------------------------------------------------

TEST_F(TextTest, LowerCharKnowsLatinAndCyrillicCapitals) {
  const struct {
    uint8_t in;
    uint8_t out;
  } cases[] = {
      {'A', 'a'},   {'Z', 'z'},   {'@', '@'},   {'[', '['},   {'a', 'a'},   {'z', 'z'},   {'0', '0'},
      {0x00, 0x00}, {0x7F, 0x7F}, {0x80, 0xA0}, {0x8F, 0xAF}, {0x90, 0xE0}, {0x9F, 0xEF}, {0xA0, 0xA0},
      {0xAF, 0xAF}, {0xB0, 0xB0}, {0xE0, 0xE0}, {0xEF, 0xEF}, {0xF0, 0xF1}, {0xF1, 0xF1}, {0xFF, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.in));
    EXPECT_EQ(static_cast<uint8_t>(lowerChar(static_cast<char>(c.in))), c.out);
  }
}

TEST_F(TextTest, LowerCaseAndUpperCaseAreNoMirrorImages) {
  EXPECT_EQ(str(lowerCase(text("NETMAIL"))), "netmail");
  EXPECT_EQ(str(lowerCase(text("Re: \x80\x9F\xF0 1A"))), "re: \xA0\xEF\xF1 1a");
  EXPECT_EQ(str(upperCase(text("netmail"))), "NETMAIL");
  EXPECT_EQ(str(upperCase(text("a`z{\xA0\xE0\xF1"))), "A`Z{\xA0\xE0\xF1");
  EXPECT_EQ(str(upperCase(lowerCase(text("\x80")))), "\xA0");
  EXPECT_EQ(str(lowerCase(text(std::string("A\0B", 3)))), std::string("a\0b", 3));
}

// ---- path parts --------------------------------------------------------------

// Windows, OS/2 and DOS split at the last backslash or drive colon, DOS cutting
// the name to 8.3; Linux splits at the last slash alone.
TEST_F(TextTest, PathSplitsAtTheLastSeparator) {
  const std::string longDir = "C:\\" + std::string(70, 'D') + "\\";
  const struct {
    std::string path;
    std::string directory;
    std::string directoryDos;
    std::string directoryLinux;
    std::string name;
    std::string nameDos;
    std::string nameLinux;
  } cases[] = {
      {"C:\\FIDO\\OUT\\A.PKT", "C:\\FIDO\\OUT\\", "C:\\FIDO\\OUT\\", "", "A.PKT", "A.PKT", "C:\\FIDO\\OUT\\A.PKT"},
      {"A.PKT", "", "", "", "A.PKT", "A.PKT", "A.PKT"},
      {"C:A.PKT", "C:", "C:", "", "A.PKT", "A.PKT", "C:A.PKT"},
      {"C:\\X:Y", "C:\\X:", "C:\\X:", "", "Y", "Y", "C:\\X:Y"},
      {"C:\\OUT\\", "C:\\OUT\\", "C:\\OUT\\", "", "", "", "C:\\OUT\\"},
      {"", "", "", "", "", "", ""},
      {"out/a.pkt", "", "", "out/", "out/a.pkt", "out/a.pkt", "a.pkt"},
      {"/var/spool/", "", "", "/var/spool/", "/var/spool/", "/var/spo", ""},
      {"a:b/c.pkt", "a:", "a:", "a:b/", "b/c.pkt", "b/c.pkt", "c.pkt"},
      {"C:\\IN\\README.TEXT", "C:\\IN\\", "C:\\IN\\", "", "README.TEXT", "README.TEX", "C:\\IN\\README.TEXT"},
      {"C:\\LONGFILENAME.TXT", "C:\\", "C:\\", "", "LONGFILENAME.TXT", "LONGFILE.TXT", "C:\\LONGFILENAME.TXT"},
      {"/home/fido/VERYLONGNAME", "", "", "/home/fido/", "/home/fido/VERYLONGNAME", "/home/fi", "VERYLONGNAME"},
      {"archive.tar.gz", "", "", "", "archive.tar.gz", "archive.tar", "archive.tar.gz"},
      {"A.B.C", "", "", "", "A.B.C", "A.B.C", "A.B.C"},
      {".profile", "", "", "", ".profile", ".pro", ".profile"},
      {longDir + "A.PKT", longDir, longDir.substr(0, 67), "", "A.PKT", "A.PKT", longDir + "A.PKT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const bool onLinux = kTarget == Target::Linux;
    EXPECT_EQ(str(directoryPart(text(c.path))), kDos ? c.directoryDos : onLinux ? c.directoryLinux : c.directory);
    EXPECT_EQ(str(fileNamePart(text(c.path))), kDos ? c.nameDos : onLinux ? c.nameLinux : c.name);
  }
}

}  // namespace
