// The input text reader: CR ends a line, one LF behind it belongs to the line
// end, lines are cut at 255 bytes, and Ctrl-Z ends the text.
#include "text/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace {

using Lines = std::vector<std::string>;

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    dir = makeTempDir();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  /// Every line of a text holding bytes, read up to its end.
  Lines readLines(const std::string& bytes) {
    const std::string path = dir + "in.txt";
    writeHostFile(path, bytes);
    TextFile text;
    EXPECT_EQ(openText(text, makeText(path.c_str())), 0);
    Lines lines;
    char line[255];
    while (!textAtEnd(text) && lines.size() <= bytes.size()) {
      uint32_t n = readTextLine(text, line);
      EXPECT_LE(n, 255u);
      lines.emplace_back(line, n);
    }
    closeText(text);
    return lines;
  }

  std::string dir;
};

const std::string k255(255, 'x');
const std::string kCtrlZ = "\x1A";

TEST_F(TextFileTest, LinesEndAtCrAndOneLfBehindIt) {
  const struct {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"last line without CR", "one\r\ntwo", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"lone LF is ordinary", "a\nb\r\nc", {"a\nb", "c"}},
      {"only the first LF belongs to the line end", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"empty lines", "\r\n\r\rx", {"", "", "", "x"}},
      {"empty file", "", {}},
      {"bytes pass unchanged", std::string("\t \0\xFB\xFF \r\n", 8), {std::string("\t \0\xFB\xFF ", 6)}},
      {"no CR at all", std::string(1000, 'x'), {k255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readLines(c.bytes), c.lines);
  }
}

TEST_F(TextFileTest, LongLinesAreCutAndTheNextLineFollows) {
  const struct {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"300 characters", std::string(300, 'x') + "\r\nnext\r\n", {k255, "next"}},
      {"exactly 255", k255 + "\r\nnext", {k255, "next"}},
      {"256", k255 + "y\r\nnext", {k255, "next"}},
      {"one LF behind a cut line's CR", std::string(300, 'x') + "\r\n\nnext", {k255, "\nnext"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readLines(c.bytes), c.lines);
  }
}

TEST_F(TextFileTest, CtrlZEndsTheText) {
  const struct {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"only Ctrl-Z", kCtrlZ + "one\r\n", {}},
      {"in the middle of a line", "ab" + kCtrlZ + "cd\r\nef", {"ab"}},
      {"at the start of a line", "ab\r\n" + kCtrlZ + "cd", {"ab"}},
      {"between CR and LF", "ab\r" + kCtrlZ + "\ncd", {"ab"}},
      {"in the cut part of a long line", std::string(280, 'x') + kCtrlZ + "y\r\nz", {k255}},
      {"right behind 255 characters", k255 + kCtrlZ + "y", {k255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readLines(c.bytes), c.lines);
  }
}

// The reader fills a 64 KiB buffer; a line end or a line may straddle two fills.
TEST_F(TextFileTest, LinesAcrossTheReadBufferBoundary) {
  const std::string aLine = std::string(255, 'a');
  const struct {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR last in the buffer, LF first in the next", std::string(65535, 'a') + "\r\nnext\r\n", {aLine, "next"}},
      {"CR first in the next buffer", std::string(65536, 'a') + "\r\nnext", {aLine, "next"}},
      {"CR LF at the end of the buffer", std::string(65534, 'a') + "\r\nnext", {aLine, "next"}},
      {"Ctrl-Z first in the next buffer", std::string(65536, 'a') + kCtrlZ + "\r\nnext", {aLine}},
      {"short line across the boundary",
       std::string(65530, 'a') + "\r\n" + "0123456789\r\nz",
       {aLine, "0123456789", "z"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readLines(c.bytes), c.lines);
  }
}

TEST_F(TextFileTest, ManyShortLinesOverSeveralBuffersArriveWhole) {
  std::string bytes;
  Lines expected;
  for (int i = 0; i < 20000; ++i) {
    std::string line(i % 19, static_cast<char>('a' + i % 26));
    line += std::to_string(i);
    expected.push_back(line);
    bytes += line + (i % 3 == 0 ? "\r" : "\r\n");
  }
  ASSERT_GT(bytes.size(), 3u * 65536u);
  EXPECT_EQ(readLines(bytes), expected);
}

TEST_F(TextFileTest, OpeningAMissingTextFails) {
  TextFile text;
  EXPECT_NE(openText(text, makeText((dir + "none.txt").c_str())), 0);
}

}  // namespace
