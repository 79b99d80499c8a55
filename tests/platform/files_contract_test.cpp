// The file calls of platform.h on each layer: opening, creating,
// reading and writing, deleting, and a full disk. POSIX answers with errno
// values and finds a name only in its own case.
#include <cerrno>

#include "contract.h"
#include "platform/dos_standin/dos_services.h"
#include "platform/os2_standin/doscalls.h"
#include "temp_dir.h"

namespace {

using Names = std::vector<std::string>;

class Files : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    setFileOpenMode(kStateFileMode);
  }
};

TEST_F(Files, OpenResultsByCase) {
  writeHostFile("ro.txt", "ro", 0444);
  writeHostFile("rw.txt", "rw");
  writeHostFile("Long Name.txt", "long");
  makeHostDir("sub");
  struct Case {
    const char* path;
    PerLayer<int> existing;  ///< openExistingFile for reading and writing
    PerLayer<int> text;      ///< openTextFile
  };
  // Only DOS knows a long name by its 8.3 alias (Wine makes other aliases than
  // ~1); OS/2 says a missing file failed to open; to POSIX the case of a letter
  // counts.
  const Case cases[] = {
      {"rw.txt", {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"RW.TXT", {0, 0, 0, ENOENT}, {0, 0, 0, ENOENT}},
      {"LONGNA~1.TXT",
       {ERROR_OPEN_FAILED, 0, kWinFileNotFound, ENOENT},
       {ERROR_OPEN_FAILED, 0, kWinFileNotFound, ENOENT}},
      {"ro.txt", {ERROR_ACCESS_DENIED, kDosAccessDenied, kWinAccessDenied, EACCES}, {0, 0, 0, 0}},
      {"missing.txt",
       {ERROR_OPEN_FAILED, kDosFileNotFound, kWinFileNotFound, ENOENT},
       {ERROR_OPEN_FAILED, kDosFileNotFound, kWinFileNotFound, ENOENT}},
      {"nodir\\x.txt",
       {ERROR_PATH_NOT_FOUND, kDosPathNotFound, kWinPathNotFound, ENOENT},
       {ERROR_PATH_NOT_FOUND, kDosPathNotFound, kWinPathNotFound, ENOENT}},
      {"sub",
       {ERROR_ACCESS_DENIED, kDosAccessDenied, kWinAccessDenied, EISDIR},
       {ERROR_ACCESS_DENIED, kDosAccessDenied, kWinAccessDenied, EISDIR}},
  };
  const bool readOnlyHolds = readOnlyKeepsWritersOut();
  for (const Case& c : cases) {
    FileHandle file;
    int existing = openExistingFile(targetPath(c.path), &file);
    if (readOnlyHolds || std::string(c.path) != "ro.txt") {
      EXPECT_EQ(existing, thisLayer(c.existing)) << c.path;
    }
    if (existing == 0) {
      EXPECT_EQ(closeFile(file), 0);
    }
    int text = openTextFile(targetPath(c.path), &file);
    EXPECT_EQ(text, thisLayer(c.text)) << c.path;
    if (text == 0) {
      EXPECT_EQ(closeFile(file), 0);
    }
  }
}

TEST_F(Files, ReadOnlyModeOpensReadOnlyFilesAndWritesNothing) {
  writeHostFile("a.txt", "abc");
  writeHostFile("ro.txt", "ro", 0444);
  setFileOpenMode(0);
  // POSIX finds a.txt only by its own name, and refuses a write through a
  // descriptor opened for reading.
  const char* a = thisLayer<const char*>({"A.TXT", "A.TXT", "A.TXT", "a.txt"});
  for (const char* name : {a, "ro.txt"}) {
    FileHandle file;
    ASSERT_EQ(openExistingFile(makeText(name), &file), 0) << name;
    uint32_t written = 0;
    EXPECT_EQ(writeFile(file, "x", 1, &written),
              thisLayer<int>({ERROR_ACCESS_DENIED, kDosAccessDenied, kWinAccessDenied, EBADF}))
        << name;
    closeFile(file);
  }
  EXPECT_EQ(readHostFile("a.txt"), "abc");
  // Access mode 3 does not exist: DOS refuses it, OS/2, Windows and POSIX open
  // for reading and writing.
  setFileOpenMode(3);
  FileHandle file;
  int result = openExistingFile(makeText(a), &file);
  EXPECT_EQ(result, thisLayer<int>({0, kDosInvalidAccess, 0, 0}));
  if (result == 0) closeFile(file);
}

TEST_F(Files, CreateNamesTheFileTheLayersWayAndEmptiesAnExistingOne) {
  writeHostFile("old.pkt", "old");
  FileHandle file;
  ASSERT_EQ(createFile(makeText("NewFile.Pkt"), &file), 0);
  uint32_t written = 0;
  ASSERT_EQ(writeFile(file, "abcdef", 6, &written), 0);
  EXPECT_EQ(written, 6u);
  ASSERT_EQ(closeFile(file), 0);
  // POSIX finds the existing file only in its own case.
  const char* old = thisLayer<const char*>({"OLD.PKT", "OLD.PKT", "OLD.PKT", "old.pkt"});
  for (const char* name : {"LongFileName.text", "Q$Lume.$$$", old}) {
    ASSERT_EQ(createFile(makeText(name), &file), 0) << name;
    ASSERT_EQ(closeFile(file), 0);
  }
  // OS/2, Windows and POSIX keep the name as given; DOS makes it an 8.3 name in
  // upper case. An existing file keeps its host name when it is emptied.
  const PerLayer<Names> names = {{"LongFileName.text", "NewFile.Pkt", "Q$Lume.$$$", "old.pkt"},
                                 {"LONGFILE.TEX", "NEWFILE.PKT", "Q$LUME.$$$", "old.pkt"},
                                 {"LongFileName.text", "NewFile.Pkt", "Q$Lume.$$$", "old.pkt"},
                                 {"LongFileName.text", "NewFile.Pkt", "Q$Lume.$$$", "old.pkt"}};
  EXPECT_EQ(hostNames(), thisLayer(names));
  EXPECT_EQ(readHostFile("old.pkt"), "");
  // Replaced without regard to case; to POSIX the name in another case is
  // another file.
  const std::string newFile = thisLayer<std::string>({"NewFile.Pkt", "NEWFILE.PKT", "NewFile.Pkt", "NewFile.Pkt"});
  EXPECT_EQ(readHostFile(newFile), "abcdef");
  ASSERT_EQ(createFile(makeText("newfile.pkt"), &file), 0);
  ASSERT_EQ(closeFile(file), 0);
  const PerLayer<Names> namesAfter = {names.os2,
                                      names.dos,
                                      names.windows,
                                      {"LongFileName.text", "NewFile.Pkt", "Q$Lume.$$$", "newfile.pkt", "old.pkt"}};
  EXPECT_EQ(hostNames(), thisLayer(namesAfter));
  EXPECT_EQ(readHostFile(newFile), thisLayer<std::string>({"", "", "", "abcdef"}));

  if (!readOnlyKeepsWritersOut()) return;
  writeHostFile("ro.pkt", "keep", 0444);
  EXPECT_EQ(createFile(makeText(thisLayer<const char*>({"RO.PKT", "RO.PKT", "RO.PKT", "ro.pkt"})), &file),
            thisLayer<int>({ERROR_ACCESS_DENIED, kDosAccessDenied, kWinAccessDenied, EACCES}));
  EXPECT_EQ(readHostFile("ro.pkt"), "keep");
}

TEST_F(Files, LargeTransfersGoWhole) {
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

// A positioned write lands where it is told, wherever an earlier read or write
// left the position; a read that asks for more than is left gives the rest.
TEST_F(Files, WritesAtAPosition) {
  writeHostFile("AT.BIN", "0123456789");
  FileHandle file;
  ASSERT_EQ(openExistingFile(makeText(thisLayer<const char*>({"at.bin", "at.bin", "at.bin", "AT.BIN"})), &file), 0);
  char buffer[32] = {};
  uint32_t got = 0;
  ASSERT_EQ(readFile(file, buffer, 3, &got), 0);
  uint32_t written = 0;
  ASSERT_EQ(writeFileAt(file, 8, "AB", 2, &written), 0);
  EXPECT_EQ(written, 2u);
  ASSERT_EQ(writeFileAt(file, 2, "xy", 2, &written), 0);
  ASSERT_EQ(writeFileAt(file, 10, "Z", 1, &written), 0);  // at the end: the file grows
  ASSERT_EQ(seekFile(file, 0), 0);
  ASSERT_EQ(readFile(file, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "01xy4567ABZ");
  ASSERT_EQ(closeFile(file), 0);
  EXPECT_EQ(readHostFile("AT.BIN"), "01xy4567ABZ");
}

TEST_F(Files, ReadWriteSeekSizeAndTruncate) {
  writeHostFile("DATA.BIN", "0123456789");
  FileHandle file;
  ASSERT_EQ(openExistingFile(makeText(thisLayer<const char*>({"data.bin", "data.bin", "data.bin", "DATA.BIN"})), &file),
            0);
  char buffer[16] = {};
  uint32_t got = 0;
  ASSERT_EQ(readFile(file, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "0123");
  ASSERT_EQ(seekFile(file, 4), 0);
  uint32_t written = 99;
  ASSERT_EQ(writeFile(file, "", 0, &written), 0);  // no call: a DOS write of 0 bytes would cut the file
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
  EXPECT_EQ(readHostFile("DATA.BIN"), std::string("0-23456XY\0\0\0", 12));
  EXPECT_EQ(closeFile(file), thisLayer<int>({ERROR_INVALID_HANDLE, kDosInvalidHandle, kWinInvalidHandle, EBADF}));
}

TEST_F(Files, DeleteByCase) {
  writeHostFile("gone.pkt");
  writeHostFile("ro.pkt", "", 0444);
  // One after another. To POSIX the case of a letter counts, and a file's own
  // permissions do not keep it from being deleted (its folder's do).
  const struct {
    const char* name;
    PerLayer<int> result;
  } cases[] = {
      {"GONE.PKT", {0, 0, 0, ENOENT}},
      {"gone.pkt", {ERROR_FILE_NOT_FOUND, kDosFileNotFound, kWinFileNotFound, 0}},
      {"GONE.PKT", {ERROR_FILE_NOT_FOUND, kDosFileNotFound, kWinFileNotFound, ENOENT}},
      {"RO.PKT", {ERROR_ACCESS_DENIED, kDosAccessDenied, kWinAccessDenied, ENOENT}},
      {"ro.pkt", {ERROR_ACCESS_DENIED, kDosAccessDenied, kWinAccessDenied, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(deleteFile(makeText(c.name)), thisLayer(c.result)) << c.name;
  EXPECT_FALSE(hostFileExists("gone.pkt"));
  EXPECT_EQ(hostFileExists("ro.pkt"), thisLayer<bool>({true, true, true, false}));
}

TEST_F(Files, FullDiskShowsAsAShortWrite) {
  // Once nothing fits, OS/2 says the disk is full; DOS just writes nothing.
  // Windows says so too on a full disk, but the file size limit that stands for
  // one under Wine shows as a general failure. POSIX says why the write stopped
  // already with the part that fitted: the limit is passed (EFBIG; a full disk
  // would be ENOSPC).
  const int partFits = thisLayer<int>({0, 0, 0, EFBIG});
  const int nothingFits = thisLayer<int>({ERROR_DISK_FULL, 0, kWinGenFailure, EFBIG});
  int result = runWithFileSizeLimit(10, [partFits, nothingFits] {
    FileHandle file;
    if (createFile(makeText("BIG.PKT"), &file) != 0) return 200;
    uint32_t written = 0;
    uint32_t more = 99;
    int outcome = 0;
    if (writeFile(file, "0123456789abcdefghij", 20, &written) != partFits) {
      outcome = 201;
    } else if (writeFile(file, "k", 1, &more) != nothingFits || more != 0) {
      outcome = 202;
    } else {
      outcome = static_cast<int>(written);
    }
    // Closed here: a body that runs in the test's own process leaves no file open.
    closeFile(file);
    return outcome;
  });
  if (result == kNoFileSizeLimit) GTEST_SKIP() << "this host limits no file's size";
  EXPECT_EQ(result, 10);
  EXPECT_EQ(readHostFile("BIG.PKT"), "0123456789");
}

}  // namespace

namespace {

// Holding: a file held by createNewFile or openHeldFile keeps every other holder
// out until it is closed; the host maps holding to an exclusive flock, which a
// process outside the program takes as another run would.
TEST_F(Files, HeldFilesKeepOtherHoldersOut) {
  FileHandle first;
  ASSERT_EQ(createNewFile(makeText("new.qlw"), &first), 0);
  FileHandle second;
  int again = createNewFile(makeText(thisLayer<const char*>({"NEW.QLW", "NEW.QLW", "NEW.QLW", "new.qlw"})), &second);
  EXPECT_EQ(fileFault(again), FileFault::Exists) << again;
  int held = openHeldFile(makeText("new.qlw"), &second);
  EXPECT_EQ(held, thisLayer<int>({32, 32, 32, EWOULDBLOCK}));  // a sharing violation; POSIX: the lock is taken
  EXPECT_EQ(fileFault(held), FileFault::Held);
  uint32_t written = 0;
  EXPECT_EQ(writeFile(first, "abc", 3, &written), 0);
  EXPECT_EQ(closeFile(first), 0);
  ASSERT_EQ(openHeldFile(makeText("new.qlw"), &second), 0);
  EXPECT_EQ(closeFile(second), 0);
  EXPECT_EQ(readHostFile(kTarget == Target::Dos ? "NEW.QLW" : "new.qlw"), "abc");
}

TEST_F(Files, OpeningAndCreatingHeldFaultsByCase) {
  writeHostFile("there.pkt", "x");
  writeHostFile("ro.pkt", "ro", 0444);
  makeHostDir("sub");
  const struct {
    const char* path;
    FileFault open;
    FileFault create;
  } cases[] = {
      {"there.pkt", FileFault::Other, FileFault::Exists},  // opens: Other is not looked at
      {"missing.pkt", FileFault::Missing, FileFault::Other},
      {"nodir\\x.pkt", FileFault::Missing, FileFault::Missing},
      {"ro.pkt", FileFault::Other, FileFault::Exists},
      {"sub", FileFault::Other, FileFault::Exists},  // a folder of that name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FileHandle file;
    int opened = openHeldFile(targetPath(c.path), &file);
    if (opened == 0) {
      EXPECT_EQ(closeFile(file), 0);
    } else {
      EXPECT_EQ(fileFault(opened), c.open) << opened;
    }
    if (std::string(c.path) == "missing.pkt") continue;  // it would be made
    int made = createNewFile(targetPath(c.path), &file);
    EXPECT_NE(made, 0);
    EXPECT_EQ(fileFault(made), c.create) << made;
  }
  EXPECT_EQ(readHostFile("there.pkt"), "x");
}

TEST_F(Files, RenamingNeverReplacesAFile) {
  writeHostFile("a.pkt", "a");
  writeHostFile("b.pkt", "b");
  EXPECT_EQ(renameFile(makeText("a.pkt"), makeText("a.qlw")), 0);
  EXPECT_FALSE(hostFileExists("a.pkt"));
  int taken = renameFile(makeText("a.qlw"), makeText("b.pkt"));
  EXPECT_EQ(fileFault(taken), FileFault::Exists) << taken;
  EXPECT_EQ(readHostFile("b.pkt"), "b");
  int gone = renameFile(makeText("gone.pkt"), makeText("c.pkt"));
  EXPECT_EQ(fileFault(gone), FileFault::Missing) << gone;
  // A held file keeps its name.
  FileHandle held;
  ASSERT_EQ(openHeldFile(makeText("b.pkt"), &held), 0);
  EXPECT_EQ(fileFault(renameFile(makeText("b.pkt"), makeText("c.pkt"))), FileFault::Held);
  EXPECT_EQ(closeFile(held), 0);
  EXPECT_EQ(renameFile(makeText("b.pkt"), makeText("c.pkt")), 0);
  EXPECT_EQ(readHostFile(kTarget == Target::Dos ? "C.PKT" : "c.pkt"), "b");  // DOS makes names in capitals
  // Where only the extension changes, the host keeps its spelling of the rest.
  EXPECT_TRUE(hostFileExists("a.qlw"));
}

// A file the run holds is renamed as it is closed, by the same rule: its bytes
// go with it, a name that exists is kept, and the file is closed either way.
TEST_F(Files, AHeldFileIsRenamedAsItIsClosed) {
  auto host = [](const char* lower, const char* upper) { return kTarget == Target::Dos ? upper : lower; };
  writeHostFile("c.pkt", "c");
  FileHandle held;
  ASSERT_EQ(createNewFile(makeText("a.qlp"), &held), 0);
  uint32_t written = 0;
  ASSERT_EQ(writeFile(held, "new", 3, &written), 0);
  EXPECT_EQ(renameHeldFile(held, makeText("a.qlp"), makeText("a.pkt")), 0);
  EXPECT_FALSE(hostFileExists(host("a.qlp", "A.QLP")));
  EXPECT_EQ(readHostFile(host("a.pkt", "A.PKT")), "new");
  ASSERT_EQ(openHeldFile(makeText("a.pkt"), &held), 0);
  int taken = renameHeldFile(held, makeText("a.pkt"), makeText("c.pkt"));
  EXPECT_EQ(fileFault(taken), FileFault::Exists) << taken;
  EXPECT_EQ(readHostFile("c.pkt"), "c");
  ASSERT_EQ(openHeldFile(makeText("a.pkt"), &held), 0);
  EXPECT_EQ(closeFile(held), 0);
}

}  // namespace
