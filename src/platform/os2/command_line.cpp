#include <cstring>

#include "platform/quoted_command_line.h"
#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"

// Parameter 0 and up to 255 parameters after it; more are ignored.
static constexpr int kMaxParams = 256;
static ShortText params[kMaxParams];
static int storedParams = 1;

void startPlatform(int argc, char** argv) {
  os2StandinStart(argc, argv);
  PTIB tib = nullptr;
  PPIB pib = nullptr;
  DosGetInfoBlocks(&tib, &pib);
  // The command area holds the program name and, behind its NUL, the argument text.
  const char* programName = pib->pib_pchcmd;
  const char* arguments = programName + std::strlen(programName) + 1;
  params[0] = makeText(programName);
  storedParams = 1 + splitQuotedCommandLine(arguments, params + 1, kMaxParams - 1);
}

int paramCount() { return storedParams - 1; }

ShortText paramStr(int n) {
  if (n < 0 || n >= storedParams) return ShortText{};
  return params[n];
}
