// The POSIX layer's files, search, paths, held files and state folder: the
// system's own answers (errno codes), names as they are, matched as the shell
// matches them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "contract.h"
#include "search_folder.h"
#include "temp_dir.h"

namespace {

using Names = std::vector<std::string>;
using PosixFiles = TempDirTest;

bool runsAsRoot() { return geteuid() == 0; }

TEST_F(PosixFiles, OpenAndCreateGiveTheSystemsCodes) {
  setFileOpenMode(kStateFileMode);
  writeHostFile("rw.txt", "rw");
  makeHostDir("sub");
  mkfifo((root_ + "/fifo").c_str(), 0644);
  struct Case {
    const char* path;
    int existing;  ///< openExistingFile for reading and writing
    int text;      ///< openTextFile
  };
  const Case cases[] = {
      {"rw.txt", 0, 0},
      {"RW.TXT", ENOENT, ENOENT},  // the case of a letter counts
      {"missing.txt", ENOENT, ENOENT},
      {"nodir/x.txt", ENOENT, ENOENT},
      {"rw.txt/x", ENOTDIR, ENOTDIR},
      {"sub", EISDIR, EISDIR},
      {"fifo", EINVAL, EINVAL},  // no wait for a writer: refused at once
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
  FileHandle file;
  ASSERT_EQ(createFile(makeText("rw.txt"), &file), 0);  // an existing file is emptied
  ASSERT_EQ(closeFile(file), 0);
  EXPECT_EQ(readHostFile("rw.txt"), "");
  EXPECT_EQ(createFile(makeText("nodir/new.pkt"), &file), ENOENT);
  EXPECT_EQ(closeFile(file), EBADF);
  EXPECT_EQ(deleteFile(makeText("rw.txt")), 0);
  EXPECT_EQ(deleteFile(makeText("rw.txt")), ENOENT);
  if (!runsAsRoot()) {
    writeHostFile("ro.pkt", "keep", 0444);
    EXPECT_EQ(openExistingFile(makeText("ro.pkt"), &file), EACCES);
    EXPECT_EQ(createFile(makeText("ro.pkt"), &file), EACCES);
    EXPECT_EQ(readHostFile("ro.pkt"), "keep");
  }
}

TEST_F(PosixFiles, ReadWriteSeekSizeTruncateAndAFullDisk) {
  writeHostFile("data.bin", "0123456789");
  FileHandle file;
  ASSERT_EQ(openExistingFile(makeText("data.bin"), &file), 0);
  char buffer[16] = {};
  uint32_t got = 0, written = 0, size = 0;
  ASSERT_EQ(fileSize(file, &size), 0);
  EXPECT_EQ(size, 10u);
  ASSERT_EQ(readFile(file, buffer, 2, &got), 0);  // fileSize moved to the end
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(truncateFile(file, 7), 0);
  ASSERT_EQ(writeFile(file, "XY", 2, &written), 0);  // lands at the cut
  ASSERT_EQ(seekFile(file, 1), 0);
  ASSERT_EQ(writeFile(file, "-", 1, &written), 0);
  ASSERT_EQ(seekFile(file, 0), 0);
  ASSERT_EQ(readFile(file, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "0-23456XY");
  ASSERT_EQ(closeFile(file), 0);

  int result = runWithFileSizeLimit(10, [] {
    FileHandle big;
    if (createFile(makeText("big.pkt"), &big) != 0) return 200;
    uint32_t stored = 0;
    int code = writeFile(big, "0123456789abcdefghij", 20, &stored);
    return code == EFBIG && stored == 10 ? 0 : 201;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readHostFile("big.pkt"), "0123456789");
}

TEST_F(PosixFiles, HeldFilesKeepOtherOpenersOut) {
  FileHandle first, second;
  ASSERT_EQ(createNewFile(makeText("Q$Lume.$$$"), &first), 0);
  EXPECT_EQ(hostNames(), Names{"Q$Lume.$$$"});  // no scratch name left behind
  EXPECT_EQ(fileFault(createNewFile(makeText("Q$Lume.$$$"), &second)), FileFault::Exists);
  EXPECT_EQ(fileFault(openHeldFile(makeText("Q$Lume.$$$"), &second)), FileFault::Held);
  ASSERT_EQ(closeFile(first), 0);
  ASSERT_EQ(openHeldFile(makeText("Q$Lume.$$$"), &second), 0);
  ASSERT_EQ(closeFile(second), 0);
  EXPECT_EQ(fileFault(openHeldFile(makeText("gone"), &second)), FileFault::Missing);
  EXPECT_EQ(fileFault(EACCES), FileFault::Other);

  writeHostFile("a.qlw", "a");
  writeHostFile("b.pkt", "b");
  EXPECT_EQ(fileFault(renameFile(makeText("a.qlw"), makeText("b.pkt"))), FileFault::Exists);
  EXPECT_EQ(readHostFile("b.pkt"), "b");
  EXPECT_EQ(renameFile(makeText("a.qlw"), makeText("a.pkt")), 0);
  EXPECT_EQ(readHostFile("a.pkt"), "a");
  EXPECT_EQ(fileFault(renameFile(makeText("a.qlw"), makeText("c.pkt"))), FileFault::Missing);
  pauseMilliseconds(1);
}

using PosixSearch = SearchFolder;

Names walk(const std::string& mask) {
  Names names;
  ShortText name;
  for (bool found = findFirst(makeText(mask.c_str()), &name); found; found = findNext(&name)) {
    names.push_back(str(name));
  }
  return names;
}

TEST_F(PosixSearch, MatchesAsTheShellDoes) {
  // The case of a letter counts, names starting with a dot and folders never
  // match, and matches come in the byte order of their names.
  struct Case {
    std::string mask;
    Names found;
  };
  const Case cases[] = {
      {"*.txt", {"A.txt", "Long File Name.txt", "b.txt", "ro.txt"}},
      {"*.TXT", {"c.TXT"}},
      {"?.txt", {"A.txt", "b.txt"}},
      {"*", {"A.txt", "Long File Name.txt", "b.txt", "c.TXT", "noext", "readme.text", "ro.txt"}},
      {"Sub/*", {"inner.txt"}},
      {root_ + "/Sub/inner.txt", {"inner.txt"}},
      {"sub/*", {}},
      {".hidden.txt", {}},
      {"dir.txt", {}},
      {"nodir/*", {}},
      {"sub/", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(c.mask), c.found) << c.mask;
}

TEST_F(PosixFiles, PathsAreExpandedWithSlashesAndNothingCut) {
  makeHostDir("Long Directory");
  std::string here = root_;
  std::string parent = here.substr(0, here.rfind('/'));
  struct Case {
    std::string path;
    std::string full;
  };
  const Case cases[] = {
      {"*.txt", here + "/*.txt"},
      {"In/Mixed.Case", here + "/In/Mixed.Case"},
      {"a\\b", here + "/a\\b"},  // a backslash is a character of a name
      {".", here},
      {"", here},
      {"../x.txt", parent + "/x.txt"},
      {"a/./b/../c", here + "/a/c"},
      {"a//b", here + "/a/b"},
      {"new/", here + "/new/"},
      {"/x/../y", "/y"},
      {"/..", "/"},
      {"Long Directory/LongFileName.text", here + "/Long Directory/LongFileName.text"},
  };
  for (const Case& c : cases) EXPECT_EQ(str(expandPath(makeText(c.path.c_str()))), c.full) << c.path;
}

TEST_F(PosixFiles, TheStateFolderIsMadeInTheUsersStateHome) {
  const char* savedXdg = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  std::string xdg = root_ + "/xdg/deeper";
  struct Case {
    const char* xdg;  ///< nullptr: unset
    std::string folder;
  };
  const Case cases[] = {
      {xdg.c_str(), xdg + "/qlume/"},
      {"relative", root_ + "/home/.local/state/qlume/"},
      {nullptr, root_ + "/home/.local/state/qlume/"},
  };
  setenv("HOME", (root_ + "/home").c_str(), 1);
  for (const Case& c : cases) {
    if (c.xdg != nullptr) {
      setenv("XDG_STATE_HOME", c.xdg, 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    ShortText folder;
    ASSERT_EQ(userStateFolder(&folder), 0) << c.folder;
    EXPECT_EQ(str(folder), c.folder);
    struct stat st {};
    ASSERT_EQ(stat(c.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  writeHostFile("blocker");
  setenv("XDG_STATE_HOME", (root_ + "/blocker/state").c_str(), 1);
  ShortText folder;
  EXPECT_EQ(userStateFolder(&folder), ENOTDIR);
  if (savedXdg != nullptr)
    setenv("XDG_STATE_HOME", savedXdg, 1);
  else
    unsetenv("XDG_STATE_HOME");
  if (savedHome != nullptr)
    setenv("HOME", savedHome, 1);
  else
    unsetenv("HOME");
}

TEST(PosixClock, TheOffsetOfALocalDateFromUtc) {
  const char* saved = std::getenv("TZ");
  struct Case {
    const char* zone;
    int32_t month;
    int32_t offset;
  };
  const Case cases[] = {
      {"UTC", 1, 0},
      {"Europe/Berlin", 1, 60},
      {"Europe/Berlin", 7, 120},  // daylight saving time counts
      {"America/New_York", 1, -300},
      {"Asia/Kolkata", 7, 330},
  };
  int minute = 0;
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    // A minute of its own for each case: the layer keeps the answer of the last minute asked.
    EXPECT_EQ(utcOffsetMinutes(2000, c.month, 5, 9, minute++, 3), c.offset) << c.zone << " " << c.month;
  }
  if (saved != nullptr)
    setenv("TZ", saved, 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
