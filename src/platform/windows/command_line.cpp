#include <windows.h>

#include "platform/platform.h"
#include "platform/quoted_command_line.h"

// Parameter 0 and up to 255 parameters after it; more are ignored.
static constexpr int kMaxParams = 256;
static ShortText params[kMaxParams];
static int storedParams = 0;

/// Parameter 0 is the module's own file name, not the word that started it.
static ShortText moduleFileName() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return makeText(path, n);
}

void startPlatform(int, char**) {
  // The system's raw command line, split by our own rule: the C runtime's
  // argv treats quotes and backslashes differently.
  storedParams = splitQuotedCommandLine(GetCommandLineA(), params, kMaxParams);
  if (storedParams == 0) storedParams = 1;
  params[0] = moduleFileName();
}

int paramCount() { return storedParams - 1; }

ShortText paramStr(int n) {
  if (n < 0 || n >= storedParams) return ShortText{};
  return params[n];
}
