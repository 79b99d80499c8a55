#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"

int consoleWriteBytes(const char* bytes, uint32_t count) {
  if (count == 0) return 0;
  ULONG written = 0;
  APIRET rc = DosWrite(HF_STDOUT, bytes, count, &written);
  if (rc != NO_ERROR) return static_cast<int>(rc);
  return written < count ? kShortWrite : 0;
}

// The console overwrites a line after a CR and shows the OEM code page's bytes.
bool consoleIsTerminal() { return true; }

bool consoleShowsUtf8() { return false; }

// Failures are reported on the console alone here.
int errorWriteBytes(const char*, uint32_t) { return 0; }

ShortText systemErrorText(int) { return ShortText{}; }
