// DosOpen and the file calls on host files. The host has no share modes: deny
// read and write becomes an exclusive lock that other such openings and DosMove
// respect; the other sharing bits are checked for form only.
#include <cstdio>

#include "platform/os2_standin/doscalls.h"
#include "platform/os2_standin/standin_errors.h"
#include "platform/standin_host/host_files.h"

namespace {

constexpr ULONG kExistsActionMask = 0x000F;
constexpr ULONG kNewActionMask = 0x00F0;
constexpr ULONG kAccessMask = 0x0007;
constexpr ULONG kShareMask = 0x0070;

bool accessOf(ULONG mode, HostAccess* access) {
  switch (mode & kAccessMask) {
    case OPEN_ACCESS_READONLY:
      *access = HostAccess::Read;
      return true;
    case OPEN_ACCESS_WRITEONLY:
      *access = HostAccess::Write;
      return true;
    case OPEN_ACCESS_READWRITE:
      *access = HostAccess::ReadWrite;
      return true;
    default:
      return false;
  }
}

bool validShare(ULONG mode) {
  ULONG share = mode & kShareMask;
  return share >= OPEN_SHARE_DENYREADWRITE && share <= OPEN_SHARE_DENYNONE;
}

/// Opens or replaces an existing file as the flags ask.
APIRET openExisting(const ResolvedPath& path, ULONG flags, HostAccess access, bool held, int* fd, PULONG action) {
  switch (flags & kExistsActionMask) {
    case OPEN_ACTION_OPEN_IF_EXISTS:
      *action = FILE_EXISTED;
      return os2ErrorOf(held ? hostOpenHeld(path, fd) : hostOpenResolved(path, access, fd));
    case OPEN_ACTION_REPLACE_IF_EXISTS:
      *action = FILE_TRUNCATED;
      return os2ErrorOf(hostCreateResolved(path, fd));
    default:
      return ERROR_OPEN_FAILED;
  }
}

}  // namespace

APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG, ULONG fsOpenFlags, ULONG fsOpenMode,
               PVOID) {
  HostAccess access;
  if (!accessOf(fsOpenMode, &access)) return ERROR_INVALID_ACCESS;
  if (!validShare(fsOpenMode)) return ERROR_INVALID_PARAMETER;
  ResolvedPath path;
  HostError found = resolveTargetPath(pszFileName, NameStyle::Long, &path);
  if (found != HostError::None) return os2ErrorOf(found);
  int fd = -1;
  APIRET rc;
  bool held = (fsOpenMode & kShareMask) == OPEN_SHARE_DENYREADWRITE && access == HostAccess::ReadWrite;
  if (path.exists) {
    rc = openExisting(path, fsOpenFlags, access, held, &fd, pulAction);
  } else if ((fsOpenFlags & kNewActionMask) == OPEN_ACTION_CREATE_IF_NEW) {
    *pulAction = FILE_CREATED;
    rc = os2ErrorOf(held ? hostCreateHeld(path, &fd) : hostCreateResolved(path, &fd));
  } else {
    rc = ERROR_OPEN_FAILED;
  }
  if (rc != NO_ERROR) return rc;
  if (*pulAction != FILE_EXISTED && cbFile > 0) hostSetSize(fd, cbFile);
  *phf = static_cast<HFILE>(fd);
  return NO_ERROR;
}

APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
  return os2ErrorOf(hostRead(static_cast<int>(hFile), pBuffer, cbRead, pcbActual));
}

APIRET DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
  HostError error = hostWrite(static_cast<int>(hFile), pBuffer, cbWrite, pcbActual);
  // A full disk takes what fits; only when nothing fitted is it an error.
  if (error == HostError::DiskFull && *pcbActual > 0) return NO_ERROR;
  return os2ErrorOf(error);
}

APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (method > FILE_END) return ERROR_INVALID_PARAMETER;
  return os2ErrorOf(hostSeek(static_cast<int>(hFile), ib, kWhence[method], ibActual));
}

APIRET DosSetFileSize(HFILE hFile, ULONG cbSize) { return os2ErrorOf(hostSetSize(static_cast<int>(hFile), cbSize)); }

APIRET DosClose(HFILE hFile) { return os2ErrorOf(hostClose(static_cast<int>(hFile))); }

APIRET DosDelete(PCSZ pszFile) { return os2ErrorOf(hostDeleteFile(pszFile, NameStyle::Long)); }

APIRET DosMove(PCSZ pszOld, PCSZ pszNew) {
  ResolvedPath from;
  HostError found = resolveTargetPath(pszOld, NameStyle::Long, &from);
  if (found != HostError::None) return os2ErrorOf(found);
  ResolvedPath to;
  found = resolveTargetPath(pszNew, NameStyle::Long, &to, &from);
  if (found != HostError::None) return os2ErrorOf(found);
  HostError error = hostRename(from, to);
  // OS/2 refuses a new name that exists as it refuses any other access.
  return error == HostError::FileExists ? ERROR_ACCESS_DENIED : os2ErrorOf(error);
}
