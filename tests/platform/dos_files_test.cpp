#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"
#include "temp_dir.h"

namespace {

class DosFiles : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    setFileOpenMode(stateFileMode);
  }
};

TEST_F(DosFiles, OpenResultsByCase) {
  writeHostFile("ro.txt", "ro", 0444);
  writeHostFile("rw.txt", "rw");
  writeHostFile("Long Name.txt", "long");
  makeHostDir("sub");
  struct Case {
    const char* path;
    int existing;  ///< openExistingFile with access mode 2
    int text;      ///< openTextFile
  };
  const Case cases[] = {
      {"RW.TXT", 0, 0},
      {"rw.txt", 0, 0},
      {"LONGNA~1.TXT", 0, 0},
      {"ro.txt", kDosAccessDenied, 0},
      {"missing.txt", kDosFileNotFound, kDosFileNotFound},
      {"nodir\\x.txt", kDosPathNotFound, kDosPathNotFound},
      {"sub", kDosAccessDenied, kDosAccessDenied},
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

TEST_F(DosFiles, CreateMakesUpperCaseShortNames) {
  writeHostFile("old.pkt", "old");
  const char* created[] = {"newfile.pkt", "LongFileName.text", "Q$Lume.$$$", "OLD.PKT"};
  for (const char* name : created) {
    FileHandle file;
    ASSERT_EQ(createFile(makeText(name), &file), 0) << name;
    ASSERT_EQ(closeFile(file), 0);
  }
  // An existing file keeps its host name when DOS empties it.
  EXPECT_EQ(hostNames(), (std::vector<std::string>{"LONGFILE.TEX", "NEWFILE.PKT", "Q$LUME.$$$", "old.pkt"}));
  EXPECT_EQ(readHostFile("old.pkt"), "");
  writeHostFile("ro.pkt", "keep", 0444);
  FileHandle file;
  EXPECT_EQ(createFile(makeText("RO.PKT"), &file), kDosAccessDenied);
  EXPECT_EQ(readHostFile("ro.pkt"), "keep");
}

TEST_F(DosFiles, LargeTransfersGoWhole) {
  std::string data(100000, 'x');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  FileHandle file;
  ASSERT_EQ(createFile(makeText("BIG.DAT"), &file), 0);
  uint32_t written = 0;
  ASSERT_EQ(writeFile(file, data.data(), static_cast<uint32_t>(data.size()), &written), 0);
  EXPECT_EQ(written, data.size());
  ASSERT_EQ(seekFile(file, 0), 0);
  std::string back(data.size() + 10, '\0');
  uint32_t got = 0;
  ASSERT_EQ(readFile(file, back.data(), static_cast<uint32_t>(back.size()), &got), 0);
  EXPECT_EQ(got, data.size());
  back.resize(got);
  EXPECT_EQ(back, data);
  closeFile(file);
}

TEST_F(DosFiles, ReadWriteSeekSizeAndTruncate) {
  writeHostFile("DATA.BIN", "0123456789");
  FileHandle file;
  ASSERT_EQ(openExistingFile(makeText("data.bin"), &file), 0);
  char buffer[16] = {};
  uint32_t got = 0;
  ASSERT_EQ(readFile(file, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "0123");
  ASSERT_EQ(seekFile(file, 4), 0);
  uint32_t written = 99;
  ASSERT_EQ(writeFile(file, "", 0, &written), 0);  // no call: DOS would cut the file here
  EXPECT_EQ(written, 0u);
  uint32_t size = 0;
  ASSERT_EQ(fileSize(file, &size), 0);
  EXPECT_EQ(size, 10u);
  ASSERT_EQ(readFile(file, buffer, 2, &got), 0);  // fileSize moved to the end
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(seekFile(file, 4), 0);
  ASSERT_EQ(readFile(file, buffer, 2, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "45");
  ASSERT_EQ(truncateFile(file, 7), 0);
  ASSERT_EQ(writeFile(file, "XY", 2, &written), 0);
  ASSERT_EQ(seekFile(file, 1), 0);
  ASSERT_EQ(writeFile(file, "-", 1, &written), 0);
  ASSERT_EQ(seekFile(file, 0), 0);
  ASSERT_EQ(readFile(file, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "0-23456XY");
  ASSERT_EQ(truncateFile(file, 12), 0);
  ASSERT_EQ(closeFile(file), 0);
  EXPECT_EQ(readHostFile("DATA.BIN"), std::string("0-23456XY\0\0\0", 12));
  EXPECT_EQ(closeFile(file), kDosInvalidHandle);
}

TEST_F(DosFiles, DeleteByCase) {
  writeHostFile("gone.pkt");
  writeHostFile("ro.pkt", "", 0444);
  EXPECT_EQ(deleteFile(makeText("GONE.PKT")), 0);
  EXPECT_FALSE(hostFileExists("gone.pkt"));
  EXPECT_EQ(deleteFile(makeText("GONE.PKT")), kDosFileNotFound);
  EXPECT_EQ(deleteFile(makeText("RO.PKT")), kDosAccessDenied);
  EXPECT_TRUE(hostFileExists("ro.pkt"));
}

TEST_F(DosFiles, FullDiskIsNoErrorButAShortWrite) {
  int result = runWithFileSizeLimit(10, [] {
    FileHandle file;
    if (createFile(makeText("BIG.PKT"), &file) != 0) return 200;
    uint32_t written = 0;
    if (writeFile(file, "0123456789abcdefghij", 20, &written) != 0) return 201;
    uint32_t more = 99;
    if (writeFile(file, "k", 1, &more) != 0 || more != 0) return 202;
    return static_cast<int>(written);
  });
  EXPECT_EQ(result, 10);
  EXPECT_EQ(readHostFile("BIG.PKT"), "0123456789");
}

TEST_F(DosFiles, ReadOnlyAccessModeWritesNothing) {
  writeHostFile("a.txt", "abc");
  setFileOpenMode(0);
  FileHandle file;
  ASSERT_EQ(openExistingFile(makeText("A.TXT"), &file), 0);
  uint32_t written = 0;
  EXPECT_EQ(writeFile(file, "x", 1, &written), kDosAccessDenied);
  closeFile(file);
  setFileOpenMode(3);
  EXPECT_EQ(openExistingFile(makeText("A.TXT"), &file), kDosInvalidAccess);
}

}  // namespace
