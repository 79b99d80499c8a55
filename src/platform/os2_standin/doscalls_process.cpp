// The process information block, the current directory and the end of the
// process. OS/2 fills the information block before the program starts; the
// stand-in does it in os2StandinStart, from the host's arguments.
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/os2_standin/doscalls.h"
#include "platform/standin_host/host_paths.h"
#include "platform/standin_host/host_system.h"

namespace {

// The program name, a NUL, the argument text and two NULs.
std::string commandArea(2, '\0');
// No environment variables reach the program.
char environmentArea[2] = {'\0', '\0'};
TIB threadBlock{};
PIB processBlock{};

}  // namespace

void os2StandinStart(int argc, char** argv) {
  hostIgnoreBrokenPipe();
  hostPrepareHeap();
  commandArea = targetFormOf(hostProgramPath(), NameStyle::Long);
  commandArea += '\0';
  commandArea += hostCommandText(argc, argv);
  commandArea.append(2, '\0');
  processBlock = PIB{};
  processBlock.pib_ulpid = static_cast<ULONG>(getpid());
  processBlock.pib_ulppid = static_cast<ULONG>(getppid());
  processBlock.pib_pchcmd = commandArea.data();
  processBlock.pib_pchenv = environmentArea;
}

APIRET DosGetInfoBlocks(PTIB* pptib, PPIB* pppib) {
  if (processBlock.pib_pchcmd == nullptr) processBlock.pib_pchcmd = commandArea.data();
  if (processBlock.pib_pchenv == nullptr) processBlock.pib_pchenv = environmentArea;
  if (pptib != nullptr) *pptib = &threadBlock;
  if (pppib != nullptr) *pppib = &processBlock;
  return NO_ERROR;
}

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
  // Every drive letter stands for the host's root; C: is the current drive.
  *pdisknum = 3;
  *plogical = 1u << 2;
  return NO_ERROR;
}

APIRET DosQueryCurrentDir(ULONG disknum, PCHAR pBuf, PULONG pcbBuf) {
  if (disknum > 26) return ERROR_INVALID_DRIVE;
  // The host's directory without drive and leading backslash, as OS/2 gives it.
  std::string dir = targetFormOf(hostCurrentDirectory(), NameStyle::Long).substr(3);
  ULONG needed = static_cast<ULONG>(dir.size()) + 1;
  if (*pcbBuf < needed) {
    *pcbBuf = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(pBuf, dir.c_str(), needed);
  *pcbBuf = needed;
  return NO_ERROR;
}

void DosExit(ULONG, ULONG result) { hostExit(static_cast<int>(result)); }
