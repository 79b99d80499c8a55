#include <fcntl.h>

#include <cerrno>

#include "platform/linux_host/held_paths.h"
#include "platform/platform.h"
#include "platform/posix/posix_files.h"
#include "platform/shared/c_path.h"

FileFault fileFault(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return FileFault::Missing;
    case EEXIST:
      return FileFault::Exists;
    case EWOULDBLOCK:
      return FileFault::Held;
    case ELOOP:
    case EINVAL:
      return FileFault::NotAFile;
    default:
      return FileFault::Other;
  }
}

int createNewFile(const ShortText& path, FileHandle* file) {
  int fd = -1;
  int code = createHeldPath(toCPath(path).chars, &fd);
  if (code == 0) file->value = fd;
  return code;
}

int openHeldFile(const ShortText& path, FileHandle* file) {
  int fd = -1;
  int code = openOwnFile(toCPath(path).chars, &fd);
  if (code != 0) return code;
  code = holdOpenedPath(fd, toCPath(path).chars);
  if (code == 0) file->value = fd;
  return code;
}

int renameFile(const ShortText& from, const ShortText& to) {
  return renameHeldPath(toCPath(from).chars, toCPath(to).chars);
}

int claimFile(const ShortText& from, const ShortText& to) {
  return renameHeldPath(toCPath(from).chars, toCPath(to).chars, ReadCheck::Refuse);
}
