// What a stopped run leaves under working names, put back by the next run; and
// the names packets are written under.
#include "packet/leftovers.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "packet/working_name.h"
#include "platform/platform.h"
#include "target_answers.h"
#include "text_support.h"
#include "time/serial.h"

using namespace std::string_literals;

namespace {

TEST(WorkingNameTest, APacketNameEndingInPktIsWrittenUnderQlw) {
  const struct {
    const char* name;
    const char* working;
  } cases[] = {
      {"0AA7D3C1.pkt", "0AA7D3C1.qlw"},
      {"DAILY.PKT", "DAILY.QLW"},
      {"daily.Pkt", "daily.qlw"},
      {"daily.pKT", "daily.QLW"},
      {".pkt", ".qlw"},
      {"daily.out", "daily.out"},
      {"daily", "daily"},
      {"pkt", "pkt"},
      {"daily.pkt.txt", "daily.pkt.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(workingName(makeText(c.name)).chars, workingName(makeText(c.name)).length), c.working);
  }
}

TEST(WorkingNameTest, AWorkingNameStandsForItsPacketName) {
  EXPECT_TRUE(isWorkingName(makeText("0AA7D3C1.qlw")));
  EXPECT_TRUE(isWorkingName(makeText("DAILY.QLW")));
  EXPECT_FALSE(isWorkingName(makeText("daily.pkt")));
  EXPECT_FALSE(isWorkingName(makeText("qlw")));
  EXPECT_TRUE(finishedName(makeText("0AA7D3C1.qlw")) == "0AA7D3C1.pkt");
  EXPECT_TRUE(finishedName(makeText("DAILY.QLW")) == "DAILY.PKT");
}

/// A packet of another program: a header of packet type 2, one message, a terminator.
std::string smallPacket() {
  std::string header = std::string(18, 'H') + "\x02\0"s + std::string(38, 'H');
  std::string message =
      "\x02\0"s + std::string(8, 'h') + "\x01\x01\0\0"s + "05 Jan 00  09:07:03\0Sysop\0Bob\0Hi\0text\0"s;
  return header + message + "\0\0"s;
}

class LeftoversTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    serialState = 0;
    dir = makeFakeDir();
  }

  bool exists(const std::string& name) { return fakeFileExists(dir + name); }

  std::string dir;
};

TEST_F(LeftoversTest, EachLeftoverGetsItsPacketNameBackCutToItsTerminator) {
  // In a folder as long as a path holds with the longest of the names behind it.
  dir = folderFilling(dir, 12, 'd');
  fake.folders.insert(dir);
  const std::string packet = smallPacket();
  putFakeFile(dir + "0000abcd.qlw", packet + std::string(7, '\0'));  // a torn tail of zero bytes
  putFakeFile(dir + "DAILY.QLW", packet);
  putFakeFile(dir + "empty.qlw", "");
  putFakeFile(dir + "notes.qlw", "not a packet at all, and longer than a header. " + std::string(40, 'x'));
  putFakeFile(dir + "keep.txt", "other files stay");
  putLeftoversBack(pathText(dir));

  EXPECT_EQ(fakeFileBytes(dir + "0000abcd.pkt"), packet);
  EXPECT_EQ(fakeFileBytes(dir + "DAILY.PKT"), packet);
  EXPECT_FALSE(exists("0000abcd.qlw"));
  EXPECT_FALSE(exists("DAILY.QLW"));
  // An empty leftover held nothing; one that is no packet is left as it is.
  EXPECT_FALSE(exists("empty.qlw"));
  EXPECT_FALSE(exists("empty.pkt"));
  EXPECT_TRUE(exists("notes.qlw"));
  EXPECT_FALSE(exists("notes.pkt"));
  EXPECT_EQ(fakeFileBytes(dir + "keep.txt"), "other files stay");
  // No name was taken, so no value was drawn: the run's serials stay as they were.
  EXPECT_EQ(serialState, 0u);
}

TEST_F(LeftoversTest, ALeftoverWhosePacketNameIsTakenGetsAFreshName) {
  const std::string packet = smallPacket();
  putFakeFile(dir + "daily.qlw", packet);
  putFakeFile(dir + "daily.pkt", "another program's packet");
  putLeftoversBack(pathText(dir));
  EXPECT_EQ(fakeFileBytes(dir + "daily.pkt"), "another program's packet");
  EXPECT_EQ(fakeFileBytes(dir + "00000001.pkt"), packet);  // the first name drawn from serial state 0
  EXPECT_FALSE(exists("daily.qlw"));
}

TEST_F(LeftoversTest, APacketThatALiveRunHoldsIsLeftAlone) {
  const std::string packet = smallPacket();
  putFakeFile(dir + "0000abcd.qlw", packet + "\0\0\0"s);
  FileHandle held;
  ASSERT_EQ(openHeldFile(pathText(dir + "0000abcd.qlw"), &held), 0);
  putLeftoversBack(pathText(dir));
  closeFile(held);
  EXPECT_EQ(fakeFileBytes(dir + "0000abcd.qlw"), packet + "\0\0\0"s);
  EXPECT_FALSE(exists("0000abcd.pkt"));
}

}  // namespace
