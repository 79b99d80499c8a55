#include "packet/packet_end.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/platform.h"

using namespace std::string_literals;

namespace {

/// A packet header of another writer with the given packet type.
std::string header(uint16_t type = 2) {
  std::string h(58, 'H');
  h[18] = static_cast<char>(type & 0xFF);
  h[19] = static_cast<char>(type >> 8);
  return h;
}

const std::string kEchomail = "\0\0\0\0"s;           // attribute and cost words of an echomail message of ours
const std::string kNetmail = "\x80\0\0\0"s;          // Kill/Sent
const std::string kOtherWriter = "\x01\x01\x05\0"s;  // Private, Crash and a cost

/// A packed message whose text has length bytes, with the given attribute and cost words.
std::string message(size_t length, const std::string& attributeAndCost = kEchomail) {
  return "\x02\0"s + std::string(8, 'h') + attributeAndCost + "05 Jan 00  09:07:03\0All\0Joe\0Subject\0"s +
         std::string(length, 't') + "\0"s;
}

/// What a stopped append leaves behind the terminator: its messages but for the
/// first type word, which the terminator in front stands for, and a new terminator.
std::string unlinked(const std::string& messages) { return messages.substr(2) + "\0\0"s; }

struct EndCase {
  const char* name;
  std::string bytes;
  bool found;
  size_t end;
};

class PacketEndTest : public testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    dir = makeFakeDir();
  }

  /// What findPacketEnd says of a file holding bytes.
  bool walk(const std::string& bytes, uint32_t* end) {
    putFakeFile(dir + "p.pkt", bytes);
    FileHandle file;
    EXPECT_EQ(openExistingFile(makeText((dir + "p.pkt").c_str()), &file), 0);
    bool found = findPacketEnd(file, static_cast<uint32_t>(bytes.size()), end);
    closeFile(file);
    return found;
  }

  void check(const std::vector<EndCase>& cases) {
    for (const EndCase& c : cases) {
      SCOPED_TRACE(c.name);
      uint32_t end = 0;
      EXPECT_EQ(walk(c.bytes, &end), c.found);
      if (c.found) {
        EXPECT_EQ(end, c.end);
      }
    }
  }

  std::string dir;
};

TEST_F(PacketEndTest, FindsTheTerminatorThatEndsTheMessages) {
  const std::string one = message(40);
  const std::string big = message(10000);  // longer than the walk's window
  const std::string other = message(40, kOtherWriter);
  check({
      {"no message", header() + "\0\0"s, true, 58},
      {"one message", header() + one + "\0\0"s, true, 58 + one.size()},
      {"messages across the read window", header() + big + one + big + "\0\0"s, true, 58 + 2 * big.size() + one.size()},
      {"another writer's attributes and cost", header() + other + other + "\0\0"s, true, 58 + 2 * other.size()},
  });
}

TEST_F(PacketEndTest, TakesOnlyAPacket) {
  const std::string one = message(40);
  const std::string longDate = one.substr(0, 14) + "1" + one.substr(14);  // 20 characters and the NUL
  std::string nulInText = message(40);
  nulInText[nulInText.size() - 20] = '\0';
  std::string nulsInText = message(40);
  nulsInText.replace(nulsInText.size() - 20, 3, "\0\0\0"s);
  check({
      {"another packet type", header(1) + "\0\0"s, false, 0},
      {"no packet type at all", std::string(58, 'H') + one + "\0\0"s, false, 0},
      {"a header and half a terminator", header() + "\0"s, false, 0},
      {"a header cut short", header().substr(0, 19), false, 0},
      {"another message type", header() + "\x01\0"s + one.substr(2) + "\0\0"s, false, 0},
      {"text that is no message", header() + std::string(100, 'x') + "\0\0"s, false, 0},
      {"a message that runs to the end", header() + one.substr(0, one.size() - 1), false, 0},
      {"a message header cut short", header() + one.substr(0, 9), false, 0},
      {"no terminator behind the messages", header() + one + one, false, 0},
      {"a date longer than its field", header() + longDate + "\0\0"s, false, 0},
      {"a NUL in a message's text", header() + nulInText + one + "\0\0"s, false, 0},
      // The walk stops at the NULs in the text; what follows them is text, no leftover.
      {"NULs in a message's text that read as a terminator", header() + nulsInText + one + "\0\0"s, false, 0},
  });
}

TEST_F(PacketEndTest, BehindTheTerminatorOnlyLeftoversOfAStoppedAppendMayStand) {
  const std::string one = message(40);
  const std::string big = message(10000);
  const std::string torn = unlinked(one + message(60));
  const size_t end = 58 + one.size();
  const std::string packet = header() + one + "\0\0"s;
  check({
      {"zero bytes", packet + std::string(300, '\0'), true, end},
      {"a stopped append", packet + torn, true, end},
      {"a stopped append of netmail", packet + unlinked(message(40, kNetmail)), true, end},
      {"a stopped append across the read window", packet + unlinked(big + one + big), true, end},
      {"cut short in the first header", packet + torn.substr(0, 9), true, end},
      {"cut short in its attribute word", packet + torn.substr(0, 11), true, end},
      {"cut short in the date", packet + torn.substr(0, 17), true, end},
      {"cut short in the text", packet + torn.substr(0, torn.size() - 90), true, end},
      {"cut short in the second type word", packet + torn.substr(0, one.size() - 1), true, end},
      {"cut short in the new terminator", packet + torn.substr(0, torn.size() - 1), true, end},
      {"zero bytes where a crash lost its end", packet + torn.substr(0, 30) + std::string(200, '\0'), true, end},
      {"a stopped append, then zero bytes", packet + torn + std::string(100, '\0'), true, end},

      {"text", packet + "other data\r\n"s + std::string(200, 'x'), false, 0},
      {"zero bytes, then other bytes", packet + std::string(100, '\0') + "x", false, 0},
      {"a stopped append, then other bytes", packet + torn + "x", false, 0},
      {"another writer's message without its type word", packet + unlinked(message(40, kOtherWriter)), false, 0},
      {"another message type in a stopped append", packet + unlinked(one + "\x01\0"s + one.substr(2)), false, 0},
      // No run of this program leaves a message with its own type word there.
      {"a whole message", packet + one + "\0\0"s, false, 0},
  });
}

TEST_F(PacketEndTest, OtherDataWithZeroWordsAtTemptingPlacesIsNoPacket) {
  std::mt19937 random(20000105);
  std::vector<std::string> files;
  for (size_t size : {60, 61, 100, 249, 5000, 70000}) {
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    bytes[18] = 'A';  // no packet type 2
    bytes[58] = bytes[59] = '\0';
    // Zero words all through it.
    std::string zeros = bytes;
    for (size_t at = 60; at + 1 < size; at += 50) zeros[at] = zeros[at + 1] = '\0';
    // A fake header of packet type 2 with its terminator right behind it.
    std::string fake = bytes;
    fake[18] = '\x02';
    fake[19] = '\0';
    // ... and a message in front of it.
    std::string fakeMessage = fake;
    const std::string inFront = message(4) + "\0\0"s;
    if (size > 100) fakeMessage.replace(58, inFront.size(), inFront);
    files.insert(files.end(), {bytes, zeros});
    // 60 bytes with a header of type 2 and a terminator are an empty packet, and
    // one more byte might be the start of a stopped append.
    if (size > 61) files.insert(files.end(), {fake, fakeMessage});
  }
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE("file " + std::to_string(i) + ", " + std::to_string(files[i].size()) + " bytes");
    uint32_t end = 0;
    EXPECT_FALSE(walk(files[i], &end));
  }
}

}  // namespace
