#include "platform/standin_host/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/linux_host/held_paths.h"

namespace {

/// True when the host directory may take new entries; root could write
/// anywhere, so the permission bits decide.
bool directoryWritable(const std::string& dir, uint32_t looked = 0) {
  struct stat st {};
  if (looked != 0) {
    st.st_mode = looked;
  } else if (stat(dir.c_str(), &st) != 0) {
    return false;
  }
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

/// The folder of path may take new entries; the resolution's look at it serves.
bool folderWritable(const ResolvedPath& path) { return directoryWritable(path.hostDir, path.folderLook.st_mode); }

int openFlags(HostAccess access) {
  switch (access) {
    case HostAccess::Read:
      return O_RDONLY;
    case HostAccess::Write:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}

// The position of each file the stand-ins open or create, by handle, kept here
// rather than by the host: those are regular files, so a move is a sum and a
// read or write at the position is one positioned call. -1 where the host keeps
// the position (standard input and output, which may be pipes or devices).
std::vector<int64_t> positions;

/// A file the stand-ins opened starts at 0, whatever its handle was before.
void keepPosition(int fd) {
  if (fd < 0) return;
  if (positions.size() <= static_cast<size_t>(fd)) positions.resize(static_cast<size_t>(fd) + 1, -1);
  positions[static_cast<size_t>(fd)] = 0;
}

int64_t* keptPosition(int fd) {
  if (fd < 0 || static_cast<size_t>(fd) >= positions.size() || positions[static_cast<size_t>(fd)] < 0) return nullptr;
  return &positions[static_cast<size_t>(fd)];
}

/// The error of an opening, with the opened file's position kept.
HostError keptIfOpened(HostError error, int fd) {
  if (error == HostError::None) keepPosition(fd);
  return error;
}

bool hasCapitals(const std::string& text) {
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

/// The host name a file renamed from oldHost to newName gets. Where only the
/// extension changes (a packet put out of the tossers' reach and back), the
/// rest keeps the host's spelling and the extension keeps to small letters
/// where the old one had no capitals, so a file renamed and back has its host
/// name again.
std::string renamedHostName(const std::string& oldHost, const std::string& newName) {
  size_t oldDot = oldHost.rfind('.');
  size_t newDot = newName.rfind('.');
  if (oldDot == std::string::npos || newDot == std::string::npos) return newName;
  std::string oldBase = oldHost.substr(0, oldDot);
  if (!sameNameFolded(oldBase, newName.substr(0, newDot))) return newName;
  std::string extension = newName.substr(newDot);
  if (!hasCapitals(oldHost.substr(oldDot))) {
    for (char& c : extension) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  return oldBase + extension;
}

}  // namespace

HostError hostErrorOf(int error, int fd) {
  switch (error) {
    case 0:
      return HostError::None;
    case ENOENT:
      return HostError::FileNotFound;
    case ENOTDIR:
      return HostError::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return HostError::AccessDenied;
    case EMFILE:
    case ENFILE:
      return HostError::TooManyOpen;
    case ENOSPC:
    case EFBIG:
      return HostError::DiskFull;
    case EPIPE:
      return HostError::BrokenPipe;
    case EBADF:
      // A valid handle used against its access mode, as a write to a file opened for reading.
      return fd >= 0 && fcntl(fd, F_GETFL) != -1 ? HostError::AccessDenied : HostError::InvalidHandle;
    default:
      return HostError::Failure;
  }
}

HostError hostOpenExisting(const std::string& targetPath, NameStyle style, HostAccess access, int* fd) {
  ResolvedPath path;
  HostError error = resolveTargetPath(targetPath, style, &path);
  if (error != HostError::None) return error;
  return hostOpenResolved(path, access, fd);
}

HostError hostOpenResolved(const ResolvedPath& path, HostAccess access, int* fd) {
  if (!path.exists) return HostError::FileNotFound;
  if ((path.entry.attributes & kAttrDirectory) != 0) return HostError::AccessDenied;
  if (access != HostAccess::Read && (path.entry.attributes & kAttrReadOnly) != 0) return HostError::AccessDenied;
  // Without O_NONBLOCK a FIFO would keep the open waiting for a writer. The
  // target systems know only files, so anything else is refused.
  int opened = open(path.hostPath.c_str(), openFlags(access) | O_CLOEXEC | O_NONBLOCK);
  if (opened < 0) return hostErrorOf(errno, -1);
  struct stat st {};
  if (fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(opened);
    return HostError::AccessDenied;
  }
  *fd = opened;
  keepPosition(opened);
  return HostError::None;
}

HostError hostCreateFile(const std::string& targetPath, NameStyle style, int* fd) {
  ResolvedPath path;
  HostError error = resolveTargetPath(targetPath, style, &path);
  if (error != HostError::None) return error;
  return hostCreateResolved(path, fd);
}

HostError hostCreateResolved(const ResolvedPath& path, int* fd) {
  if (path.lastName.empty()) return HostError::AccessDenied;
  if (path.exists && (path.entry.attributes & (kAttrDirectory | kAttrReadOnly)) != 0) return HostError::AccessDenied;
  if (!path.exists && !folderWritable(path)) return HostError::AccessDenied;
  int made = open(path.hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (made < 0) return hostErrorOf(errno, -1);
  *fd = made;
  keepPosition(made);
  return HostError::None;
}

// What a held opening, creation or renaming on the host answered, as a host error.
static HostError heldError(int code) {
  switch (code) {
    case 0:
      return HostError::None;
    case EWOULDBLOCK:
      return HostError::SharingViolation;
    case EEXIST:
      return HostError::FileExists;
    case ENOENT:
      return HostError::FileNotFound;
    default:
      return hostErrorOf(code, -1);
  }
}

HostError hostOpenHeld(const ResolvedPath& path, int* fd) {
  if (!path.exists) return HostError::FileNotFound;
  if ((path.entry.attributes & (kAttrDirectory | kAttrReadOnly)) != 0) return HostError::AccessDenied;
  // A held file is one to change or to rename: never one a symbolic link
  // points at, wherever that is.
  int opened = -1;
  struct stat st {};
  int code = openOwnFile(path.hostPath.c_str(), &opened, &st);
  if (code != 0) return code == ELOOP || code == EINVAL ? HostError::AccessDenied : hostErrorOf(code, -1);
  code = holdOpenedPath(opened, path.hostPath.c_str(), &st);
  if (code == 0) *fd = opened;
  return keptIfOpened(heldError(code), opened);
}

HostError hostCreateHeld(const ResolvedPath& path, int* fd) {
  if (path.lastName.empty()) return HostError::AccessDenied;
  if (path.exists)
    return (path.entry.attributes & kAttrDirectory) != 0 ? HostError::AccessDenied : HostError::FileExists;
  if (!folderWritable(path)) return HostError::AccessDenied;
  HostError error = heldError(createHeldPath(path.hostPath.c_str(), fd));
  return keptIfOpened(error, *fd);
}

HostError hostRename(const ResolvedPath& from, const ResolvedPath& to) {
  if (!from.exists || from.lastName.empty()) return HostError::FileNotFound;
  if ((from.entry.attributes & kAttrDirectory) != 0 || to.lastName.empty()) return HostError::AccessDenied;
  if (to.exists) return HostError::FileExists;
  // A renaming within one folder looks at it once.
  uint32_t fromLooked = from.folderLook.st_mode != 0 ? from.folderLook.st_mode
                        : from.hostDir == to.hostDir ? to.folderLook.st_mode
                                                     : 0;
  if (!directoryWritable(from.hostDir, fromLooked) || !folderWritable(to)) return HostError::AccessDenied;
  std::string newName = to.hostPath.substr(to.hostDir == "/" ? 1 : to.hostDir.size() + 1);
  std::string target = joinHostPath(to.hostDir, renamedHostName(from.entry.hostName, newName));
  return heldError(renameHeldPath(from.hostPath.c_str(), target.c_str()));
}

HostError hostDeleteFile(const std::string& targetPath, NameStyle style) {
  ResolvedPath path;
  HostError error = resolveTargetPath(targetPath, style, &path);
  if (error != HostError::None) return error;
  if (!path.exists) return HostError::FileNotFound;
  if ((path.entry.attributes & (kAttrDirectory | kAttrReadOnly)) != 0) return HostError::AccessDenied;
  if (!directoryWritable(path.hostDir)) return HostError::AccessDenied;
  if (unlink(path.hostPath.c_str()) != 0) return hostErrorOf(errno, -1);
  return HostError::None;
}

HostError hostRead(int fd, void* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  auto* to = static_cast<char*>(buffer);
  int64_t* at = keptPosition(fd);
  // The stand-ins open regular files only, and a regular file gives less than
  // asked only at its end, unless the request is above what one call moves.
  constexpr uint32_t kLargestRead = 0x7FFFF000;
  while (*got < count) {
    uint32_t want = count - *got;
    ssize_t n = at != nullptr ? pread(fd, to + *got, want, *at) : read(fd, to + *got, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return hostErrorOf(errno, fd);
    *got += static_cast<uint32_t>(n);
    if (at != nullptr) *at += n;
    if (static_cast<uint32_t>(n) < want && want <= kLargestRead) break;
  }
  return HostError::None;
}

HostError hostWrite(int fd, const void* bytes, uint32_t count, uint32_t* written) {
  *written = 0;
  const auto* from = static_cast<const char*>(bytes);
  int64_t* at = keptPosition(fd);
  while (*written < count) {
    ssize_t n = at != nullptr ? pwrite(fd, from + *written, count - *written, *at)
                              : write(fd, from + *written, count - *written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return hostErrorOf(errno, fd);
    *written += static_cast<uint32_t>(n);
    if (at != nullptr) *at += n;
  }
  return HostError::None;
}

HostError hostSeek(int fd, int64_t offset, int whence, uint32_t* position) {
  int64_t* at = keptPosition(fd);
  if (at == nullptr) {
    off_t moved = lseek(fd, static_cast<off_t>(offset), whence);
    if (moved < 0) return hostErrorOf(errno, fd);
    *position = static_cast<uint32_t>(moved);
    return HostError::None;
  }
  int64_t from = whence == SEEK_CUR ? *at : 0;
  if (whence == SEEK_END) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return hostErrorOf(errno, fd);
    from = st.st_size;
  }
  // As lseek: no position before the start.
  if (from + offset < 0) return hostErrorOf(EINVAL, fd);
  *at = from + offset;
  *position = static_cast<uint32_t>(*at);
  return HostError::None;
}

HostError hostSetSize(int fd, uint32_t size) {
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return hostErrorOf(errno, fd);
  return HostError::None;
}

HostError hostClose(int fd) {
  if (int64_t* at = keptPosition(fd)) *at = -1;
  if (close(fd) != 0) return hostErrorOf(errno, fd);
  return HostError::None;
}
