#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux_host/host_process.h"
#include "platform/platform.h"
#include "platform/posix/posix_files.h"
#include "platform/shared/c_path.h"

static int openMode = kStateFileMode;

int descriptorOf(FileHandle file) { return static_cast<int>(file.value); }

int lastErrno() { return errno != 0 ? errno : kShortWrite; }

int openRegular(const PathText& path, int flags, FileHandle* file) {
  // Without O_NONBLOCK a FIFO would keep the open waiting for a writer; the
  // program reads and writes files only, so anything else is refused. On a
  // regular file the flag changes nothing, so it stays.
  int fd = open(toCPath(path).chars, flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return lastErrno();
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    return code;
  }
  file->value = fd;
  return 0;
}

/// Access for the low bits of an open mode: 0 read, 1 write, 2 both.
static int accessFor(int mode) {
  switch (mode & 3) {
    case 0:
      return O_RDONLY;
    case 1:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}

void setFileOpenMode(int mode) { openMode = mode; }

int openExistingFile(const PathText& path, FileHandle* file) { return openRegular(path, accessFor(openMode), file); }

int createFile(const PathText& path, FileHandle* file) { return openRegular(path, O_RDWR | O_CREAT | O_TRUNC, file); }

int openTextFile(const PathText& path, FileHandle* file) { return openRegular(path, O_RDONLY, file); }

int openStandardInput(FileHandle* file) {
  // A descriptor of its own: closing the text leaves standard input as it is.
  int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return lastErrno();
  file->value = fd;
  return 0;
}

int readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  auto* to = static_cast<char*>(buffer);
  // One read: a regular file gives less than asked only at its end, and a
  // pipe's reader asks again for the rest.
  for (;;) {
    ssize_t n = read(descriptorOf(file), to, count);
    // A pipe that keeps the run waiting lets go when it is asked to stop.
    if (n < 0 && errno == EINTR && caughtStopSignal() != 0) return EINTR;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastErrno();
    *got = static_cast<uint32_t>(n);
    return 0;
  }
}

int writeFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* written) {
  *written = 0;
  const auto* from = static_cast<const char*>(bytes);
  while (*written < count) {
    ssize_t n = write(descriptorOf(file), from + *written, count - *written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastErrno();
    if (n == 0) return kShortWrite;
    *written += static_cast<uint32_t>(n);
  }
  return 0;
}

int writeFileAt(FileHandle file, uint32_t position, const void* bytes, uint32_t count, uint32_t* written) {
  *written = 0;
  const auto* from = static_cast<const char*>(bytes);
  while (*written < count) {
    ssize_t n = pwrite(descriptorOf(file), from + *written, count - *written, static_cast<off_t>(position) + *written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastErrno();
    if (n == 0) return kShortWrite;
    *written += static_cast<uint32_t>(n);
  }
  return 0;
}

int seekFile(FileHandle file, uint32_t position) {
  return lseek(descriptorOf(file), static_cast<off_t>(position), SEEK_SET) < 0 ? lastErrno() : 0;
}

int fileSize(FileHandle file, uint32_t* size) {
  off_t end = lseek(descriptorOf(file), 0, SEEK_END);
  if (end < 0) return lastErrno();
  *size = static_cast<uint32_t>(end);
  return 0;
}

int truncateFile(FileHandle file, uint32_t size) {
  if (ftruncate(descriptorOf(file), static_cast<off_t>(size)) != 0) return lastErrno();
  return seekFile(file, size);
}

int closeFile(FileHandle file) { return close(descriptorOf(file)) == 0 ? 0 : lastErrno(); }

int deleteFile(const PathText& path) { return unlink(toCPath(path).chars) == 0 ? 0 : lastErrno(); }
