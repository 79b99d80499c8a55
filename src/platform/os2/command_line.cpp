#include <cstring>

#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"
#include "platform/shared/parameter_store.h"
#include "platform/shared/quoted_command_line.h"

void startPlatform(int argc, char** argv) {
  os2StandinStart(argc, argv);
  PTIB tib = nullptr;
  PPIB pib = nullptr;
  DosGetInfoBlocks(&tib, &pib);
  // The command area holds the program name and, behind its NUL, the argument text.
  const char* programName = pib->pib_pchcmd;
  const char* arguments = programName + std::strlen(programName) + 1;
  storedParams[0] = makeText(programName);
  storedParamCount = 1 + splitQuotedCommandLine(arguments, storedParams + 1, kMaxParamCount);
}
