#include <cstring>

#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"
#include "temp_dir.h"

namespace {

class Os2Files : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    setFileOpenMode(stateFileMode);
  }
};

TEST_F(Os2Files, OpenResultsByCase) {
  writeHostFile("ro.txt", "ro", 0444);
  writeHostFile("rw.txt", "rw");
  makeHostDir("sub");
  struct Case {
    const char* path;
    int existing;  ///< openExistingFile with read and write
    int text;      ///< openTextFile
  };
  const Case cases[] = {
      {"rw.txt", 0, 0},
      {"RW.TXT", 0, 0},
      {"ro.txt", ERROR_ACCESS_DENIED, 0},
      {"missing.txt", ERROR_OPEN_FAILED, ERROR_OPEN_FAILED},
      {"nodir\\x.txt", ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
      {"sub", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    FileHandle file;
    int existing = openExistingFile(makeText(c.path), &file);
    EXPECT_EQ(existing, c.existing) << c.path;
    if (existing == 0) {
      EXPECT_EQ(closeFile(file), 0);
    }
    int text = openTextFile(makeText(c.path), &file);
    EXPECT_EQ(text, c.text) << c.path;
    if (text == 0) {
      EXPECT_EQ(closeFile(file), 0);
    }
  }
}

TEST_F(Os2Files, ReadOnlyModeOpensReadOnlyFiles) {
  writeHostFile("ro.txt", "ro", 0444);
  setFileOpenMode(0);
  FileHandle file;
  ASSERT_EQ(openExistingFile(makeText("ro.txt"), &file), 0);
  uint32_t written = 0;
  EXPECT_EQ(writeFile(file, "x", 1, &written), ERROR_ACCESS_DENIED);
  closeFile(file);
}

TEST_F(Os2Files, CreateKeepsTheGivenCaseAndReplacesWithoutRegardToCase) {
  FileHandle file;
  ASSERT_EQ(createFile(makeText("NewFile.Pkt"), &file), 0);
  uint32_t written = 0;
  ASSERT_EQ(writeFile(file, "abcdef", 6, &written), 0);
  EXPECT_EQ(written, 6u);
  ASSERT_EQ(closeFile(file), 0);
  EXPECT_EQ(hostNames(), std::vector<std::string>{"NewFile.Pkt"});
  ASSERT_EQ(createFile(makeText("newfile.pkt"), &file), 0);
  ASSERT_EQ(closeFile(file), 0);
  EXPECT_EQ(hostNames(), std::vector<std::string>{"NewFile.Pkt"});
  EXPECT_EQ(readHostFile("NewFile.Pkt"), "");
  writeHostFile("ro.pkt", "keep", 0444);
  EXPECT_EQ(createFile(makeText("ro.pkt"), &file), ERROR_ACCESS_DENIED);
  EXPECT_EQ(readHostFile("ro.pkt"), "keep");
}

TEST_F(Os2Files, ReadWriteSeekSizeAndTruncate) {
  writeHostFile("data.bin", "0123456789");
  FileHandle file;
  ASSERT_EQ(openExistingFile(makeText("data.bin"), &file), 0);
  char buffer[16] = {};
  uint32_t got = 0;
  ASSERT_EQ(readFile(file, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "0123");
  uint32_t size = 0;
  ASSERT_EQ(fileSize(file, &size), 0);
  EXPECT_EQ(size, 10u);
  ASSERT_EQ(readFile(file, buffer, 2, &got), 0);  // fileSize moved to the end
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(seekFile(file, 4), 0);
  ASSERT_EQ(readFile(file, buffer, 2, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "45");
  ASSERT_EQ(truncateFile(file, 7), 0);
  uint32_t written = 0;
  ASSERT_EQ(writeFile(file, "XY", 2, &written), 0);  // lands at the cut
  ASSERT_EQ(seekFile(file, 1), 0);
  ASSERT_EQ(writeFile(file, "-", 1, &written), 0);
  ASSERT_EQ(seekFile(file, 0), 0);
  ASSERT_EQ(readFile(file, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "0-23456XY");
  ASSERT_EQ(readFile(file, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(truncateFile(file, 12), 0);  // extends with zeros
  ASSERT_EQ(closeFile(file), 0);
  EXPECT_EQ(readHostFile("data.bin"), std::string("0-23456XY\0\0\0", 12));
}

TEST_F(Os2Files, DeleteByCase) {
  writeHostFile("gone.pkt");
  writeHostFile("ro.pkt", "", 0444);
  EXPECT_EQ(deleteFile(makeText("GONE.PKT")), 0);
  EXPECT_FALSE(hostFileExists("gone.pkt"));
  EXPECT_EQ(deleteFile(makeText("gone.pkt")), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(deleteFile(makeText("ro.pkt")), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(hostFileExists("ro.pkt"));
}

TEST_F(Os2Files, FullDiskShowsAsAShortWrite) {
  int result = runWithFileSizeLimit(10, [] {
    FileHandle file;
    if (createFile(makeText("BIG.PKT"), &file) != 0) return 200;
    uint32_t written = 0;
    if (writeFile(file, "0123456789abcdefghij", 20, &written) != 0) return 201;
    // Once nothing fits, OS/2 says the disk is full.
    uint32_t more = 99;
    if (writeFile(file, "k", 1, &more) != static_cast<int>(ERROR_DISK_FULL) || more != 0) return 202;
    return static_cast<int>(written);
  });
  EXPECT_EQ(result, 10);
  EXPECT_EQ(readHostFile("BIG.PKT"), "0123456789");
}

TEST_F(Os2Files, ClosedHandleFails) {
  writeHostFile("a.txt");
  FileHandle file;
  ASSERT_EQ(openTextFile(makeText("a.txt"), &file), 0);
  ASSERT_EQ(closeFile(file), 0);
  EXPECT_EQ(closeFile(file), ERROR_INVALID_HANDLE);
}

TEST(Os2System, MemoryTimeSliceAndWindow) {
  int32_t free = freeMemory();
  EXPECT_GT(free, 66535);
  EXPECT_LE(free, 0x1C000000);
  EXPECT_FALSE(releaseTimeSlice(1));
  EXPECT_FALSE(inOs2DosSession());
}

TEST(Os2System, OpenRejectsBadModes) {
  HFILE handle = 0;
  ULONG action = 0;
  EXPECT_EQ(DosOpen("x", &handle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, nullptr),
            ERROR_INVALID_PARAMETER);  // no sharing mode
  EXPECT_EQ(DosOpen("x", &handle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, 3 | OPEN_SHARE_DENYNONE, nullptr),
            ERROR_INVALID_ACCESS);
}

}  // namespace
