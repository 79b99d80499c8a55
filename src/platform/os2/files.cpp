#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"
#include "platform/shared/c_path.h"

static int openMode = kStateFileMode;

static HFILE handleOf(FileHandle file) { return static_cast<HFILE>(file.value); }

/// DosOpen's access and sharing for an open mode: its low bits are the access
/// (0 read, 1 write, 2 both); without sharing bits the file is shared for both.
static ULONG openModeFlags(int mode) {
  ULONG access = static_cast<ULONG>(mode & 3);
  if (access > OPEN_ACCESS_READWRITE) access = OPEN_ACCESS_READWRITE;
  ULONG share = static_cast<ULONG>(mode & 0x70);
  if (share == 0) share = OPEN_SHARE_DENYNONE;
  return access | share | OPEN_FLAGS_FAIL_ON_ERROR;
}

/// Opens path with the given DosOpen flags and stores the handle; a result code.
static int openWith(const ShortText& path, ULONG openFlags, ULONG modeFlags, FileHandle* file) {
  HFILE handle = 0;
  ULONG action = 0;
  APIRET rc = DosOpen(toCPath(path).chars, &handle, &action, 0, FILE_NORMAL, openFlags, modeFlags, nullptr);
  if (rc != NO_ERROR) return static_cast<int>(rc);
  file->value = static_cast<intptr_t>(handle);
  return 0;
}

void setFileOpenMode(int mode) { openMode = mode; }

int openExistingFile(const ShortText& path, FileHandle* file) {
  return openWith(path, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW, openModeFlags(openMode), file);
}

int createFile(const ShortText& path, FileHandle* file) {
  return openWith(path, OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                  OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE | OPEN_FLAGS_FAIL_ON_ERROR, file);
}

int openTextFile(const ShortText& path, FileHandle* file) {
  return openWith(path, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                  OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_FAIL_ON_ERROR, file);
}

// Standard input is named by "-" on Linux alone.
int openStandardInput(FileHandle*) { return ERROR_INVALID_FUNCTION; }

int readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* got) {
  ULONG actual = 0;
  APIRET rc = DosRead(handleOf(file), buffer, count, &actual);
  *got = actual;
  return static_cast<int>(rc);
}

int writeFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* written) {
  ULONG actual = 0;
  APIRET rc = DosWrite(handleOf(file), bytes, count, &actual);
  *written = actual;
  return static_cast<int>(rc);
}

int seekFile(FileHandle file, uint32_t position) {
  ULONG actual = 0;
  return static_cast<int>(DosSetFilePtr(handleOf(file), static_cast<LONG>(position), FILE_BEGIN, &actual));
}

int writeFileAt(FileHandle file, uint32_t position, const void* bytes, uint32_t count, uint32_t* written) {
  *written = 0;
  int code = seekFile(file, position);
  return code != 0 ? code : writeFile(file, bytes, count, written);
}

int fileSize(FileHandle file, uint32_t* size) {
  ULONG end = 0;
  APIRET rc = DosSetFilePtr(handleOf(file), 0, FILE_END, &end);
  *size = end;
  return static_cast<int>(rc);
}

int truncateFile(FileHandle file, uint32_t size) {
  APIRET rc = DosSetFileSize(handleOf(file), size);
  if (rc != NO_ERROR) return static_cast<int>(rc);
  return seekFile(file, size);
}

int closeFile(FileHandle file) { return static_cast<int>(DosClose(handleOf(file))); }

int deleteFile(const ShortText& path) { return static_cast<int>(DosDelete(toCPath(path).chars)); }

FileFault fileFault(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FileFault::Missing;
    case ERROR_FILE_EXISTS:
      return FileFault::Exists;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileFault::Held;
    default:
      return FileFault::Other;
  }
}

// DosOpen tells both a name that exists where it may not and a missing one by
// ERROR_OPEN_FAILED; each call knows which it was.
static int openFailedAs(int code, APIRET meaning) {
  return code == static_cast<int>(ERROR_OPEN_FAILED) ? static_cast<int>(meaning) : code;
}

int createNewFile(const ShortText& path, FileHandle* file) {
  int code = openWith(path, OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_FAIL_ON_ERROR, file);
  return openFailedAs(code, ERROR_FILE_EXISTS);
}

int openHeldFile(const ShortText& path, FileHandle* file) {
  int code = openWith(path, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_FAIL_ON_ERROR, file);
  return openFailedAs(code, ERROR_FILE_NOT_FOUND);
}

int renameFile(const ShortText& from, const ShortText& to) {
  APIRET rc = DosMove(toCPath(from).chars, toCPath(to).chars);
  if (rc != ERROR_ACCESS_DENIED) return static_cast<int>(rc);
  // DosMove refuses a new name that exists with ERROR_ACCESS_DENIED: a look
  // at that name tells it from a refusal of the file itself.
  FileHandle probe;
  int code = openWith(to, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_FAIL_ON_ERROR, &probe);
  if (code == 0) DosClose(handleOf(probe));
  bool exists = code == 0 || code == static_cast<int>(ERROR_SHARING_VIOLATION);
  return static_cast<int>(exists ? ERROR_FILE_EXISTS : rc);
}

// The system renames no file that is open.
int renameHeldFile(FileHandle file, const ShortText& from, const ShortText& to) {
  closeFile(file);
  return renameFile(from, to);
}

// The rename of a file another process has open already fails here.
int claimFile(const ShortText& from, const ShortText& to) { return renameFile(from, to); }
