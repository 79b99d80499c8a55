// The state file beside the program: creation, reading, writing back, and the
// ways a bad or unreachable file ends the run.
#include "time/state_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "fake_platform.h"
#include "platform/platform.h"
#include "target_answers.h"
#include "time/timestamp.h"
#include "usage_screen.h"

namespace {

// What the target answers for a file another opener holds.
const int kSharingViolation = targetAnswers().heldCode;

// The report line for the state file of the test's folder, as a pattern.
std::string escapedLine(const std::string& start);

class StateFileTest : public ::testing::Test {
 protected:
  Timestamp storedStamp() const {
    std::string bytes = fakeFileBytes(path);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[i]);
    return static_cast<Timestamp>(value);
  }
  static std::string stampBytes(Timestamp stamp) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(static_cast<uint32_t>(stamp) >> (8 * i));
    return bytes;
  }

  void SetUp() override {
    resetFakePlatform();
    lastTimestamp = 0;
    dir = makeFakeDir();
    path = dir + kStateFileName;
    stateDir = pathText(dir);
  }
  void TearDown() override {
    // A test that leaves the file held lets it go here, while its handle is valid.
    saveStateAfterFailure();
    stateDir = PathText();
  }

  std::string dir;
  std::string path;
};

TEST_F(StateFileTest, AMissingFileIsCreatedHoldingZero) {
  lastTimestamp = 12345;
  readStateFile();
  EXPECT_EQ(lastTimestamp, 0);
  EXPECT_EQ(fakeFileBytes(path), std::string(4, '\0'));
}

TEST_F(StateFileTest, AStateFolderAsLongAsAPathHoldsKeepsTheFile) {
  // Room for the state file's name and the new one's, ten bytes each.
  dir = folderFilling(dir, 10, 's');
  fake.folders.insert(dir);
  stateDir = pathText(dir);
  ASSERT_TRUE(readStateFile());
  lastTimestamp = 7;
  writeStateFile();
  EXPECT_EQ(fakeFileBytes(dir + kStateFileName), std::string("\x07\0\0\0", 4));
}

TEST_F(StateFileTest, TheFirstRecordIsReadLittleEndianAndSigned) {
  const struct {
    std::string bytes;
    int32_t expected;
  } cases[] = {
      {std::string("\x78\x56\x34\x12", 4), 0x12345678},
      {std::string("\x37\x33\x6d\x09", 4), 158151479},
      {std::string("\xFF\xFF\xFF\xFF", 4), -1},
      {std::string("\x00\x00\x00\x80", 4), INT32_MIN},
      {std::string("\xFE\xFF\xFF\x7F", 4), INT32_MAX - 1},
      {std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8), 1},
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

TEST_F(StateFileTest, AFileThatCannotBeUsedIsNamedAndLeftUnchanged) {
  // Too short, or at the last date there is: one line naming the file and
  // what to do, exit code 100, the file as it was.
  const struct {
    std::string bytes;
    const char* line;
  } cases[] = {
      {std::string("\x01\x02", 2), "State file too short, remove it to go on: "},
      {std::string(), "State file too short, remove it to go on: "},
      {std::string("\xFF\xFF\xFF\x7F", 4), "State file at the last date there is, remove it to go on: "},
      {std::string("\xFF\xFF\xFF\x7F"
                   "AB",
                   6),
       "State file at the last date there is, remove it to go on: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    putFakeFile(path, c.bytes);
    EXPECT_EXIT(readStateFile(), ::testing::ExitedWithCode(100), escapedLine(c.line));
    EXPECT_EQ(fakeFileBytes(path), c.bytes);
  }
}

TEST_F(StateFileTest, ANewFileIsMadeCompleteUnderItsNewNameFirst) {
  // The file never stands empty under its own name: another run that opened
  // it at any moment would read too little.
  readStateFile();
  EXPECT_EQ(fakeFileBytes(path), std::string(4, '\0'));
  EXPECT_FALSE(fakeFileExists(dir + kNewStateFileName));
  for (const FakeOpen& o : fake.recordFilesOpened) {
    if (o.path == path) {
      EXPECT_FALSE(o.created);
    }
  }
  writeStateFile();
}

TEST_F(StateFileTest, ANewNameLeftByAStoppedRunIsTakenOver) {
  for (const std::string& left : {std::string(), std::string("\x05", 1), std::string("\x05\x00\x00\x00", 4)}) {
    SCOPED_TRACE(left.size());
    fake.files.clear();
    putFakeFile(dir + kNewStateFileName, left);
    ASSERT_TRUE(readStateFile());
    EXPECT_EQ(lastTimestamp, 0);
    EXPECT_EQ(fakeFileBytes(path), std::string(4, '\0'));
    EXPECT_FALSE(fakeFileExists(dir + kNewStateFileName));
    writeStateFile();
  }
}

TEST_F(StateFileTest, ARunWaitsWhileAnotherMakesTheFileAndReadsWhatItMade) {
  // Two first runs started together: the other holds the new name; once it
  // has given the file its name and its dates, this run goes on after them.
  std::string made = dir + kNewStateFileName;
  FileHandle other;
  ASSERT_EQ(createNewFile(makeText(made.c_str()), &other), 0);
  fake.pauseHook = [&](int pauses) {
    if (pauses != 3) return;
    uint32_t written = 0;
    writeFile(other, "\x00\x00\x00\x00", 4, &written);
    closeFile(other);
    ASSERT_EQ(renameFile(makeText(made.c_str()), makeText(path.c_str())), 0);
    FileHandle held;
    ASSERT_EQ(openHeldFile(makeText(path.c_str()), &held), 0);
    seekFile(held, 0);
    writeFile(held, "\x09\x00\x00\x00", 4, &written);
    closeFile(held);
  };
  ASSERT_TRUE(readStateFile());
  EXPECT_EQ(lastTimestamp, 9);
  EXPECT_EQ(fake.pauses, 3);
  EXPECT_FALSE(fakeFileExists(made));
}

TEST_F(StateFileTest, HandedOutDatesAreStoredOnceEachBeforeTheirMessages) {
  readStateFile();
  size_t opened = fake.recordFilesOpened.size();
  EXPECT_TRUE(storeHandedOutDates());  // nothing handed out yet: nothing written
  EXPECT_EQ(fakeFileBytes(path), std::string(4, '\0'));
  Timestamp first = nextTimestamp();
  Timestamp second = nextTimestamp();
  EXPECT_TRUE(storeHandedOutDates());
  EXPECT_EQ(first, 158144823);
  EXPECT_EQ(second, 0x096d1938);
  EXPECT_EQ(storedStamp(), second + kBehaviours.datesStoredAhead);
  // The file stays held: stored in place, not opened again.
  EXPECT_EQ(fake.recordFilesOpened.size(), opened);
  FileHandle other;
  EXPECT_EQ(fileFault(openHeldFile(makeText(path.c_str()), &other)), FileFault::Held);
  writeStateFile();
  EXPECT_EQ(fakeFileBytes(path), std::string("\x38\x19\x6d\x09", 4));
}

TEST_F(StateFileTest, DatesStoredAheadNeedNoWriteUntilTheyAreHandedOut) {
  // Where dates are stored ahead, the store after them is the first write
  // since; a run ended by a failure leaves its last date, not the ones ahead;
  // near the last date there is nothing is stored ahead.
  const int32_t ahead = kBehaviours.datesStoredAhead;
  readStateFile();
  Timestamp date = nextTimestamp();
  ASSERT_TRUE(storeHandedOutDates());
  EXPECT_EQ(storedStamp(), date + ahead);
  for (int32_t n = 0; n < ahead; ++n) {
    date = nextTimestamp();
    ASSERT_TRUE(storeHandedOutDates());
    EXPECT_EQ(storedStamp(), date - n - 1 + ahead) << n;
  }
  date = nextTimestamp();
  ASSERT_TRUE(storeHandedOutDates());
  EXPECT_EQ(storedStamp(), date + ahead);
  date = nextTimestamp();
  saveStateAfterFailure();
  EXPECT_EQ(storedStamp(), date);

  for (Timestamp start : {INT32_MAX - 3 - ahead, INT32_MAX - 2 - ahead}) {
    putFakeFile(path, stampBytes(start));
    readStateFile();
    date = nextTimestamp();
    ASSERT_TRUE(storeHandedOutDates());
    EXPECT_EQ(storedStamp(), start == INT32_MAX - 3 - ahead ? date + ahead : date) << start;
    saveStateAfterFailure();
  }
}

TEST_F(StateFileTest, ARunEndedByAFailureKeepsTheDatesItHandedOut) {
  putFakeFile(path, std::string("\x05\x00\x00\x00"
                                "XY",
                                6));
  readStateFile();
  nextTimestamp();
  storeHandedOutDates();
  Timestamp last = nextTimestamp();
  saveStateAfterFailure();
  EXPECT_EQ(fakeFileBytes(path).substr(4), "XY");
  EXPECT_EQ(static_cast<uint8_t>(fakeFileBytes(path)[0]), static_cast<uint8_t>(last));
  EXPECT_EQ(openFileCount(), 0);
}

TEST_F(StateFileTest, AFileThatCannotBeCreatedIsReportedToTheCaller) {
  stateDir = stateDir + "missing" + targetAnswers().separator;
  EXPECT_FALSE(readStateFile());
  EXPECT_TRUE(fake.files.empty());
}

TEST_F(StateFileTest, WriteBackGoesIntoTheFileHeldSinceStart) {
  // One opening for the whole run: no other run gets the file in between.
  readStateFile();
  lastTimestamp = 7;
  writeStateFile();
  size_t openings = 0;
  for (const FakeOpen& o : fake.recordFilesOpened) openings += o.path == path ? 1 : 0;
  EXPECT_EQ(openings, 1u);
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
  EXPECT_EXIT(readStateFile(), ::testing::ExitedWithCode(kSharingViolation),
              escapedLine("State file held by another run: "));
  EXPECT_EQ(fakeFileBytes(path), std::string("\x05\x00\x00\x00", 4));
  closeFile(other);
}

std::string escapedLine(const std::string& start) {
  std::string targetPath = std::string(stateDir.chars, stateDir.length) + kStateFileName;
  std::string lower;
  for (char c : targetPath) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  std::string shown = shownName(targetPath, lower);
  std::string escaped;
  for (char c : "[-] " + start + shown) {
    if (std::string("\\$.^*+?()[]{}|").find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  return "^" + escaped + onConsole("\r\n") + "$";
}

}  // namespace
