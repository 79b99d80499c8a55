// INT 21h file functions 3Ch to 42h, 56h and 6Ch on host files. Handles are the host's file
// descriptors; names are DOS names (see the host name rules).
#include <unistd.h>

#include <cstdio>

#include "platform/dos_standin/int21_groups.h"
#include "platform/standin_host/host_files.h"

namespace {

const char* nameIn(const Registers& r) { return static_cast<const char*>(r.dsDx); }

/// Sets AX to the new handle.
void returnHandle(Registers& r, HostError error, int fd) {
  if (finishCall(r, error)) r.ax = static_cast<uint16_t>(fd);
}

void createHandle(Registers& r) {
  int fd = -1;
  HostError error = hostCreateFile(nameIn(r), NameStyle::Short83, &fd);
  returnHandle(r, error, fd);
}

void openHandle(Registers& r) {
  static constexpr HostAccess kAccess[] = {HostAccess::Read, HostAccess::Write, HostAccess::ReadWrite};
  // Bits 0-2 are the access; the sharing bits mean nothing to the host.
  uint8_t access = lowByte(r.ax) & 7;
  if (access > 2) return failCall(r, kDosInvalidAccess);
  int fd = -1;
  HostError error = hostOpenExisting(nameIn(r), NameStyle::Short83, kAccess[access], &fd);
  returnHandle(r, error, fd);
}

void closeHandle(Registers& r) { finishCall(r, hostClose(r.bx)); }

void readFromHandle(Registers& r) {
  uint32_t got = 0;
  if (finishCall(r, hostRead(r.bx, r.dsDx, r.cx, &got))) r.ax = static_cast<uint16_t>(got);
}

/// Writes CX bytes; a full disk is no error, AX < CX tells it. CX = 0 cuts or
/// extends the file to the current position.
void writeToHandle(Registers& r) {
  if (r.cx == 0) {
    uint32_t here = 0;
    HostError error = hostSeek(r.bx, 0, SEEK_CUR, &here);
    if (error == HostError::None) error = hostSetSize(r.bx, here);
    if (finishCall(r, error)) r.ax = 0;
    return;
  }
  uint32_t written = 0;
  HostError error = hostWrite(r.bx, r.dsDx, r.cx, &written);
  if (error == HostError::DiskFull) error = HostError::None;
  if (finishCall(r, error)) r.ax = static_cast<uint16_t>(written);
}

void deleteEntry(Registers& r) { finishCall(r, hostDeleteFile(nameIn(r), NameStyle::Short83)); }

/// DS:DX names a file, ES:DI its new name, which must not exist (else error 5,
/// as DOS answers). A file that another process holds is not renamed.
void renameEntry(Registers& r) {
  ResolvedPath from;
  ResolvedPath to;
  HostError error = resolveTargetPath(nameIn(r), NameStyle::Short83, &from);
  if (error == HostError::None)
    error = resolveTargetPath(static_cast<const char*>(r.esDi), NameStyle::Short83, &to, &from);
  if (error == HostError::None) error = hostRename(from, to);
  if (error == HostError::FileExists) return failCall(r, kDosAccessDenied);
  finishCall(r, error);
}

constexpr uint16_t kShareMask = 0x70;
constexpr uint16_t kDenyReadWrite = 0x10;
constexpr uint16_t kOpenIfExists = 0x01;
constexpr uint16_t kCreateIfNew = 0x10;

/// Extended open or create (AX = 6C00h): DS:SI the name, BL the access and
/// sharing, DX what to do when the file exists (low nibble: 0 fail, 1 open) or
/// not (high nibble: 0 fail, 1 create). Deny read/write sharing holds the file
/// (a lock the stand-ins respect); other sharing modes mean nothing to the host.
/// AX is the handle, CX what was done (1 opened, 2 created).
void extendedOpen(Registers& r) {
  static constexpr HostAccess kAccess[] = {HostAccess::Read, HostAccess::Write, HostAccess::ReadWrite};
  uint8_t access = lowByte(r.bx) & 7;
  if (access > 2 || lowByte(r.ax) != 0) return failCall(r, kDosInvalidFunction);
  bool held = (r.bx & kShareMask) == kDenyReadWrite && access == 2;
  ResolvedPath path;
  HostError error = resolveTargetPath(static_cast<const char*>(r.dsSi), NameStyle::Short83, &path);
  if (error != HostError::None) return returnHandle(r, error, -1);
  int fd = -1;
  if (path.exists) {
    if ((r.dx & 0x0F) != kOpenIfExists) return failCall(r, kDosFileExists);
    error = held ? hostOpenHeld(path, &fd) : hostOpenResolved(path, kAccess[access], &fd);
    r.cx = 1;
  } else {
    if ((r.dx & 0xF0) != kCreateIfNew) return failCall(r, kDosFileNotFound);
    error = held ? hostCreateHeld(path, &fd) : hostCreateResolved(path, &fd);
    r.cx = 2;
  }
  returnHandle(r, error, fd);
}

/// Moves to CX:DX (signed) from the start, the position or the end (AL); DX:AX is the new position.
void movePointer(Registers& r) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  uint8_t method = lowByte(r.ax);
  if (method > 2) return failCall(r, kDosInvalidFunction);
  auto offset = static_cast<int32_t>(static_cast<uint32_t>(r.cx) << 16 | r.dx);
  uint32_t position = 0;
  if (!finishCall(r, hostSeek(r.bx, offset, kWhence[method], &position))) return;
  r.dx = static_cast<uint16_t>(position >> 16);
  r.ax = static_cast<uint16_t>(position & 0xFFFF);
}

}  // namespace

bool fileFunction(Registers& r) {
  switch (highByte(r.ax)) {
    case 0x3C:
      createHandle(r);
      return true;
    case 0x3D:
      openHandle(r);
      return true;
    case 0x3E:
      closeHandle(r);
      return true;
    case 0x3F:
      readFromHandle(r);
      return true;
    case 0x40:
      writeToHandle(r);
      return true;
    case 0x41:
      deleteEntry(r);
      return true;
    case 0x42:
      movePointer(r);
      return true;
    case 0x56:
      renameEntry(r);
      return true;
    case 0x6C:
      extendedOpen(r);
      return true;
    default:
      return false;
  }
}
