// What only the POSIX layer is asked: files that are neither a file nor a
// folder, its result codes read as faults, masks and paths that only POSIX
// can write, the state folder and time zone offsets. The files, search and
// paths contracts run over it too.
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "contract.h"
#include "platform/posix/posix_files.h"
#include "search_folder.h"
#include "temp_dir.h"

namespace {

using Names = std::vector<std::string>;
using PosixFiles = TempDirTest;

/// Makes folders below top, none of a name over 250 bytes, to a path of length
/// bytes in all; gives that path.
std::string deepFolder(const std::string& top, size_t length) {
  std::string folder = top;
  for (char fill = 'a'; folder.size() < length; ++fill) {
    size_t part = std::min<size_t>(250, length - folder.size() - 1);
    folder.append(1, '/').append(part, fill);
    mkdir(folder.c_str(), 0755);
  }
  return folder;
}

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

// The search keeps a few names at a time and reads the folder again for the
// next few: every name comes once, in the order of its bytes, however the
// batches fall.
class PosixSearchInBatches : public SearchFolder {
 protected:
  void SetUp() override {
    SearchFolder::SetUp();
    for (const char* name : {"n1.txt", "n10.txt", "n2.txt", "N3.txt", "n3.TXT", "~.txt", "0.txt"}) writeHostFile(name);
    makeHostDir("n4.txt");
    ASSERT_EQ(symlink("Sub", "n5.txt"), 0);  // a link to a folder is a folder
    ASSERT_EQ(symlink("b.txt", "n6.txt"), 0);
  }
  void TearDown() override {
    searchBatchNames = kept_;
    SearchFolder::TearDown();
  }
  const size_t kept_ = searchBatchNames;
};

TEST_F(PosixSearchInBatches, GivesEveryNameOnceInOrder) {
  const Names all = {
      "0.txt",  "A.txt", "Long File Name.txt", "N3.txt", "b.txt", "c.TXT", "n1.txt", "n10.txt", "n2.txt", "n3.TXT",
      "n6.txt", "noext", "readme.text",        "ro.txt", "~.txt"};
  const Names txt = {
      "0.txt",  "A.txt", "Long File Name.txt", "N3.txt", "b.txt", "n1.txt", "n10.txt", "n2.txt", "n6.txt",
      "ro.txt", "~.txt"};
  for (size_t batch : {1, 2, 3, 4, 14, 15, 16, 1000}) {
    searchBatchNames = batch;
    for (const auto& [mask, found] :
         {std::pair<const char*, Names>{"*", all}, {"*.txt", txt}, {"n?.txt", {"n1.txt", "n2.txt", "n6.txt"}}}) {
      Names names;
      ShortText name;
      for (bool more = findFirst(text(mask), &name); more; more = findNext(&name)) names.push_back(str(name));
      EXPECT_EQ(names, found) << mask << " in batches of " << batch;
    }
  }
}

TEST_F(PosixSearchInBatches, NamesLongEnoughToFillTheBatchComeInOrder) {
  // 200 names of 200 bytes and more fill the batch's bytes long before its
  // count: it keeps its smaller half, and every name still comes once, in order.
  Names made;
  for (int k = 0; k < 200; ++k) {
    std::string name = std::string(195 + k % 50, static_cast<char>('a' + k % 26)) + std::to_string(1000 + k) + ".txt";
    writeHostFile(name);
    made.push_back(name);
  }
  std::sort(made.begin(), made.end());
  for (size_t batch : {3, 4096}) {
    searchBatchNames = batch;
    Names names;
    ShortText name;
    for (bool more = findFirst(text("*.txt"), &name); more; more = findNext(&name))
      if (name.length > 100) names.push_back(str(name));
    EXPECT_EQ(names, made) << "in batches of " << batch;
  }
}

TEST(PosixMask, PlainMasksMatchAsFnmatchDoes) {
  // Masks of '*', '?' and plain bytes are matched without fnmatch; they must
  // give what it gives, the leading dot and bytes above 127 included.
  const char* masks[] = {"*",     "*.txt", "*.TXT", "?.txt", "f*",    "*.*",   "*a*b*", "a*a",  ".*", "?plan",
                         ".plan", "*txt",  "**",    "a?c",   "*.t?t", "\xC3*", "f*0*",  "a**b", ""};
  const char* names[] = {"a.txt", "f00001.txt", "A.TXT",        ".plan", ".txt", "abc",       "aab", "aXbYb",
                         "txt",   "a",          "\xC3\xA9.txt", "a.t",   "ab",   "f.txt.bak", "..",  "a.tet"};
  for (const char* mask : masks) {
    ASSERT_TRUE(plainMask(mask)) << mask;
    for (const char* name : names)
      EXPECT_EQ(maskMatches(mask, name, true), fnmatch(mask, name, FNM_PERIOD) == 0) << mask << " against " << name;
  }
  EXPECT_FALSE(plainMask("[ab].txt"));
  EXPECT_FALSE(plainMask("a\\*"));
  EXPECT_TRUE(maskMatches("[ab].txt", "b.txt", false));
}

TEST_F(PosixSearchInBatches, NamesChangedMeanwhileAreSeenAsTheFolderShowsThem) {
  // Changed after the batch that holds the second name: what sorts before the
  // last name given stays behind, what is gone is not given, new names after
  // it are, and a new folder is not.
  for (size_t batch : {1, 2, 3}) {
    searchBatchNames = batch;
    ShortText name;
    Names names;
    ASSERT_TRUE(findFirst(text("*.t*"), &name));
    names.push_back(str(name));
    ASSERT_TRUE(findNext(&name));
    names.push_back(str(name));
    writeHostFile("00.txt");
    writeHostFile("p.txt");
    makeHostDir("q.txt");
    ASSERT_EQ(unlink("ro.txt"), 0);
    while (findNext(&name)) names.push_back(str(name));
    EXPECT_EQ(names, (Names{"0.txt", "A.txt", "Long File Name.txt", "N3.txt", "b.txt", "n1.txt", "n10.txt", "n2.txt",
                            "n6.txt", "p.txt", "readme.text", "~.txt"}))
        << "in batches of " << batch;
    std::filesystem::remove(root_ + "/00.txt");
    std::filesystem::remove(root_ + "/p.txt");
    std::filesystem::remove(root_ + "/q.txt");
    writeHostFile("ro.txt");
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

// A path as long as Linux takes (PATH_MAX less its NUL) reaches the system
// whole in every call that takes one; a name longer than NAME_MAX fails there,
// in the system's words.
TEST_F(PosixFiles, PathsAsLongAsTheSystemTakesReachItWhole) {
  setFileOpenMode(kStateFileMode);
  for (int depth : {1, 15}) {
    // Folders of 250 bytes each: about 300 and 3800 bytes of path.
    std::string folder = root_ + "/" + std::to_string(depth);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    for (int i = 0; i < depth; ++i) {
      folder += "/" + std::string(250, static_cast<char>('a' + i));
      ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
    }
    SCOPED_TRACE(std::to_string(folder.size()) + "-byte folder");
    FileHandle file;
    ASSERT_EQ(createNewFile(pathText(folder + "/f.txt"), &file), 0);
    uint32_t written = 0;
    EXPECT_EQ(writeFile(file, "deep", 4, &written), 0);
    EXPECT_EQ(closeFile(file), 0);
    EXPECT_EQ(contentOf(pathText(folder + "/f.txt")), "deep");
    EXPECT_EQ(renameFile(pathText(folder + "/f.txt"), pathText(folder + "/h.txt")), 0);
    // No file under a tossers' name is taken: one that stands there is in use.
    EXPECT_EQ(claimFile(pathText(folder + "/h.txt"), pathText(folder + "/g.txt")), EWOULDBLOCK);
    EXPECT_EQ(claimFile(pathText(folder + "/f.txt"), pathText(folder + "/g.txt")), ENOENT);
    ASSERT_EQ(openHeldFile(pathText(folder + "/h.txt"), &file), 0);
    EXPECT_EQ(closeFile(file), 0);
    ShortText name;
    ASSERT_TRUE(findFirst(pathText(folder + "/*.txt"), &name));
    EXPECT_EQ(str(name), "h.txt");
    ASSERT_TRUE(listFirst(pathText(folder + "/"), &name));
    EXPECT_EQ(str(name), "h.txt");
    EXPECT_EQ(str(expandPath(pathText(folder.substr(root_.size() + 1) + "/h.txt"))), folder + "/h.txt");
    EXPECT_EQ(deleteFile(pathText(folder + "/h.txt")), 0);
    EXPECT_EQ(createFile(pathText(folder + "/" + std::string(256, 'n')), &file), ENAMETOOLONG);
  }
  // A relative path that the working folder would make too long stands as given.
  const std::string relative = std::string(200, 'r') + "/" + std::string(3894, 'r');
  EXPECT_EQ(str(expandPath(pathText(relative))), relative);
}

TEST_F(PosixFiles, TheStateFolderIsMadeInTheUsersStateHome) {
  const char* savedXdg = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  std::string xdg = root_ + "/xdg/deeper";
  // The longest that leaves room for the state file's name behind it.
  std::string longXdg = deepFolder(root_, 4095 - 10 - 7);
  struct Case {
    const char* xdg;  ///< nullptr: unset
    std::string folder;
  };
  const Case cases[] = {
      {xdg.c_str(), xdg + "/qlume/"},
      {longXdg.c_str(), longXdg + "/qlume/"},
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
    PathText folder;
    ASSERT_EQ(stateFolder(&folder), 0) << c.folder;
    EXPECT_EQ(str(folder), c.folder);
    struct stat st {};
    ASSERT_EQ(stat(c.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  writeHostFile("blocker");
  setenv("XDG_STATE_HOME", (root_ + "/blocker/state").c_str(), 1);
  PathText folder;
  EXPECT_EQ(stateFolder(&folder), ENOTDIR);
  EXPECT_EQ(str(folder), root_ + "/blocker/state/qlume/");  // named, for the report
  setenv("XDG_STATE_HOME", (longXdg + "x").c_str(), 1);
  EXPECT_EQ(stateFolder(&folder), ENAMETOOLONG);
  if (savedXdg != nullptr)
    setenv("XDG_STATE_HOME", savedXdg, 1);
  else
    unsetenv("XDG_STATE_HOME");
  if (savedHome != nullptr)
    setenv("HOME", savedHome, 1);
  else
    unsetenv("HOME");
}

TEST_F(PosixFiles, AHeldFileIsNeverOpenedThroughALink) {
  // A link planted in the place of the state file: the file it points to is
  // neither held nor written.
  writeHostFile("target.txt", "keep");
  ASSERT_EQ(symlink((root_ + "/target.txt").c_str(), (root_ + "/link").c_str()), 0);
  FileHandle file;
  EXPECT_EQ(openHeldFile(makeText((root_ + "/link").c_str()), &file), ELOOP);
  EXPECT_EQ(fileFault(createNewFile(makeText((root_ + "/link").c_str()), &file)), FileFault::Exists);
}

TEST_F(PosixFiles, AStateFolderMustBeTheUsersAlone) {
  // As ssh checks its folder: writable by the group or others, it is refused.
  const struct {
    mode_t mode;
    int code;
  } cases[] = {{0700, 0}, {0755, 0}, {0500, 0}, {0770, EACCES}, {0702, EACCES}, {0777, EACCES}, {01777, EACCES}};
  std::string folder = root_ + "/state/";
  mkdir(folder.c_str(), 0700);
  for (const auto& c : cases) {
    chmod(folder.c_str(), c.mode);
    EXPECT_EQ(checkPrivateFolder(makeText(folder.c_str())), c.code) << std::oct << c.mode;
  }
  chmod(folder.c_str(), 0700);
  writeHostFile("plain");
  EXPECT_EQ(checkPrivateFolder(makeText((root_ + "/plain/").c_str())), ENOTDIR);
  EXPECT_EQ(checkPrivateFolder(makeText((root_ + "/none/").c_str())), ENOENT);
}

TEST(PosixClock, TheLocalTimeOfAUtcSecondAcrossZonesAndDaylightSavingChanges) {
  // Every UTC second has one local time: none in the hour skipped in spring,
  // and the hour repeated in autumn told apart by its offset.
  const char* saved = std::getenv("TZ");
  struct Case {
    const char* zone;
    int64_t utc;  ///< seconds since 1970
    const char* local;
    int32_t offset;
  };
  const Case cases[] = {
      {"UTC", 946684799, "1999-12-31 23:59:59", 0},
      {"Europe/Berlin", 946684800, "2000-01-01 01:00:00", 60},
      {"Europe/Berlin", 962409600, "2000-07-01 02:00:00", 120},
      // Spring forward in New York, 2021-03-14: 01:59:59 EST, then 03:00:00 EDT.
      {"America/New_York", 1615705199, "2021-03-14 01:59:59", -300},
      {"America/New_York", 1615705200, "2021-03-14 03:00:00", -240},
      // Fall back, 2021-11-07: 01:59:59 EDT, then 01:00:00 EST, an hour later.
      {"America/New_York", 1636264799, "2021-11-07 01:59:59", -240},
      {"America/New_York", 1636264800, "2021-11-07 01:00:00", -300},
      {"America/New_York", 1636268399, "2021-11-07 01:59:59", -300},
      // Berlin, spring 2021-03-28 at 01:00 UTC, autumn 2021-10-31 at 01:00 UTC.
      {"Europe/Berlin", 1616893199, "2021-03-28 01:59:59", 60},
      {"Europe/Berlin", 1616893200, "2021-03-28 03:00:00", 120},
      {"Europe/Berlin", 1635641999, "2021-10-31 02:59:59", 120},
      {"Europe/Berlin", 1635642000, "2021-10-31 02:00:00", 60},
      {"Asia/Kolkata", 962409600, "2000-07-01 05:30:00", 330},
      {"Australia/Lord_Howe", 1617461999, "2021-04-04 01:59:59", 660},  // back by half an hour
      {"Australia/Lord_Howe", 1617462000, "2021-04-04 01:30:00", 630},
      {"Europe/Moscow", 1301180399, "2011-03-27 01:59:59", 180},  // the zone itself moved for good
      {"Europe/Moscow", 1301180400, "2011-03-27 03:00:00", 240},
      {"Pacific/Apia", 1325239199, "2011-12-29 23:59:59", -600},  // a whole day skipped
      {"Pacific/Apia", 1325239200, "2011-12-31 00:00:00", 840},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    LocalTime t = localTimeOf(c.utc + 1000000000);  // another second first: the layer keeps the last answer
    t = localTimeOf(c.utc);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    EXPECT_EQ(std::string(shown), c.local) << c.zone << " " << c.utc;
    EXPECT_EQ(t.utcOffsetMinutes, c.offset) << c.zone << " " << c.utc;
  }
  if (saved != nullptr)
    setenv("TZ", saved, 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
