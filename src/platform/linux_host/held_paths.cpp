#include "platform/linux_host/held_paths.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int holdDescriptor(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// True when path names the file held describes.
static bool namesFile(const struct stat& held, const char* path) {
  struct stat named {};
  return stat(path, &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool stillNamed(int fd, const char* path) {
  struct stat held {};
  return fstat(fd, &held) == 0 && namesFile(held, path);
}

int holdOpenedPath(int fd, const char* path, const struct stat* opened) {
  int code = holdDescriptor(fd);
  // What the opening saw of the file is what the descriptor stands for still.
  if (code == 0 && !(opened != nullptr ? namesFile(*opened, path) : stillNamed(fd, path))) code = ENOENT;
  if (code != 0) close(fd);
  return code;
}

int createHeldPath(const char* path, int* fd) {
  // Between the creation and the lock another process may take the new, empty
  // file (one that puts a stopped run's leftovers back removes an empty one):
  // the creation is then made again.
  constexpr int kTries = 100;
  for (int tries = 0; tries < kTries; ++tries) {
    int opened = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (opened < 0) return errno;
    // Removing it is all another run does to a new, empty file: a link count
    // above 0 shows that it still has its name.
    struct stat st {};
    if (holdDescriptor(opened) == 0 && fstat(opened, &st) == 0 && st.st_nlink > 0) {
      *fd = opened;
      return 0;
    }
    close(opened);
    usleep(1000);
  }
  return EWOULDBLOCK;
}

// Opens path with flags, never through a symbolic link, without touching its
// access time where the system lets the owner ask for that; keeps a regular
// file only.
static int openRegularNoFollow(const char* path, int flags, int* fd, struct stat* st) {
  int opened = open(path, flags | O_NOFOLLOW | O_NOATIME | O_CLOEXEC | O_NONBLOCK);
  if (opened < 0 && errno == EPERM) opened = open(path, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (opened < 0) return errno;
  if (fstat(opened, st) != 0 || !S_ISREG(st->st_mode)) {
    close(opened);
    return S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
  }
  *fd = opened;
  return 0;
}

int openOwnFile(const char* path, int* fd, struct stat* opened) {
  struct stat st {};
  return openRegularNoFollow(path, O_RDWR, fd, opened != nullptr ? opened : &st);
}

int renameNoReplace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  int code = errno;
  // A file system without the flag: a link fails when the name exists.
  if (code == EINVAL || code == ENOSYS || code == EOPNOTSUPP) {
    code = link(from, to) == 0 ? 0 : errno;
    if (code == 0) unlink(from);
  }
  return code;
}

int renameHeldPath(const char* from, const char* to) {
  int fd = -1;
  struct stat st {};
  int code = openRegularNoFollow(from, O_RDONLY, &fd, &st);
  if (code != 0) return code;
  code = holdOpenedPath(fd, from, &st);
  if (code != 0) return code;
  code = renameNoReplace(from, to);
  close(fd);
  return code;
}
