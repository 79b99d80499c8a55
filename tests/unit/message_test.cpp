#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packet_support.h"

using namespace std::string_literals;

namespace {

class MessageTest : public PacketFixture {
 protected:
  /// The opening lines of the fixture's echomail with the given serial.
  std::string echoOpening(const std::string& serial) {
    return "AREA:ECHO\r\x01MSGID: 2:5020/100 " + serial + "\r" + expectedPidLines();
  }

  /// The messages of the one packet that posting text made.
  std::vector<PackedMessage> postAndRead(const std::string& text) {
    EXPECT_NE(post(text), 0);
    Packet p = packet("out.pkt");
    EXPECT_EQ(p.problem, "");
    return p.messages;
  }
};

const std::string kEchoClosing = "\r---\r * Origin: Home (2:5020/100)\rSEEN-BY: 5020/100\r";
const std::string kContinued = "\x10 Continued on next page \x11\r";

/// The note that opens part k of a split text.
std::string continueNote(int k) { return "\x10 Continue (Part " + std::to_string(k) + ") \x11\r"; }

/// n lines of 99 characters (100 bytes with their CR in a message), each naming its number.
std::vector<std::string> numberedLines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    lines.push_back(line + std::string(99 - line.size(), '.'));
  }
  return lines;
}

std::string asInput(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// The body of an echomail part: the text between the opening lines (and part
/// note) and the closing lines, which are checked on the way.
std::string bodyOf(const std::string& text, const std::string& opening, bool continued) {
  std::string closing = (continued ? kContinued : "") + kEchoClosing;
  if (text.compare(0, opening.size(), opening) != 0) return "<opening differs>";
  if (text.size() < opening.size() + closing.size()) return "<too short>";
  if (text.compare(text.size() - closing.size(), closing.size(), closing) != 0) return "<closing differs>";
  return text.substr(opening.size(), text.size() - opening.size() - closing.size());
}

struct BodyCase {
  const char* name;
  std::string input;
  std::string body;
};

TEST_F(MessageTest, BodyLinesFromTheInputText) {
  const std::string x300(300, 'x');
  std::string lfLines;
  std::string lfBody;
  for (int i = 0; i < 60; ++i) lfLines += "line\n";
  for (int i = 0; i < 60; ++i) lfBody += "line\r";
  const BodyCase cases[] = {
      {"empty text", "", ""},
      {"Ctrl-Z first", "\x1AHello\r\n", ""},
      {"CR LF lines", "Hello\r\nWorld\r\n", "Hello\rWorld\r"},
      {"no CR at the end", "Hello\r\nWorld", "Hello\rWorld\r"},
      {"CR alone ends a line", "A\rB\r", "A\rB\r"},
      {"empty lines", "A\r\n\r\nB\r\n", "A\r\rB\r"},
      {"CR LF LF is two line ends", "A\r\n\nB\r\n", "A\r\rB\r"},
      {"CR CR LF", "A\r\r\nB", "A\r\rB\r"},
      {"LF ends a line", "A\n\nB\r\nC\n", "A\r\rB\rC\r"},
      {"LF CR is two line ends", "A\n\rB", "A\r\rB\r"},
      {"nothing behind Ctrl-Z", "Hello\r\n\x1AWorld\r\n", "Hello\r"},
      {"Ctrl-Z inside a line", "AB\032CD\r\n", "AB\r"},
      {"bytes unchanged", "\t\xFB  \x80\x01 \r\n", "\t\xFB  \x80\x01 \r"},
      {"NUL as a blank", std::string("A\0B\0\r\n", 6), "A B \r"},
      {"255 characters whole", std::string(255, 'y') + "\r\nNext\r\n", std::string(255, 'y') + "\rNext\r"},
      {"300 characters in two pieces", x300 + "\r\nNext\r\n",
       std::string(255, 'x') + "\r" + std::string(45, 'x') + "\rNext\r"},
      {"a long line broken after a blank", "Hello " + x300 + "\n",
       "Hello \r" + x300.substr(0, 255) + "\r" + x300.substr(255) + "\r"},
      {"LF lines", lfLines + "\r\nEnd\r\n", lfBody + "\rEnd\r"},
      {"LF lines to the end", lfLines, lfBody},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    std::vector<PackedMessage> messages = postAndRead(c.input);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(testing::PrintToString(bodyOf(messages[0].text, echoOpening("00000001"), false)),
              testing::PrintToString(c.body));
  }
}

struct KludgeCase {
  const char* from;
  const char* to;
  std::string lines;  ///< the opening lines before MSGID
};

TEST_F(MessageTest, NetmailKludgeLines) {
  const KludgeCase cases[] = {
      {"2:5020/100", "1:234/5", "\x01INTL 1:234/5 2:5020/100\r"},
      {"2:5020/100.1", "1:234/5", "\x01INTL 1:234/5 2:5020/100\r\001FMPT 1\r"},
      {"2:5020/100", "1:234/5.1", "\x01INTL 1:234/5 2:5020/100\r\x01TOPT 1\r"},
      {"2:5020/100.12", "1:234/5.34", "\x01INTL 1:234/5 2:5020/100\r\001FMPT 12\r\x01TOPT 34\r"},
  };
  for (const KludgeCase& c : cases) {
    SCOPED_TRACE(c.from + " -> "s + c.to);
    startOver();
    useNetmail();
    settings.fromAddress = settings.fromMsgIdAddress = makeText(c.from);
    settings.toAddress = makeText(c.to);
    std::vector<PackedMessage> messages = postAndRead("Body\r\n");
    ASSERT_EQ(messages.size(), 1u);
    std::string expected = c.lines + "\x01MSGID: " + c.from + " 00000001\r" + expectedPidLines() +
                           "Body\r\r---\r\x01Via Q-Lume 0.06/Beta/" + expectedViaTag() + " " + c.from +
                           ", 05 Jan 00  09:07:04\r";
    EXPECT_EQ(testing::PrintToString(messages[0].text), testing::PrintToString(expected));
  }
}

TEST_F(MessageTest, EachFileTakesItsHeadsFromTheSettingsItIsGiven) {
  // The heads are made once for settings that stay the same: a file posted
  // with other settings in the same run gets its own.
  std::vector<PackedMessage> first = postAndRead("One\r\n");
  settings.areaTag = makeText("Other");
  settings.origin = makeText("Away");
  settings.toName = makeText("Nobody");
  ASSERT_NE(post("Two\r\n", "two.pkt"), 0);
  Packet second = packet("two.pkt");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.messages.size(), 1u);
  EXPECT_EQ(crLines(first[0].text)[0], "AREA:ECHO");
  EXPECT_EQ(first[0].toName, "All");
  std::vector<std::string> lines = crLines(second.messages[0].text);
  EXPECT_EQ(lines[0], "AREA:OTHER");
  EXPECT_EQ(lines[lines.size() - 2], " * Origin: Away (2:5020/100)");
  EXPECT_EQ(second.messages[0].toName, "Nobody");
}

struct LimitCase {
  const char* name;
  int lastLineChange;    ///< added to the line that would end exactly at the limit
  std::string nextLine;  ///< a further input line, or none
  size_t parts;
  size_t linesInFirstPart;
};

// With 1 kB messages the limit is 966 bytes, counted from the message header on.
TEST_F(MessageTest, SplitsWhereTheLimitIsReached) {
  const std::string tail(200, 't');
  const LimitCase cases[] = {
      {"text ends exactly at the limit", 0, "", 1, 9},
      {"one more line after the limit", 0, "more", 2, 9},
      {"one byte short takes the next line", -1, tail, 1, 10},
  };
  // Header, date, names and subject with their NULs, and the opening lines.
  const size_t head = 14 + 20 + 4 + 5 + 3 + 10 + 28 + expectedPidLines().size();
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    settings.messageSizeKb = 1;
    std::vector<std::string> lines = numberedLines(8);
    lines.push_back(std::string(966 - head - 800 - 1 + c.lastLineChange, 'z'));
    if (!c.nextLine.empty()) lines.push_back(c.nextLine);
    std::vector<PackedMessage> messages = postAndRead(asInput(lines));
    ASSERT_EQ(messages.size(), c.parts);
    std::vector<std::string> first(lines.begin(), lines.begin() + c.linesInFirstPart);
    std::string firstBody;
    for (const std::string& line : first) firstBody += line + "\r";
    EXPECT_EQ(bodyOf(messages[0].text, echoOpening("00000001"), c.parts > 1), firstBody);
    if (c.parts > 1) {
      EXPECT_EQ(bodyOf(messages[1].text, echoOpening("08088406") + continueNote(2), false), c.nextLine + "\r");
    }
  }
}

TEST_F(MessageTest, LongTextInNumberedParts) {
  settings.messageSizeKb = 1;
  std::vector<std::string> lines = numberedLines(30);
  std::vector<PackedMessage> messages = postAndRead(asInput(lines));
  ASSERT_EQ(messages.size(), 4u);
  const char* serials[] = {"00000001", "08088406", "dc6dac1f", "33dc589c"};
  std::string allBodies;
  for (size_t k = 0; k < messages.size(); ++k) {
    SCOPED_TRACE("part " + std::to_string(k + 1));
    const PackedMessage& m = messages[k];
    std::string opening = echoOpening(serials[k]) + (k > 0 ? continueNote(static_cast<int>(k + 1)) : "");
    std::string body = bodyOf(m.text, opening, k + 1 < messages.size());
    EXPECT_EQ(body.find('<'), std::string::npos) << body;
    allBodies += body;
    EXPECT_EQ(m.date, "05 Jan 00  09:07:0" + std::to_string(3 + k));
    EXPECT_EQ(m.toName, "All");
    EXPECT_EQ(m.fromName, "John");
    EXPECT_EQ(m.subject, "Hi");
  }
  // Every line once, whole and in order.
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r";
  EXPECT_EQ(allBodies, expected);
}

// The pieces of a long line are lines like any other: the size test comes
// before each piece, and a piece is never divided between parts.
TEST_F(MessageTest, PiecesOfLongLinesSplitIntoPartsAsLines) {
  settings.messageSizeKb = 1;
  // 300 words of nine letters and a blank: pieces of 250 bytes, each ending at
  // its 25th blank; then 600 bytes without a blank: 255, 255 and 90.
  std::string words;
  for (int i = 0; i < 300; ++i) words += std::string(9, static_cast<char>('a' + i % 26)) + " ";
  std::vector<std::string> pieces;
  for (size_t at = 0; at < words.size(); at += 250) pieces.push_back(words.substr(at, 250));
  pieces.insert(pieces.end(), {std::string(255, 'n'), std::string(255, 'n'), std::string(90, 'n'), "end"});
  std::vector<PackedMessage> messages = postAndRead(words + "\r\n" + std::string(600, 'n') + "\nend\n");

  const size_t head = 14 + 20 + 4 + 5 + 3 + 10 + 28 + expectedPidLines().size();
  std::vector<std::string> bodies;
  size_t length = 0;
  for (const std::string& piece : pieces) {
    if (bodies.empty() || length >= 966) {
      bodies.emplace_back();
      length = head + (bodies.size() > 1 ? continueNote(static_cast<int>(bodies.size())).size() : 0);
    }
    bodies.back() += piece + "\r";
    length += piece.size() + 1;
  }
  ASSERT_EQ(messages.size(), bodies.size());
  ASSERT_GE(bodies.size(), 4u);
  for (size_t k = 0; k < messages.size(); ++k) {
    SCOPED_TRACE("part " + std::to_string(k + 1));
    const std::string& text = messages[k].text;
    // The body starts behind the PID line and its kludges, or behind the part note.
    std::string before = k > 0 ? continueNote(static_cast<int>(k + 1)) : expectedPidLines();
    size_t start = text.find(before);
    ASSERT_NE(start, std::string::npos);
    start += before.size();
    std::string closing = (k + 1 < messages.size() ? kContinued : "") + kEchoClosing;
    ASSERT_GE(text.size(), start + closing.size());
    EXPECT_EQ(text.substr(start, text.size() - start - closing.size()), bodies[k]);
    EXPECT_EQ(text.substr(text.size() - closing.size()), closing);
  }
}

TEST_F(MessageTest, NetmailPartsDrawSerialThenDates) {
  useNetmail();
  settings.fromAddress = settings.fromMsgIdAddress = makeText("2:5020/100");
  settings.messageSizeKb = 1;
  std::vector<PackedMessage> messages = postAndRead(asInput(numberedLines(12)));
  ASSERT_EQ(messages.size(), 2u);
  const char* serials[] = {"00000001", "08088406"};
  for (size_t k = 0; k < messages.size(); ++k) {
    SCOPED_TRACE("part " + std::to_string(k + 1));
    const std::string& text = messages[k].text;
    EXPECT_NE(text.find("\r\x01MSGID: 2:5020/100 "s + serials[k] + "\r"), std::string::npos);
    // Each message's Via date is the second after its own date.
    EXPECT_EQ(messages[k].date, "05 Jan 00  09:07:0" + std::to_string(3 + 2 * k));
    std::string via = "\x01Via Q-Lume 0.06/Beta/" + expectedViaTag() + " 2:5020/100, 05 Jan 00  09:07:0" +
                      std::to_string(4 + 2 * k) + "\r";
    EXPECT_EQ(text.substr(text.size() - via.size()), via);
  }
  EXPECT_NE(messages[1].text.find("0.06\r" + expectedZoneLine() + continueNote(2)), std::string::npos);
}

struct SizeLimitCase {
  int kb;
  uint32_t limit;
};

// A part takes lines while it is below messageSizeKb * 1024 - 58 bytes.
TEST_F(MessageTest, MessageLimitFollowsTheSize) {
  const SizeLimitCase cases[] = {{1, 966}, {8, 8134}, {60, 61382}};
  const size_t head = 14 + 20 + 4 + 5 + 3 + 10 + 28 + expectedPidLines().size();
  for (const SizeLimitCase& c : cases) {
    SCOPED_TRACE(c.kb);
    startOver();
    settings.messageSizeKb = static_cast<MessageSizeKb>(c.kb);
    std::vector<std::string> lines = numberedLines(static_cast<int>(c.limit / 100) + 5);
    std::vector<PackedMessage> messages = postAndRead(asInput(lines));
    ASSERT_EQ(messages.size(), 2u);
    std::string body = bodyOf(messages[0].text, echoOpening("00000001"), true);
    size_t length = head + body.size();
    EXPECT_GE(length, c.limit);
    EXPECT_LT(length - 100, c.limit);
  }
}

struct CutCase {
  size_t toLength, fromLength, subjectLength;
  size_t toKept, fromKept, subjectKept;
};

TEST_F(MessageTest, NamesAndSubjectFitTheirFields) {
  const CutCase cases[] = {
      {35, 35, 71, 35, 35, 71},
      {36, 36, 72, 35, 35, 71},
      {255, 255, 255, 35, 35, 71},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.toLength);
    startOver();
    settings.toName = makeText(std::string(c.toLength, 'T').c_str());
    settings.fromName = makeText(std::string(c.fromLength, 'F').c_str());
    settings.subject = makeText(std::string(c.subjectLength, 'S').c_str());
    std::vector<PackedMessage> messages = postAndRead("Hello\r\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toName, std::string(c.toKept, 'T'));
    EXPECT_EQ(messages[0].fromName, std::string(c.fromKept, 'F'));
    EXPECT_EQ(messages[0].subject, std::string(c.subjectKept, 'S'));
    EXPECT_EQ(bodyOf(messages[0].text, echoOpening("00000001"), false), "Hello\r");
  }
}

TEST_F(MessageTest, LongOriginAndAreaTagWrittenWhole) {
  settings.areaTag = makeText(std::string(255, 'e').c_str());
  settings.origin = makeText(std::string(255, 'o').c_str());
  settings.messageSizeKb = 1;
  std::vector<PackedMessage> messages = postAndRead(asInput(numberedLines(12)));
  ASSERT_EQ(messages.size(), 2u);
  for (size_t k = 0; k < messages.size(); ++k) {
    SCOPED_TRACE("part " + std::to_string(k + 1));
    std::vector<std::string> lines = crLines(messages[k].text);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "AREA:" + std::string(255, 'E'));
    EXPECT_EQ(lines[lines.size() - 2], " * Origin: " + std::string(255, 'o') + " (2:5020/100)");
    EXPECT_EQ(lines.back(), "SEEN-BY: 5020/100");
    EXPECT_EQ(messages[k].text.back(), '\r');
  }
}

}  // namespace
