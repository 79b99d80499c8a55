#include "packet/packet_end.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "platform/platform.h"

using namespace std::string_literals;

namespace {

std::string header() { return std::string(58, 'H'); }

/// A packed message whose text has length bytes.
std::string message(size_t length) {
  return "\x02\0"s + std::string(12, 'h') + "05 Jan 00  09:07:03\0All\0Joe\0Subject\0"s + std::string(length, 't') +
         "\0"s;
}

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
    dir = makeTempDir();
  }

  /// What findPacketEnd says of a file holding bytes.
  bool walk(const std::string& bytes, uint32_t* end) {
    writeHostFile(dir + "p.pkt", bytes);
    FileHandle file;
    EXPECT_EQ(openExistingFile(makeText((dir + "p.pkt").c_str()), &file), 0);
    bool found = findPacketEnd(file, static_cast<uint32_t>(bytes.size()), end);
    closeFile(file);
    return found;
  }

  std::string dir;
};

TEST_F(PacketEndTest, FindsTheTerminatorThatEndsTheMessages) {
  const std::string one = message(40);
  const std::string big = message(10000);  // longer than the walk's window
  const std::string unlinked = one.substr(2) + "\0\0"s;
  const EndCase cases[] = {
      {"no message", header() + "\0\0"s, true, 58},
      {"one message", header() + one + "\0\0"s, true, 58 + one.size()},
      {"messages across the read window", header() + big + one + big + "\0\0"s, true, 58 + 2 * big.size() + one.size()},
      {"an unlinked message behind the terminator", header() + one + "\0\0"s + unlinked, true, 58 + one.size()},
      {"a message cut short behind the terminator", header() + one + "\0\0"s + unlinked.substr(0, 30), true,
       58 + one.size()},
      {"another message type", header() + "\x01\0"s + one.substr(2) + "\0\0"s, false, 0},
      {"text that is no message", header() + std::string(100, 'x') + "\0\0"s, false, 0},
      {"a message that runs to the end", header() + one.substr(0, one.size() - 1), false, 0},
      {"a message header cut short", header() + one.substr(0, 9), false, 0},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t end = 0;
    EXPECT_EQ(walk(c.bytes, &end), c.found);
    if (c.found) {
      EXPECT_EQ(end, c.end);
    }
  }
}

}  // namespace
