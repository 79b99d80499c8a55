// The state file beside the program: creation, reading, writing back, and the
// ways a bad or unreachable file ends the run.
#include "time/state_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "fake_platform.h"
#include "platform/platform.h"
#include "time/timestamp.h"
#include "usage_screen.h"

namespace {

// What the fake platform answers for a file another opener holds.
constexpr int kSharingViolation = 32;

class StateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    lastTimestamp = 0;
    dir = makeFakeDir();
    path = dir + kStateFileName;
    programDir = makeText(dir.c_str());
  }
  void TearDown() override { programDir = ShortText{}; }

  std::string dir;
  std::string path;
};

TEST_F(StateFileTest, AMissingFileIsCreatedHoldingZero) {
  lastTimestamp = 12345;
  readStateFile();
  EXPECT_EQ(lastTimestamp, 0);
  EXPECT_EQ(fakeFileBytes(path), std::string(4, '\0'));
}

TEST_F(StateFileTest, TheFirstRecordIsReadLittleEndianAndSigned) {
  const struct {
    std::string bytes;
    int32_t expected;
  } cases[] = {
      {std::string("\x78\x56\x34\x12", 4), 0x12345678}, {std::string("\x37\x33\x6d\x09", 4), 158151479},
      {std::string("\xFF\xFF\xFF\xFF", 4), -1},         {std::string("\x00\x00\x00\x80", 4), INT32_MIN},
      {std::string("\xFF\xFF\xFF\x7F", 4), INT32_MAX},  {std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    putFakeFile(path, c.bytes);
    readStateFile();
    EXPECT_EQ(lastTimestamp, c.expected);
    EXPECT_EQ(fakeFileBytes(path), c.bytes);
  }
}

TEST_F(StateFileTest, WriteBackReplacesOnlyTheFirstFourBytes) {
  putFakeFile(path, std::string("\x01\x00\x00\x00"
                                  "ABCD",
                                  8));
  readStateFile();
  ASSERT_EQ(lastTimestamp, 1);
  lastTimestamp = 0x0A0B0C0D;
  writeStateFile();
  EXPECT_EQ(fakeFileBytes(path), std::string("\x0D\x0C\x0B\x0A"
                                            "ABCD",
                                            8));
}

TEST_F(StateFileTest, ARunCarriesTheLastStampToTheNextRun) {
  readStateFile();
  Timestamp first = nextTimestamp();
  nextTimestamp();
  Timestamp last = nextTimestamp();
  writeStateFile();
  EXPECT_EQ(fakeFileBytes(path).size(), 4u);

  lastTimestamp = 0;
  readStateFile();
  EXPECT_EQ(lastTimestamp, last);
  EXPECT_EQ(nextTimestamp(), first + 3);  // the clock still stands where it stood
}

TEST_F(StateFileTest, AFileShorterThanARecordEndsTheRunWithCode100) {
  for (const std::string& bytes : {std::string("\x01\x02", 2), std::string()}) {
    SCOPED_TRACE(bytes.size());
    putFakeFile(path, bytes);
    EXPECT_EXIT(readStateFile(), ::testing::ExitedWithCode(100), "I/O error 100");
    EXPECT_EQ(fakeFileBytes(path), bytes);
  }
}

TEST_F(StateFileTest, AFileThatCannotBeCreatedIsReportedToTheCaller) {
  programDir = programDir + "missing\\";
  EXPECT_FALSE(readStateFile());
  EXPECT_TRUE(fake.files.empty());
}

TEST_F(StateFileTest, WriteBackGoesIntoTheFileHeldSinceStart) {
  // One opening for the whole run: no other run gets the file in between.
  readStateFile();
  lastTimestamp = 7;
  writeStateFile();
  ASSERT_EQ(fake.recordFilesOpened.size(), 1u);
  EXPECT_EQ(fakeFileBytes(path), std::string("\x07\x00\x00\x00", 4));
  EXPECT_EQ(openFileCount(), 0);
}

TEST_F(StateFileTest, TheFileIsHeldFromTheReadToTheWriteBack) {
  readStateFile();
  FileHandle other;
  int code = openHeldFile(makeText(path.c_str()), &other);
  EXPECT_EQ(fileFault(code), FileFault::Held);
  writeStateFile();
  ASSERT_EQ(openHeldFile(makeText(path.c_str()), &other), 0);
  closeFile(other);
}

TEST_F(StateFileTest, ARunWaitsForTheOtherRunAndGoesOnAfterItsDates) {
  // The other run lets the file go after its write-back at the last poll.
  putFakeFile(path, std::string("\x05\x00\x00\x00", 4));
  FileHandle other;
  ASSERT_EQ(openHeldFile(makeText(path.c_str()), &other), 0);
  fake.pauseHook = [&](int pauses) {
    if (pauses < 120) return;
    seekFile(other, 0);
    uint32_t written = 0;
    writeFile(other, "\x09\x00\x00\x00", 4, &written);
    closeFile(other);
  };
  ASSERT_TRUE(readStateFile());
  EXPECT_EQ(lastTimestamp, 9);
  EXPECT_EQ(fake.pauses, 120);
  EXPECT_EQ(fake.pausedMilliseconds, 120 * 250);
}

TEST_F(StateFileTest, AFileHeldPastTheWaitIsReportedAndLeftUnchanged) {
  // 120 polls, counted, then one line and the sharing code as exit code; a
  // 121st pause would show on the console and spoil the line.
  putFakeFile(path, std::string("\x05\x00\x00\x00", 4));
  FileHandle other;
  ASSERT_EQ(openHeldFile(makeText(path.c_str()), &other), 0);
  fake.pauseHook = [](int pauses) {
    if (pauses > 120) fake.console += "one pause too many\r\n";
  };
  std::string targetPath = std::string(programDir.chars, programDir.length) + kStateFileName;
  std::string shown;
  for (char c : targetPath) shown += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  std::string escaped;
  for (char c : shown) {
    if (std::string("\\$.^*+?()[]{}|").find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  EXPECT_EXIT(readStateFile(), ::testing::ExitedWithCode(kSharingViolation),
              "^\\[-\\] State file held by another run: " + escaped + "\r\n$");
  EXPECT_EQ(fakeFileBytes(path), std::string("\x05\x00\x00\x00", 4));
  closeFile(other);
}

}  // namespace
