#include <windows.h>

#include "platform/platform.h"
#include "platform/shared/parameter_store.h"
#include "platform/shared/quoted_command_line.h"
#include "platform/windows/raw_command_line.h"

/// Parameter 0 is the module's own file name, not the word that started it.
static ShortText moduleFileName() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return makeText(path, n);
}

void startPlatform(int, char**) {
  // The system's raw command line, split by our own rule: the C runtime's
  // argv treats quotes and backslashes differently.
  storedParamCount = splitQuotedCommandLine(rawCommandLine(), storedParams, kParamSlots);
  if (storedParamCount == 0) storedParamCount = 1;
  storedParams[0] = moduleFileName();
}
