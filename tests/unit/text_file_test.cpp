// The input text reader: CR, LF and CR LF each end a line, longer lines come
// in pieces of at most 255 bytes, and Ctrl-Z ends the text.
#include "text/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"

namespace {

using Lines = std::vector<std::string>;

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    dir = makeFakeDir();
  }

  /// Every line of a text holding bytes, read up to its end as the message
  /// composer reads them: many lines at a time, each followed by a CR.
  Lines readLines(const std::string& bytes) {
    const std::string path = dir + "in.txt";
    putFakeFile(path, bytes);
    TextFile text;
    EXPECT_EQ(openText(text, makeText(path.c_str())), 0);
    constexpr uint32_t kRoom = 1024;
    std::string taken;
    std::string dest(kRoom + kTextLinesSlack, '\0');
    while (!textAtEnd(text) && taken.size() <= 2 * bytes.size()) {
      taken.append(dest.data(), readTextLines(text, dest.data(), kRoom));
    }
    closeText(text);
    Lines lines;
    for (size_t start = 0; start < taken.size();) {
      size_t cr = taken.find('\r', start);
      lines.push_back(taken.substr(start, cr - start));
      EXPECT_LE(lines.back().size(), 255u);
      start = cr + 1;
    }
    return lines;
  }

  std::string dir;
};

const std::string k255(255, 'x');
const std::string kCtrlZ = "\x1A";

struct LineCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

TEST_F(TextFileTest, CrLfAndCrLfEachEndOneLine) {
  const LineCase cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"last line without a line end", "one\r\ntwo", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"LF alone", "one\ntwo\n", {"one", "two"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"CR LF LF", "a\r\n\nb\r\n", {"a", "", "b"}},
      {"mixed", "a\nb\r\nc\rd\n\n", {"a", "b", "c", "d", ""}},
      {"empty lines", "\r\n\r\rx", {"", "", "", "x"}},
      {"empty file", "", {}},
      {"bytes pass unchanged but NUL", std::string("\t \0\xFB\xFF \r\n", 8), {"\t  \xFB\xFF "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readLines(c.bytes), c.lines);
  }
}

TEST_F(TextFileTest, LongLinesComeInPiecesBrokenAfterABlank) {
  const std::string x45(45, 'x');
  const std::string y100(100, 'y');
  const std::string z154(154, 'z');
  const std::string blank = " ";
  const LineCase cases[] = {
      {"exactly 255", k255 + "\r\nnext", {k255, "next"}},
      {"exactly 255 with a blank", y100 + " " + z154 + "\nnext", {y100 + " " + z154, "next"}},
      {"256 without a blank", k255 + "y\r\nnext", {k255, "y", "next"}},
      {"300 without a blank", k255 + x45 + "\r\nnext\r\n", {k255, x45, "next"}},
      {"300 with blanks: the last blank of the first 255 ends the piece",
       std::string("a b ") + std::string(100, 'c') + " " + std::string(200, 'd') + "\r\n",
       {std::string("a b ") + std::string(100, 'c') + " ", std::string(200, 'd')}},
      {"blank at position 255", std::string(254, 'a') + " " + x45 + "\n", {std::string(254, 'a') + " ", x45}},
      {"blank at position 256", k255 + " " + x45 + "\n", {k255, blank + x45}},
      {"blank at position 1", blank + std::string(299, 'b'), {" ", std::string(255, 'b'), std::string(44, 'b')}},
      {"NUL counts as the blank it becomes",
       y100 + std::string(1, '\0') + std::string(199, 'z'),
       {y100 + " ", std::string(199, 'z')}},
      {"pieces of 255 and the line end after them", k255 + k255 + "\r\n\r\n", {k255, k255, ""}},
      {"no line end at all", std::string(1000, 'x'), {k255, k255, k255, std::string(235, 'x')}},
      {"blanks only", std::string(300, ' ') + "\r", {std::string(255, ' '), std::string(45, ' ')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readLines(c.bytes), c.lines);
  }
}

TEST_F(TextFileTest, CtrlZEndsTheText) {
  const LineCase cases[] = {
      {"only Ctrl-Z", kCtrlZ + "one\r\n", {}},
      {"in the middle of a line", "ab" + kCtrlZ + "cd\r\nef", {"ab"}},
      {"at the start of a line", "ab\r\n" + kCtrlZ + "cd", {"ab"}},
      {"between CR and LF", "ab\r" + kCtrlZ + "\ncd", {"ab"}},
      {"in a long line", std::string(280, 'x') + kCtrlZ + "y\r\nz", {k255, std::string(25, 'x')}},
      {"right behind 255 characters", k255 + kCtrlZ + "y", {k255}},
      {"right behind 256 characters", k255 + "y" + kCtrlZ + "y", {k255, "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readLines(c.bytes), c.lines);
  }
}

/// count pieces of 255 'a' followed by more.
Lines aPieces(size_t count, Lines more) {
  Lines lines(count, std::string(255, 'a'));
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// The reader fills a 64 KiB buffer; a line end or a line may straddle two fills.
// 65535 bytes are 257 pieces of 255.
TEST_F(TextFileTest, LinesAcrossTheReadBufferBoundary) {
  const LineCase cases[] = {
      {"CR last in the buffer, LF first in the next", std::string(65535, 'a') + "\r\nnext\r\n", aPieces(257, {"next"})},
      {"CR first in the next buffer", std::string(65536, 'a') + "\r\nnext", aPieces(257, {"a", "next"})},
      {"CR LF at the end of the buffer", std::string(65534, 'a') + "\r\nnext",
       aPieces(256, {std::string(254, 'a'), "next"})},
      {"Ctrl-Z first in the next buffer", std::string(65536, 'a') + kCtrlZ + "\r\nnext", aPieces(257, {"a"})},
      {"short line across the boundary", std::string(65530, 'a') + "\r\n" + "0123456789\r\nz",
       aPieces(256, {std::string(250, 'a'), "0123456789", "z"})},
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
    bytes += line + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\r\n" : "\n");
  }
  ASSERT_GT(bytes.size(), 3u * 65536u);
  EXPECT_EQ(readLines(bytes), expected);
}

TEST_F(TextFileTest, OpeningAMissingTextFails) {
  TextFile text;
  EXPECT_NE(openText(text, makeText((dir + "none.txt").c_str())), 0);
}

}  // namespace
