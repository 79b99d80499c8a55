#include "platform/standin_host/host_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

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

TEST_F(HostFiles, PositionsMoveAsTheHostsWould) {
  // The stand-ins keep each file's position themselves: the same steps on a
  // file of theirs and on a twin the host keeps the position of must read the
  // same bytes, reach the same positions and leave the same contents. Two
  // handles of one file have positions of their own, and a handle's number
  // opened again starts at 0.
  enum Op { Read, Write, SeekSet, SeekCur, SeekEnd, Cut, Reopen };
  struct Step {
    Op op;
    int64_t value;  ///< bytes to read, offset, size
    const char* bytes;
  };
  const Step steps[] = {
      {Write, 0, "hello world"}, {SeekSet, 6, nullptr}, {Read, 3, nullptr},    {SeekCur, -2, nullptr},
      {Write, 0, "ZZ"},          {SeekEnd, 0, nullptr}, {Write, 0, "!"},       {SeekEnd, -3, nullptr},
      {Read, 10, nullptr},       {SeekCur, 4, nullptr}, {Write, 0, "gap"},     {Cut, 5, nullptr},
      {Read, 4, nullptr},        {SeekSet, 0, nullptr}, {Read, 100, nullptr},  {SeekCur, -200, nullptr},
      {Reopen, 0, nullptr},      {Read, 3, nullptr},    {SeekEnd, 2, nullptr}, {Write, 0, "end"},
  };
  writeHostFile("kept.bin", "");
  writeHostFile("host.bin", "");
  int kept = -1;
  ASSERT_EQ(hostOpenExisting("kept.bin", NameStyle::Long, HostAccess::ReadWrite, &kept), HostError::None);
  int other = -1;
  ASSERT_EQ(hostOpenExisting("kept.bin", NameStyle::Long, HostAccess::Read, &other), HostError::None);
  int host = open((root_ + "/host.bin").c_str(), O_RDWR);
  ASSERT_GE(host, 0);
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& step = steps[k];
    SCOPED_TRACE("step " + std::to_string(k));
    uint32_t position = 0;
    switch (step.op) {
      case Read: {
        std::string got(static_cast<size_t>(step.value), '\0');
        std::string want(static_cast<size_t>(step.value), '\0');
        uint32_t count = 0;
        ASSERT_EQ(hostRead(kept, got.data(), static_cast<uint32_t>(step.value), &count), HostError::None);
        got.resize(count);
        ssize_t n = read(host, want.data(), want.size());
        want.resize(n < 0 ? 0 : static_cast<size_t>(n));
        EXPECT_EQ(got, want);
        break;
      }
      case Write: {
        uint32_t written = 0;
        size_t size = std::strlen(step.bytes);
        ASSERT_EQ(hostWrite(kept, step.bytes, static_cast<uint32_t>(size), &written), HostError::None);
        EXPECT_EQ(write(host, step.bytes, size), static_cast<ssize_t>(written));
        break;
      }
      case SeekSet:
      case SeekCur:
      case SeekEnd: {
        int whence = step.op == SeekSet ? SEEK_SET : step.op == SeekCur ? SEEK_CUR : SEEK_END;
        HostError error = hostSeek(kept, step.value, whence, &position);
        off_t moved = lseek(host, static_cast<off_t>(step.value), whence);
        EXPECT_EQ(error == HostError::None, moved >= 0);
        if (moved >= 0) EXPECT_EQ(position, static_cast<uint32_t>(moved));
        break;
      }
      case Cut:
        ASSERT_EQ(hostSetSize(kept, static_cast<uint32_t>(step.value)), HostError::None);
        ASSERT_EQ(ftruncate(host, step.value), 0);
        break;
      case Reopen:
        ASSERT_EQ(hostClose(kept), HostError::None);
        close(host);
        ASSERT_EQ(hostOpenExisting("kept.bin", NameStyle::Long, HostAccess::ReadWrite, &kept), HostError::None);
        host = open((root_ + "/host.bin").c_str(), O_RDWR);
        break;
    }
    EXPECT_EQ(readHostFile("kept.bin"), readHostFile("host.bin"));
  }
  // The other handle has not moved.
  char first[5] = {};
  uint32_t count = 0;
  ASSERT_EQ(hostRead(other, first, 4, &count), HostError::None);
  EXPECT_EQ(std::string(first, count), readHostFile("host.bin").substr(0, 4));
  hostClose(kept);
  hostClose(other);
  close(host);
}

}  // namespace
