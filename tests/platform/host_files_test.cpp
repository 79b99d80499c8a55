#include "platform/standin_host/host_files.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/standin_host/host_search.h"
#include "platform/standin_host/host_system.h"
#include "temp_dir.h"

namespace {

class HostFiles : public TempDirTest {};

TEST_F(HostFiles, ReadOnlyFilesOpenForReadingOnly) {
  // The tests run as root, who may write anything: the permission bits must decide.
  writeHostFile("ro.txt", "keep", 0444);
  int fd = -1;
  EXPECT_EQ(hostOpenExisting("ro.txt", NameStyle::Long, HostAccess::ReadWrite, &fd), HostError::AccessDenied);
  EXPECT_EQ(hostOpenExisting("ro.txt", NameStyle::Long, HostAccess::Write, &fd), HostError::AccessDenied);
  EXPECT_EQ(hostCreateFile("RO.TXT", NameStyle::Long, &fd), HostError::AccessDenied);
  EXPECT_EQ(hostDeleteFile("ro.txt", NameStyle::Short83), HostError::AccessDenied);
  ASSERT_EQ(hostOpenExisting("RO.TXT", NameStyle::Short83, HostAccess::Read, &fd), HostError::None);
  hostClose(fd);
  EXPECT_EQ(readHostFile("ro.txt"), "keep");
}

TEST_F(HostFiles, DirectoriesAreNoFiles) {
  makeHostDir("sub");
  int fd = -1;
  EXPECT_EQ(hostOpenExisting("sub", NameStyle::Long, HostAccess::Read, &fd), HostError::AccessDenied);
  EXPECT_EQ(hostCreateFile("sub", NameStyle::Long, &fd), HostError::AccessDenied);
  EXPECT_EQ(hostDeleteFile("sub", NameStyle::Long), HostError::AccessDenied);
}

TEST_F(HostFiles, MissingFileAndMissingDirectoryDiffer) {
  int fd = -1;
  EXPECT_EQ(hostOpenExisting("none.txt", NameStyle::Long, HostAccess::Read, &fd), HostError::FileNotFound);
  EXPECT_EQ(hostOpenExisting("nodir\\none.txt", NameStyle::Long, HostAccess::Read, &fd), HostError::PathNotFound);
  EXPECT_EQ(hostCreateFile("nodir\\new.txt", NameStyle::Short83, &fd), HostError::PathNotFound);
  EXPECT_EQ(hostDeleteFile("none.txt", NameStyle::Long), HostError::FileNotFound);
}

TEST_F(HostFiles, ReadOnlyDirectoryTakesNoNewFiles) {
  makeHostDir("locked");
  writeHostFile("locked/old.txt", "old");
  chmod((root_ + "/locked").c_str(), 0555);
  int fd = -1;
  EXPECT_EQ(hostCreateFile("locked\\new.txt", NameStyle::Long, &fd), HostError::AccessDenied);
  EXPECT_EQ(hostDeleteFile("locked\\old.txt", NameStyle::Long), HostError::AccessDenied);
  // An existing file there can still be emptied, as on a host that allows it.
  ASSERT_EQ(hostCreateFile("locked\\OLD.TXT", NameStyle::Long, &fd), HostError::None);
  hostClose(fd);
  EXPECT_EQ(readHostFile("locked/old.txt"), "");
}

TEST_F(HostFiles, WriteOnAReadHandleIsDenied) {
  writeHostFile("a.txt", "abc");
  int fd = -1;
  ASSERT_EQ(hostOpenExisting("a.txt", NameStyle::Long, HostAccess::Read, &fd), HostError::None);
  uint32_t written = 99;
  EXPECT_EQ(hostWrite(fd, "x", 1, &written), HostError::AccessDenied);
  EXPECT_EQ(written, 0u);
  hostClose(fd);
  EXPECT_EQ(hostClose(fd), HostError::InvalidHandle);
}

TEST_F(HostFiles, OnlyPlainFilesOpen) {
  int fd = -1;
  EXPECT_EQ(hostOpenExisting("C:\\dev\\null", NameStyle::Long, HostAccess::Read, &fd), HostError::AccessDenied);
}

TEST_F(HostFiles, FullDiskShortensAWrite) {
  int result = runWithFileSizeLimit(10, [] {
    int fd = -1;
    if (hostCreateFile("big.dat", NameStyle::Long, &fd) != HostError::None) return 200;
    uint32_t written = 0;
    if (hostWrite(fd, "0123456789abcdefghij", 20, &written) != HostError::DiskFull) return 201;
    // Nothing more fits: an error, with nothing stored.
    uint32_t more = 99;
    if (hostWrite(fd, "k", 1, &more) != HostError::DiskFull || more != 0) return 202;
    return static_cast<int>(written);
  });
  EXPECT_EQ(result, 10);
  EXPECT_EQ(readHostFile("big.dat"), "0123456789");
}

TEST_F(HostFiles, AWriteToAClosedPipeFailsInsteadOfEndingTheProcess) {
  // In a child of its own: SIGPIPE is ignored for the rest of a process.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    hostIgnoreBrokenPipe();
    int ends[2];
    if (pipe(ends) != 0) _exit(200);
    close(ends[0]);
    uint32_t written = 99;
    HostError error = hostWrite(ends[1], "lost", 4, &written);
    _exit(error == HostError::BrokenPipe && written == 0 ? 0 : 201);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(HostFiles, AFoundFileOpensAsTheHostHasItThen) {
  // The look a search took at the entry it hands out serves the open of that
  // name that follows, once; what has become of the file by then decides.
  struct Case {
    const char* label;
    std::function<void(const std::string&)> change;
    HostError opened;
  };
  const Case cases[] = {
      {"unchanged", [](const std::string&) {}, HostError::None},
      {"removed", [](const std::string& path) { std::filesystem::remove(path); }, HostError::FileNotFound},
      {"made a folder",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       },
       HostError::AccessDenied},
  };
  for (NameStyle style : {NameStyle::Long, NameStyle::Short83}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (style == NameStyle::Long ? " (OS/2)" : " (DOS)"));
      std::filesystem::remove_all(root_ + "/in");
      makeHostDir("in");
      writeHostFile("in/found.txt", "found");
      HostSearch search;
      ASSERT_EQ(startHostSearch("in\\*.txt", style, 0, kAttrHidden | kAttrDirectory, &search), HostError::None);
      HostEntry e;
      ASSERT_TRUE(nextHostMatch(&search, &e));
      c.change(root_ + "/in/found.txt");
      int fd = -1;
      EXPECT_EQ(hostOpenExisting("in\\" + e.shownName, style, HostAccess::Read, &fd), c.opened);
      if (c.opened != HostError::None) continue;
      hostClose(fd);
      std::filesystem::remove(root_ + "/in/found.txt");
      EXPECT_EQ(hostOpenExisting("in\\" + e.shownName, style, HostAccess::Read, &fd), HostError::FileNotFound);
    }
  }
}

}  // namespace
