#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"

// OS/2 schedules the program itself: there is no slice to give up.
bool releaseTimeSlice(int) { return false; }

void exitProcess(int code) { DosExit(EXIT_PROCESS, static_cast<ULONG>(code)); }

void pauseMilliseconds(int32_t milliseconds) { DosSleep(milliseconds < 0 ? 0 : static_cast<ULONG>(milliseconds)); }

// Nothing here asks a run to stop part way.
int stopSignal() { return 0; }

// Runs of this target are told apart by their clock readings alone.
uint32_t runMark() { return 0; }
