#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"
#include "platform/shared/path_components.h"

/// The current drive, 0 for A:.
static uint8_t currentDrive() {
  Registers r;
  r.ax = 0x1900;
  int21(r);
  return lowByte(r.ax);
}

/// The current directory of a drive (1 = A:), without drive and leading backslash.
static ShortText currentDirectory(uint8_t drive) {
  char buffer[64];
  Registers r;
  r.ax = 0x4700;
  r.dx = drive;
  r.dsSi = buffer;
  int21(r);
  if (r.carry) return ShortText{};
  return makeText(buffer);
}

ShortText expandPath(const ShortText& path) {
  bool hasDrive = path.length >= 2 && path.chars[1] == ':';
  char letter = hasDrive ? path.chars[0] : static_cast<char>('A' + currentDrive());
  auto drive = static_cast<uint8_t>((letter | 0x20) - 'a' + 1);
  ShortText rest = hasDrive ? makeText(path.chars + 2, path.length - 2u) : path;
  ShortText current = isRelativePath(rest) ? currentDirectory(drive) : ShortText{};
  return upperCase(resolvePath(letter, rest, current));
}

// The state file lies beside the program; a folder part of at most 67
// characters, as DOS paths go.
int stateFolder(ShortText* folder) {
  *folder = programFolder(paramStr(0));
  if (folder->length > 67) folder->length = 67;
  return 0;
}

// A folder of this target belongs to whoever runs the program.
int checkPrivateFolder(const ShortText&) { return 0; }
