#include <windows.h>

#include "platform/platform.h"
#include "platform/shared/c_path.h"

static int openMode = kStateFileMode;

/// Access rights for the low bits of an open mode: 0 read, 1 write, 2 both.
static DWORD accessFor(int mode) {
  switch (mode & 3) {
    case 0:
      return GENERIC_READ;
    case 1:
      return GENERIC_WRITE;
    default:
      return GENERIC_READ | GENERIC_WRITE;
  }
}

/// What other processes may do meanwhile, from the sharing bits of an open mode;
/// the plain modes 0 to 2 share nothing.
static DWORD sharingFor(int mode) {
  switch (mode & 0x70) {
    case 0x20:
      return FILE_SHARE_READ;
    case 0x30:
      return FILE_SHARE_WRITE;
    case 0x40:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:
      return 0;
  }
}

static HANDLE handleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file.value); }

/// The error of the last call, never 0 for a call that reported failure.
static int lastError() {
  DWORD code = GetLastError();
  return code == 0 ? kShortWrite : static_cast<int>(code);
}

/// Opens or creates path and stores the handle; returns a result code.
static int openWith(const ShortText& path, DWORD access, DWORD sharing, DWORD disposition, FileHandle* file) {
  HANDLE h = CreateFileA(toCPath(path).chars, access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lastError();
  file->value = reinterpret_cast<intptr_t>(h);
  return 0;
}

void setFileOpenMode(int mode) { openMode = mode; }

int openExistingFile(const ShortText& path, FileHandle* file) {
  return openWith(path, accessFor(openMode), sharingFor(openMode), OPEN_EXISTING, file);
}

int createFile(const ShortText& path, FileHandle* file) {
  return openWith(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS, file);
}

int openTextFile(const ShortText& path, FileHandle* file) {
  return openWith(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, file);
}

// Standard input is named by "-" on Linux alone.
int openStandardInput(FileHandle*) { return ERROR_INVALID_FUNCTION; }

int readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* got) {
  DWORD n = 0;
  BOOL ok = ReadFile(handleOf(file), buffer, count, &n, nullptr);
  *got = n;
  return ok ? 0 : lastError();
}

int writeFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* written) {
  DWORD n = 0;
  BOOL ok = WriteFile(handleOf(file), bytes, count, &n, nullptr);
  *written = n;
  return ok ? 0 : lastError();
}

/// Moves the file pointer; *position is the new one. Returns a result code.
static int moveTo(FileHandle file, uint32_t distance, DWORD method, uint32_t* position) {
  // A zero high part makes the low part an unsigned 32-bit distance.
  LONG high = 0;
  SetLastError(NO_ERROR);
  DWORD low = SetFilePointer(handleOf(file), static_cast<LONG>(distance), &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return static_cast<int>(GetLastError());
  *position = low;
  return 0;
}

int seekFile(FileHandle file, uint32_t position) {
  uint32_t now = 0;
  return moveTo(file, position, FILE_BEGIN, &now);
}

int writeFileAt(FileHandle file, uint32_t position, const void* bytes, uint32_t count, uint32_t* written) {
  *written = 0;
  int code = seekFile(file, position);
  return code != 0 ? code : writeFile(file, bytes, count, written);
}

int fileSize(FileHandle file, uint32_t* size) { return moveTo(file, 0, FILE_END, size); }

int truncateFile(FileHandle file, uint32_t size) {
  int rc = seekFile(file, size);
  if (rc != 0) return rc;
  return SetEndOfFile(handleOf(file)) ? 0 : lastError();
}

int closeFile(FileHandle file) { return CloseHandle(handleOf(file)) ? 0 : lastError(); }

int deleteFile(const ShortText& path) { return DeleteFileA(toCPath(path).chars) ? 0 : lastError(); }

FileFault fileFault(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FileFault::Missing;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileFault::Exists;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileFault::Held;
    default:
      return FileFault::Other;
  }
}

// Share mode 0: no other process opens the file while this handle is open.
int createNewFile(const ShortText& path, FileHandle* file) {
  return openWith(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW, file);
}

int openHeldFile(const ShortText& path, FileHandle* file) {
  return openWith(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, file);
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when the new name exists.
int renameFile(const ShortText& from, const ShortText& to) {
  return MoveFileA(toCPath(from).chars, toCPath(to).chars) ? 0 : lastError();
}

// The system renames no file that is open.
int renameHeldFile(FileHandle file, const ShortText& from, const ShortText& to) {
  closeFile(file);
  return renameFile(from, to);
}

// The rename of a file another process has open already fails here.
int claimFile(const ShortText& from, const ShortText& to) { return renameFile(from, to); }
