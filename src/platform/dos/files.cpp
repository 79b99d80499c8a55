#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"
#include "platform/shared/c_path.h"

// DOS moves at most 64 KB per call; larger transfers go in pieces of this size.
static constexpr uint32_t kLargestTransfer = 0xFFF0;

static int openMode = kStateFileMode;

static uint16_t handleOf(FileHandle file) { return static_cast<uint16_t>(file.value); }

/// Calls INT 21h with function ah and DS:DX at path; a result code, AX in *ax.
static int callWithName(uint16_t ax, uint16_t cx, const ShortText& path, uint16_t* result) {
  CPath name = toCPath(path);
  Registers r;
  r.ax = ax;
  r.cx = cx;
  r.dsDx = name.chars;
  int21(r);
  if (r.carry) return r.ax;
  *result = r.ax;
  return 0;
}

/// Opens with access mode al (3Dh) and stores the handle.
static int openWith(uint8_t al, const ShortText& path, FileHandle* file) {
  uint16_t handle = 0;
  int code = callWithName(makeWord(0x3D, al), 0, path, &handle);
  if (code == 0) file->value = handle;
  return code;
}

/// Moves the position by offset from method's origin (0 start, 1 here, 2 end).
static int seekBy(FileHandle file, uint8_t method, uint32_t offset, uint32_t* position) {
  Registers r;
  r.ax = makeWord(0x42, method);
  r.bx = handleOf(file);
  r.cx = static_cast<uint16_t>(offset >> 16);
  r.dx = static_cast<uint16_t>(offset & 0xFFFF);
  int21(r);
  if (r.carry) return r.ax;
  if (position != nullptr) *position = static_cast<uint32_t>(r.dx) << 16 | r.ax;
  return 0;
}

/// Reads (3Fh) or writes (40h) count bytes in pieces; stops at a short piece.
static int transfer(uint8_t function, FileHandle file, char* bytes, uint32_t count, uint32_t* done) {
  *done = 0;
  while (*done < count) {
    uint32_t left = count - *done;
    uint16_t piece = static_cast<uint16_t>(left < kLargestTransfer ? left : kLargestTransfer);
    Registers r;
    r.ax = makeWord(function, 0);
    r.bx = handleOf(file);
    r.cx = piece;
    r.dsDx = bytes + *done;
    int21(r);
    if (r.carry) return r.ax;
    *done += r.ax;
    if (r.ax < piece) break;
  }
  return 0;
}

void setFileOpenMode(int mode) { openMode = mode; }

int openExistingFile(const ShortText& path, FileHandle* file) {
  return openWith(static_cast<uint8_t>(openMode), path, file);
}

int createFile(const ShortText& path, FileHandle* file) {
  uint16_t handle = 0;
  int code = callWithName(0x3C00, 0, path, &handle);
  if (code == 0) file->value = handle;
  return code;
}

int openTextFile(const ShortText& path, FileHandle* file) { return openWith(0, path, file); }

// Standard input is named by "-" on Linux alone: 1, DOS's "invalid function".
int openStandardInput(FileHandle*) { return 1; }

int readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* got) {
  return transfer(0x3F, file, static_cast<char*>(buffer), count, got);
}

int writeFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* written) {
  // No call for nothing: DOS takes a write of 0 bytes as "cut the file here".
  return transfer(0x40, file, const_cast<char*>(static_cast<const char*>(bytes)), count, written);
}

int seekFile(FileHandle file, uint32_t position) { return seekBy(file, 0, position, nullptr); }

int writeFileAt(FileHandle file, uint32_t position, const void* bytes, uint32_t count, uint32_t* written) {
  *written = 0;
  int code = seekFile(file, position);
  return code != 0 ? code : writeFile(file, bytes, count, written);
}

int fileSize(FileHandle file, uint32_t* size) { return seekBy(file, 2, 0, size); }

int truncateFile(FileHandle file, uint32_t size) {
  int code = seekFile(file, size);
  if (code != 0) return code;
  Registers r;
  r.ax = 0x4000;
  r.bx = handleOf(file);
  r.cx = 0;  // a write of 0 bytes cuts or extends the file to the position
  int21(r);
  return r.carry ? r.ax : 0;
}

int closeFile(FileHandle file) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handleOf(file);
  int21(r);
  return r.carry ? r.ax : 0;
}

int deleteFile(const ShortText& path) {
  uint16_t unused = 0;
  return callWithName(0x4100, 0, path, &unused);
}

FileFault fileFault(int code) {
  switch (code) {
    case 2:
    case 3:
      return FileFault::Missing;
    case 80:
      return FileFault::Exists;
    case 32:
    case 33:
      return FileFault::Held;
    default:
      return FileFault::Other;
  }
}

/// Extended open or create (6C00h) with deny read/write sharing; action is 10h
/// (create, fail if it exists) or 01h (open, fail if new).
static int openHeld(const ShortText& path, uint16_t action, FileHandle* file) {
  CPath name = toCPath(path);
  Registers r;
  r.ax = 0x6C00;
  r.bx = 0x0012;  // read and write, deny read/write to others
  r.cx = 0;       // normal attributes for a new file
  r.dx = action;
  r.dsSi = name.chars;
  int21(r);
  if (r.carry) return r.ax;
  file->value = r.ax;
  return 0;
}

int createNewFile(const ShortText& path, FileHandle* file) { return openHeld(path, 0x0010, file); }

int openHeldFile(const ShortText& path, FileHandle* file) { return openHeld(path, 0x0001, file); }

int renameFile(const ShortText& from, const ShortText& to) {
  CPath oldName = toCPath(from);
  CPath newName = toCPath(to);
  Registers r;
  r.ax = 0x5600;
  r.dsDx = oldName.chars;
  r.esDi = newName.chars;
  int21(r);
  if (!r.carry) return 0;
  if (r.ax != 5) return r.ax;
  // DOS refuses a new name that exists with error 5: a look at that name tells
  // it from a refusal of the file itself.
  FileHandle probe;
  int probed = openWith(0x40, to, &probe);  // read access, deny none
  if (probed == 0) closeFile(probe);
  return probed == 0 || probed == 32 ? 80 : 5;
}

// The system renames no file that is open.
int renameHeldFile(FileHandle file, const ShortText& from, const ShortText& to) {
  closeFile(file);
  return renameFile(from, to);
}

// The rename of a file another process has open already fails here.
int claimFile(const ShortText& from, const ShortText& to) { return renameFile(from, to); }
