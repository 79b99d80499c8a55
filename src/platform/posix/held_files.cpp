#include <fcntl.h>
#include <sys/stat.h>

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

int createNewFile(const PathText& path, FileHandle* file) {
  int fd = -1;
  int code = createHeldPath(toCPath(path).chars, &fd);
  if (code == 0) file->value = fd;
  return code;
}

int openHeldFile(const PathText& path, FileHandle* file) {
  int fd = -1;
  LongCPath name = toCPath(path);
  struct stat st {};
  int code = openOwnFile(name.chars, &fd, &st);
  if (code != 0) return code;
  code = holdOpenedPath(fd, name.chars, &st);
  if (code == 0) file->value = fd;
  return code;
}

int renameFile(const PathText& from, const PathText& to) {
  return renameHeldPath(toCPath(from).chars, toCPath(to).chars);
}

int renameHeldFile(FileHandle file, const PathText& from, const PathText& to) {
  int code = renameNoReplace(toCPath(from).chars, toCPath(to).chars);
  closeFile(file);
  return code;
}

// A tosser lists the folder, then opens each packet by the name it listed and
// deletes that name once done, also when the opening failed: a packet taken
// away from its name and named so again meanwhile is deleted unread. Nothing
// shows that a tosser has listed a name, so no file under a tossers' name is
// ever taken; one that stands there is in use.
int claimFile(const PathText& from, const PathText&) {
  struct stat st {};
  return lstat(toCPath(from).chars, &st) == 0 ? EWOULDBLOCK : errno;
}
