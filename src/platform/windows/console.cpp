#include <windows.h>

#include "platform/platform.h"

int consoleWriteBytes(const char* bytes, uint32_t count) {
  if (count == 0) return 0;
  DWORD written = 0;
  // WriteFile, not the console API: the bytes go out unchanged, redirected or not.
  if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, count, &written, nullptr)) {
    return static_cast<int>(GetLastError());
  }
  return written < count ? kShortWrite : 0;
}

// The console overwrites a line after a CR and shows the OEM code page's bytes.
bool consoleIsTerminal() { return true; }

bool consoleShowsUtf8() { return false; }

// Failures are reported on the console alone here.
int errorWriteBytes(const char*, uint32_t) { return 0; }

ShortText systemErrorText(int) { return ShortText{}; }
