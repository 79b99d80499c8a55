#include <windows.h>

#include "platform/platform.h"
#include "platform/shared/c_path.h"
#include "platform/shared/path_components.h"

ShortText expandPath(const ShortText& path) {
  char full[1024];
  char* namePart = nullptr;
  // The system takes no empty path; to the other targets it is the current directory.
  DWORD n = GetFullPathNameA(path.length == 0 ? "." : toCPath(path).chars, sizeof full, full, &namePart);
  if (n == 0 || n >= sizeof full) return path;
  ShortText result = makeText(full, n);
  // The system drops a trailing dot, but "*." is a mask of names without an
  // extension: keep the dot the caller gave. A last part "." or ".." names a
  // folder, which the system has already resolved.
  int lastPart = path.length;
  while (lastPart > 0 && path.chars[lastPart - 1] != '\\' && path.chars[lastPart - 1] != '/' &&
         path.chars[lastPart - 1] != ':') {
    --lastPart;
  }
  int partLength = path.length - lastPart;
  bool folderDots =
      (partLength == 1 || partLength == 2) && path.chars[lastPart] == '.' && path.chars[path.length - 1] == '.';
  bool givenDot = path.length > 0 && path.chars[path.length - 1] == '.' && !folderDots;
  bool keptDot = result.length > 0 && result.chars[result.length - 1] == '.';
  if (givenDot && !keptDot) appendChar(result, '.');
  return result;
}

// The state file lies beside the program.
int stateFolder(ShortText* folder) {
  *folder = programFolder(paramStr(0));
  return 0;
}

// A folder of this target belongs to whoever runs the program.
int checkPrivateFolder(const ShortText&) { return 0; }
