/*
 * Checks how splitQuotedCommandLine cuts a raw command line into parameters, with a table of lines
 * and two tests of its limits. Each check goes through split(), which turns the filled entries
 * into strings that compare directly with the expected ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shared/quoted_command_line.h"

namespace {

/// The parameters of line as strings, with room for max of them.
std::vector<std::string> split(const std::string& line, int max = 256) {
  std::vector<ShortText> params(max);
  int n = splitQuotedCommandLine(line.c_str(), params.data(), max);
  std::vector<std::string> out;
  // Takes the stored length, so the copy does not rely on a NUL after the bytes.
  for (int i = 0; i < n; ++i) out.emplace_back(params[i].chars, params[i].length);
  return out;
}

struct SplitCase {
  const char* name;
  // A std::string can hold a NUL inside the line, as the row built with length 11 does.
  std::string line;
  std::vector<std::string> params;
};

// A pair of quotes at a word's start yields nothing, so in three quotes before a b the third opens
// the group.
const SplitCase kCases[] = {
    {"plain words", "prog a b", {"prog", "a", "b"}},
    {"runs of codes 1 to 32 separate",
     "prog\x01"
     "a\t\tb \x1f\x20"
     "c  ",
     {"prog", "a", "b", "c"}},
    {"quote group keeps its blank", "prog -S\"Hello world\"", {"prog", "-SHello world"}},
    {"group inside a word", "prog -F\"John Smith\",1:234/5", {"prog", "-FJohn Smith,1:234/5"}},
    {"two groups in one word", "prog a\"b c\"d\" e\"", {"prog", "ab cd e"}},
    {"open group runs to the end", "prog \"a  b", {"prog", "a  b"}},
    {"nothing after the line's NUL is read", std::string("prog \"a\0 zz", 11), {"prog", "a"}},
    {"pair of quotes between blanks is no parameter", "prog \"\" a \"\"", {"prog", "a"}},
    {"pair of quotes at a word's start is skipped", "prog \"\"a", {"prog", "a"}},
    {"pair before a group", "prog \"\"\"a b\"", {"prog", "a b"}},
    {"pair inside a word is an empty group", "prog a\"\"b", {"prog", "ab"}},
    {"lone quote at the end", "prog \"", {"prog"}},
    {"backslash before a quote is ordinary", "prog a\\\"b c\"", {"prog", "a\\b c"}},
    {"quoted program word", "\"C:\\Program Files\\q.exe\" x", {"C:\\Program Files\\q.exe", "x"}},
    {"bytes above 127 belong to a word", "prog \xfb\xe0 \x80", {"prog", "\xfb\xe0", "\x80"}},
    {"empty line", "", {}},
    {"blanks only", "  \t ", {}},
};

TEST(SplitCommandLine, Table) {
  for (const SplitCase& c : kCases) {
    EXPECT_EQ(split(c.line), c.params) << c.name;
  }
}

TEST(SplitCommandLine, LongParameterKeepsFirst255Bytes) {
  std::string word(254, 'x');
  // Makes 256 bytes: y is the 255th and stays, while z is dropped and must not start a parameter
  // of its own.
  word += "yz";
  auto params = split("prog " + word + " next");
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[1], word.substr(0, 255));
  EXPECT_EQ(params[2], "next");
}

TEST(SplitCommandLine, StopsAtRoomForParameters) {
  std::string line = "prog";
  // Gives 301 words with prog, which takes index 0; p255 fills the last place and p256 onwards is
  // left out.
  for (int i = 1; i <= 300; ++i) line += " p" + std::to_string(i);
  auto params = split(line, 256);
  ASSERT_EQ(params.size(), 256u);
  EXPECT_EQ(params[255], "p255");
}

}  // namespace
