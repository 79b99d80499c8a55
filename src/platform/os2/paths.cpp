#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"
#include "platform/shared/path_components.h"

/// The current directory of a drive (1 = A:), without drive and leading backslash.
static ShortText currentDirectory(ULONG drive) {
  char buffer[CCHMAXPATH];
  ULONG size = sizeof buffer;
  if (DosQueryCurrentDir(drive, buffer, &size) != NO_ERROR) return ShortText{};
  return makeText(buffer);
}

ShortText expandPath(const ShortText& path) {
  bool hasDrive = path.length >= 2 && path.chars[1] == ':';
  ULONG drive = 0;
  ULONG drives = 0;
  char letter;
  if (hasDrive) {
    letter = path.chars[0];
    drive = static_cast<ULONG>((letter | 0x20) - 'a' + 1);
  } else {
    DosQueryCurrentDisk(&drive, &drives);
    letter = static_cast<char>('A' + drive - 1);
  }
  ShortText rest = hasDrive ? makeText(path.chars + 2, path.length - 2u) : path;
  ShortText current = isRelativePath(rest) ? currentDirectory(drive) : ShortText{};
  return resolvePath(letter, rest, current);
}

// The state file lies beside the program.
int stateFolder(ShortText* folder) {
  *folder = programFolder(paramStr(0));
  return 0;
}

// A folder of this target belongs to whoever runs the program.
int checkPrivateFolder(const ShortText&) { return 0; }
