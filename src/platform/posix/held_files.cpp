#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
#include "platform/posix/posix_files.h"
#include "platform/shared/c_path.h"

namespace {

// Holds the open file for this process alone; a result code.
int hold(FileHandle file) {
  while (flock(descriptorOf(file), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return lastErrno();
  }
  return 0;
}

}  // namespace

FileFault fileFault(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return FileFault::Missing;
    case EEXIST:
      return FileFault::Exists;
    case EWOULDBLOCK:
      return FileFault::Held;
    default:
      return FileFault::Other;
  }
}

int createNewFile(const ShortText& path, FileHandle* file) {
  // Made and held under a name of its own, then linked to the asked name: no
  // other opener ever finds the new file unheld.
  CPath to = toCPath(path);
  char scratch[sizeof to.chars + 32];
  std::snprintf(scratch, sizeof scratch, "%s.%ld.new", to.chars, static_cast<long>(getpid()));
  int code = openRegular(makeText(scratch), O_RDWR | O_CREAT | O_EXCL, file);
  if (code != 0) {
    // A name too long for its scratch twin, or a folder that refuses it.
    code = openRegular(path, O_RDWR | O_CREAT | O_EXCL, file);
    if (code != 0) return code;
    code = hold(*file);
    if (code != 0) closeFile(*file);
    return code;
  }
  code = hold(*file);
  if (code == 0 && link(scratch, to.chars) != 0) code = lastErrno();
  if (code == EPERM || code == ENOSYS || code == EOPNOTSUPP) {
    // A file system without hard links: exclusive creation, then the hold.
    unlink(scratch);
    closeFile(*file);
    code = openRegular(path, O_RDWR | O_CREAT | O_EXCL, file);
    if (code != 0) return code;
    code = hold(*file);
    if (code != 0) closeFile(*file);
    return code;
  }
  unlink(scratch);
  if (code != 0) closeFile(*file);
  return code;
}

int openHeldFile(const ShortText& path, FileHandle* file) {
  int code = openRegular(path, O_RDWR, file);
  if (code != 0) return code;
  code = hold(*file);
  if (code != 0) closeFile(*file);
  return code;
}

int renameFile(const ShortText& from, const ShortText& to) {
  CPath a = toCPath(from);
  CPath b = toCPath(to);
  if (renameat2(AT_FDCWD, a.chars, AT_FDCWD, b.chars, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return lastErrno();
  // A file system that knows no replace-free rename: a second name, then the old one goes.
  if (link(a.chars, b.chars) != 0) return lastErrno();
  return unlink(a.chars) == 0 ? 0 : lastErrno();
}
