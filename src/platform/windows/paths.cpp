#include <windows.h>

#include "platform/platform.h"
#include "platform/shared/c_path.h"

ShortText expandPath(const ShortText& path) {
  char full[1024];
  char* namePart = nullptr;
  DWORD n = GetFullPathNameA(toCPath(path).chars, sizeof full, full, &namePart);
  if (n == 0 || n >= sizeof full) return path;
  ShortText result = makeText(full, n);
  // The system drops a trailing dot, but "*." is a mask of names without an
  // extension: keep the dot the caller gave.
  bool givenDot = path.length > 0 && path.chars[path.length - 1] == '.';
  bool keptDot = result.length > 0 && result.chars[result.length - 1] == '.';
  if (givenDot && !keptDot) appendChar(result, '.');
  return result;
}

// The state file lies beside the program.
int userStateFolder(ShortText* folder) {
  *folder = ShortText{};
  return 0;
}
