// readTextLines takes many lines at once; it must give exactly the lines of the
// plain model of the line rules, each followed by a CR, and stop where the
// message composer's rule stops: at the first line that reaches the room.
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "line_model.h"
#include "platform/target.h"
#include "text/text_file.h"
#include "text/utf8.h"

namespace {

// The reader's buffer; texts longer than it have lines across its edge. 1872
// lines of 33 characters and CR LF fill all but 16 bytes of it.
constexpr size_t kReadBuffer = 64 * 1024;

// Where a piece of a long line ends when its cut falls inside a UTF-8
// character: the targets that keep such characters whole end it before one.
size_t utf8Unbroken(const std::string& piece, char next) {
  return utf8PieceEnd(piece.data(), static_cast<uint32_t>(piece.size()), static_cast<uint8_t>(next));
}

class TextLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    dir = makeFakeDir();
    path = dir + "in.txt";
  }

  /// The model's lines, each followed by a CR, taken while fewer than room
  /// bytes were taken; and the lines after them.
  std::pair<std::string, std::string> byLines(uint32_t room) {
    std::string taken;
    std::string rest;
    for (const std::string& line : modelLines(fakeFileBytes(path), kBehaviours.utf8Cuts ? utf8Unbroken : nullptr)) {
      (taken.size() < room ? taken : rest) += line + '\r';
    }
    return {taken, rest};
  }

  /// The same through readTextLines, called again until its text or room ends.
  std::pair<std::string, std::string> inBulk(uint32_t room) {
    TextFile text;
    EXPECT_EQ(openText(text, makeText(path.c_str())), 0);
    std::string taken;
    std::string dest(room + kTextLinesSlack, '\0');
    uint32_t n = readTextLines(text, dest.data(), room);
    taken.assign(dest.data(), n);
    std::string rest = restOf(text);
    closeText(text);
    return {taken, rest};
  }

  /// The remaining lines of text, each followed by a CR.
  static std::string restOf(TextFile& text) {
    constexpr uint32_t kRoom = 4096;
    std::string rest;
    std::string dest(kRoom + kTextLinesSlack, '\0');
    while (!textAtEnd(text)) rest.append(dest.data(), readTextLines(text, dest.data(), kRoom));
    return rest;
  }

  std::string dir;
  std::string path;
};

/// count lines of the given widths in turn, ended by end.
std::string lines(size_t count, std::initializer_list<size_t> widths, const std::string& end) {
  std::string text;
  size_t k = 0;
  while (k < count) {
    for (size_t w : widths) {
      if (k++ == count) break;
      text += std::string(w, static_cast<char>('a' + k % 26)) + end;
    }
  }
  return text;
}

/// A line of every width from 0 to widest, ended by end.
std::string sweep(size_t widest, const std::string& end) {
  std::string text;
  for (size_t w = 0; w <= widest; ++w) text += std::string(w, static_cast<char>('a' + w % 26)) + end;
  return text;
}

/// A line of width bytes with the given byte at the given places.
std::string marked(std::initializer_list<size_t> places, size_t width, char byte) {
  std::string line(width, 'm');
  for (size_t k : places) line[k] = byte;
  return line;
}

std::string nulsAt(std::initializer_list<size_t> places, size_t width) { return marked(places, width, '\0'); }
std::string blanksAt(std::initializer_list<size_t> places, size_t width) { return marked(places, width, ' '); }

TEST_F(TextLinesTest, TakesWhatLineByLineTakes) {
  const std::string edge(kReadBuffer - 100, 'e');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CR LF lines", lines(200, {0, 1, 40, 79}, "\r\n")},
      {"CR lines", lines(200, {3, 70}, "\r")},
      {"255, 256 and 300 characters", lines(30, {254, 255, 256, 300}, "\r\n")},
      {"LF alone", lines(300, {20}, "\n")},
      {"Ctrl-Z inside", lines(20, {30}, "\r\n") + "half\x1A" + lines(20, {30}, "\r\n")},
      {"Ctrl-Z after CR, before its LF", "one\r\x1A\ntwo\r\n"},
      {"no line end at the end", lines(10, {9}, "\r\n") + "last"},
      {"CR LF across the buffer's edge",
       lines(1872, {33}, "\r\n") + std::string(15, 'y') + "\r\n" + lines(100, {33}, "\r\n")},
      {"a long line's CR LF across the buffer's edge",
       edge + std::string(99, 'x') + "\r\n" + lines(3000, {33}, "\r\n")},
      {"a line across the buffer's edge", edge + "\r\n" + lines(2000, {60, 200}, "\r\n")},
      {"a long line across the buffer's edge",
       edge.substr(200) + "\r\n" + std::string(400, 'L') + "\r\n" + lines(2000, {17}, "\r\n")},
      {"NUL bytes", std::string("a\0b\r\n\0\r\n", 8)},
      {"LF CR and CR CR LF", lines(300, {0, 20, 7}, "\n\r") + lines(300, {5, 0}, "\r\r\n")},
      {"long lines with blanks", lines(40, {400, 700}, " x\n") + lines(40, {200}, "  ")},
      {"pieces across the buffer's edge", edge + std::string(400, 'p') + "\r\n" + lines(300, {600}, " \n")},
      // The reader looks at 64 bytes at once: every line end, NUL and break
      // must come out the same wherever it falls in such a block.
      {"every width from 0 to 130, CR LF", sweep(130, "\r\n")},
      {"every width from 0 to 130, LF", sweep(130, "\n")},
      {"every width from 0 to 130, CR", sweep(130, "\r")},
      {"CR at a block's last byte, its LF the next one's first",
       std::string(63, 'c') + "\r\n" + std::string(62, 'd') + "\r\n\r\n" + std::string(127, 'e') + "\r\n"},
      {"NULs at a block's edges", nulsAt({0, 1, 62, 63, 64, 65, 127, 128, 254, 255, 256}, 300) + "\r\n"},
      {"NULs only", std::string(300, '\0') + "\r\n" + std::string(64, '\0')},
      {"a blank at the 255th byte and past it",
       std::string(254, 'x') + " " + std::string(10, 'y') + "\r\n" + std::string(255, 'x') + " z\r\n"},
      {"blanks at a block's edges in a long line", blanksAt({63, 64, 127, 191, 192}, 700) + "\n"},
      {"a line of 255 bytes ending at the buffer's edge",
       std::string(kReadBuffer - 257, 'f') + "\r\n" + std::string(255, 'g') + "\r\n" + lines(10, {3}, "\r\n")},
      {"pieces of 255 breaking at every block position", lines(20, {256, 319, 320, 321, 511, 512, 766}, "\r\n")},
      {"bytes above 127 and UTF-8 at the break",
       lines(10, {40}, "\xC3\xA9\r\n") + std::string(254, 'u') + "\xE2\x82\xAC\xFF\x80 tail\r\n"},
      {"no line end after a long line at the text's end", lines(3, {10}, "\r\n") + std::string(600, 'n')},
      {"a CR as the text's last byte", lines(3, {70}, "\r\n") + std::string(70, 'r') + "\r"},
      // A long line broken at a blank whose rest, begun in a block that was
      // walked, ends at room 966 in a block taken whole: the empty line behind
      // it in that block is the next message's.
      {"a long line's rest ending at the room, a line behind it in its block",
       lines(2, {255}, "\r") + std::string(100, 'a') + "\r" + blanksAt({235}, 356) + "\r\r" + std::string(200, 'd') +
           "\r" + std::string(400, 'e') + "\r"},
  };
  for (const auto& c : cases) {
    putFakeFile(path, c.bytes);
    for (uint32_t room : {1u, 2u, 41u, 256u, 966u, 8134u, 61382u, 200000u}) {
      SCOPED_TRACE(std::string(c.name) + ", room " + std::to_string(room));
      EXPECT_EQ(testing::PrintToString(inBulk(room)), testing::PrintToString(byLines(room)));
    }
  }
}

// Linux cuts a long line before a UTF-8 character the cut would split; the
// other targets cut at 255 bytes whatever stands there.
TEST_F(TextLinesTest, ALongLineIsCutAsTheTargetCutsCharacters) {
  const std::string u(254, 'u');
  putFakeFile(path, u + "\xE2\x82\xAC tail\r\n");
  const std::string expected = kTarget == Target::Linux ? u + "\r\xE2\x82\xAC tail\r" : u + "\xE2\r\x82\xAC tail\r";
  EXPECT_EQ(testing::PrintToString(inBulk(1000).first), testing::PrintToString(expected));
}

}  // namespace
