// The state file beside the program: creation, reading, writing back, and the
// ways a bad or unreachable file ends the run.
#include "time/state_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include "fake_platform.h"
#include "platform/platform.h"
#include "time/timestamp.h"
#include "usage_screen.h"

namespace {

class StateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    lastTimestamp = 0;
    dir = makeTempDir();
    path = dir + stateFileName;
    // The program's directory as the target writes it, with backslashes.
    std::string targetDir = dir;
    for (char& c : targetDir) {
      if (c == '/') c = '\\';
    }
    programDir = makeText(targetDir.c_str());
  }
  void TearDown() override {
    programDir = ShortText{};
    std::filesystem::remove_all(dir);
  }

  std::string dir;
  std::string path;
};

TEST_F(StateFileTest, AMissingFileIsCreatedHoldingZero) {
  lastTimestamp = 12345;
  readStateFile();
  EXPECT_EQ(lastTimestamp, 0);
  EXPECT_EQ(readHostFile(path), std::string(4, '\0'));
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
    writeHostFile(path, c.bytes);
    readStateFile();
    EXPECT_EQ(lastTimestamp, c.expected);
    EXPECT_EQ(readHostFile(path), c.bytes);
  }
}

TEST_F(StateFileTest, WriteBackReplacesOnlyTheFirstFourBytes) {
  writeHostFile(path, std::string("\x01\x00\x00\x00"
                                  "ABCD",
                                  8));
  readStateFile();
  ASSERT_EQ(lastTimestamp, 1);
  lastTimestamp = 0x0A0B0C0D;
  writeStateFile();
  EXPECT_EQ(readHostFile(path), std::string("\x0D\x0C\x0B\x0A"
                                            "ABCD",
                                            8));
}

TEST_F(StateFileTest, ARunCarriesTheLastStampToTheNextRun) {
  readStateFile();
  Timestamp first = nextTimestamp();
  nextTimestamp();
  Timestamp last = nextTimestamp();
  writeStateFile();
  EXPECT_EQ(readHostFile(path).size(), 4u);

  lastTimestamp = 0;
  readStateFile();
  EXPECT_EQ(lastTimestamp, last);
  EXPECT_EQ(nextTimestamp(), first + 3);  // the clock still stands where it stood
}

TEST_F(StateFileTest, AFileShorterThanARecordEndsTheRunWithCode100) {
  for (const std::string& bytes : {std::string("\x01\x02", 2), std::string()}) {
    SCOPED_TRACE(bytes.size());
    writeHostFile(path, bytes);
    EXPECT_EXIT(readStateFile(), ::testing::ExitedWithCode(100), "I/O error 100");
    EXPECT_EQ(readHostFile(path), bytes);
  }
}

TEST_F(StateFileTest, AFileThatCannotBeCreatedIsReportedToTheCaller) {
  programDir = programDir + "missing\\";
  EXPECT_FALSE(readStateFile());
  EXPECT_FALSE(std::filesystem::exists(dir + "missing"));
}

TEST_F(StateFileTest, WriteBackGoesIntoTheFileHeldSinceStartAndCreatesNone) {
  // The file stays open from the start; where the system lets a held file be
  // removed meanwhile, the write-back goes into the open file, no new one.
  readStateFile();
  ASSERT_EQ(unlink(path.c_str()), 0);
  lastTimestamp = 7;
  writeStateFile();
  EXPECT_FALSE(std::filesystem::exists(path));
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
  writeHostFile(path, std::string("\x05\x00\x00\x00", 4));
  FileHandle other;
  ASSERT_EQ(openHeldFile(makeText(path.c_str()), &other), 0);
  fakePauseHook = [&](int pauses) {
    if (pauses < 120) return;
    seekFile(other, 0);
    uint32_t written = 0;
    writeFile(other, "\x09\x00\x00\x00", 4, &written);
    closeFile(other);
  };
  ASSERT_TRUE(readStateFile());
  EXPECT_EQ(lastTimestamp, 9);
  EXPECT_EQ(fakePauses, 120);
  EXPECT_EQ(fakePausedMilliseconds, 120 * 250);
}

TEST_F(StateFileTest, AFileHeldPastTheWaitIsReportedAndLeftUnchanged) {
  // 120 polls, counted, then one line and the sharing code as exit code; a
  // 121st pause would show on the console and spoil the line.
  writeHostFile(path, std::string("\x05\x00\x00\x00", 4));
  FileHandle other;
  ASSERT_EQ(openHeldFile(makeText(path.c_str()), &other), 0);
  fakePauseHook = [](int pauses) {
    if (pauses > 120) fakeConsole += "one pause too many\r\n";
  };
  std::string targetPath = std::string(programDir.chars, programDir.length) + stateFileName;
  std::string shown;
  for (char c : targetPath) shown += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  std::string escaped;
  for (char c : shown) {
    if (std::string("\\$.^*+?()[]{}|").find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  EXPECT_EXIT(readStateFile(), ::testing::ExitedWithCode(EWOULDBLOCK),
              "^\\[-\\] State file held by another run: " + escaped + "\r\n$");
  EXPECT_EQ(readHostFile(path), std::string("\x05\x00\x00\x00", 4));
  closeFile(other);
}

}  // namespace
