// What only the POSIX layer is asked: files that are neither a file nor a
// folder, its result codes read as faults, masks and paths that only POSIX
// can write, the state folder and time zone offsets. The files, search and
// paths contracts run over it too.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "contract.h"
#include "search_folder.h"
#include "temp_dir.h"

namespace {

using Names = std::vector<std::string>;
using PosixFiles = TempDirTest;

TEST_F(PosixFiles, OpeningWhatIsNoRegularFileFails) {
  setFileOpenMode(kStateFileMode);
  writeHostFile("rw.txt", "rw");
  mkfifo((root_ + "/fifo").c_str(), 0644);
  struct Case {
    const char* path;
    int existing;  ///< openExistingFile for reading and writing
    int text;      ///< openTextFile
  };
  const Case cases[] = {
      {"rw.txt/x", ENOTDIR, ENOTDIR},
      // No wait for a writer: refused at once.
      {"fifo", EINVAL, EINVAL},
  };
  for (const Case& c : cases) {
    FileHandle file;
    EXPECT_EQ(openExistingFile(makeText(c.path), &file), c.existing) << c.path;
    EXPECT_EQ(openTextFile(makeText(c.path), &file), c.text) << c.path;
  }
  FileHandle file;
  EXPECT_EQ(createFile(makeText("nodir/new.pkt"), &file), ENOENT);
}

TEST_F(PosixFiles, ResultCodesReadAsFaults) {
  const struct {
    int code;
    FileFault fault;
  } cases[] = {
      {ENOENT, FileFault::Missing},
      {ENOTDIR, FileFault::Missing},
      {EEXIST, FileFault::Exists},
      {EWOULDBLOCK, FileFault::Held},
      {EACCES, FileFault::Other},
      {EISDIR, FileFault::Other},
      // A symbolic link, or a name that is neither a file nor a folder.
      {ELOOP, FileFault::NotAFile},
      {EINVAL, FileFault::NotAFile},
  };
  for (const auto& c : cases) EXPECT_EQ(fileFault(c.code), c.fault) << c.code;
}

TEST_F(PosixFiles, ANewHeldFileLeavesNoOtherName) {
  FileHandle file;
  ASSERT_EQ(createNewFile(makeText("Q$Lume.$$$"), &file), 0);
  EXPECT_EQ(hostNames(), Names{"Q$Lume.$$$"});
  ASSERT_EQ(closeFile(file), 0);
}

using PosixSearch = SearchFolder;

TEST_F(PosixSearch, MasksOnlyPosixWrites) {
  struct Case {
    std::string mask;
    Names found;
  };
  const Case cases[] = {
      {root_ + "/Sub/inner.txt", {"inner.txt"}},
      {root_ + "/Sub/*", {"inner.txt"}},
      {"Sub/", {}},  // a folder without a mask
      {"Sub//*", {"inner.txt"}},
  };
  for (const Case& c : cases) {
    Names names;
    ShortText name;
    for (bool found = findFirst(text(c.mask), &name); found; found = findNext(&name)) names.push_back(str(name));
    EXPECT_EQ(names, c.found) << c.mask;
  }
}

TEST_F(PosixSearch, AListingGivesRegularFilesAndLinksToThem) {
  // What the directory entry says is enough for most; a link is followed.
  ASSERT_EQ(symlink("b.txt", "link.txt"), 0);
  ASSERT_EQ(symlink("Sub", "linked folder"), 0);
  ASSERT_EQ(symlink("gone", "dangling"), 0);
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  Names names;
  ShortText name;
  for (bool found = listFirst(text(root_ + "/"), &name); found; found = listNext(&name)) names.push_back(str(name));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (Names{"A.txt", "Long File Name.txt", "b.txt", "c.TXT", "link.txt", "noext", "readme.text", "ro.txt"}));
}

TEST_F(PosixFiles, PathsOnlyPosixWrites) {
  std::string here = root_;
  struct Case {
    std::string path;
    std::string full;
  };
  const Case cases[] = {
      {"a\\b", here + "/a\\b"},  // a backslash is a character of a name
      {"a//b", here + "/a/b"},
      {"/x/../y", "/y"},
      {"/..", "/"},
      {"/", "/"},
      {"Long Directory/LongFileName.text", here + "/Long Directory/LongFileName.text"},  // nothing cut
  };
  for (const Case& c : cases) EXPECT_EQ(str(expandPath(text(c.path))), c.full) << c.path;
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
