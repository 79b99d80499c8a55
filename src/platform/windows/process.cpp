#include <windows.h>

#include "platform/platform.h"

// Windows schedules the program itself: there is no slice to give up.
bool releaseTimeSlice(int) { return false; }

void exitProcess(int code) { ExitProcess(static_cast<UINT>(code)); }

void pauseMilliseconds(int32_t milliseconds) { Sleep(milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds)); }

// Nothing here asks a run to stop part way.
int stopSignal() { return 0; }

// Runs of this target are told apart by their clock readings alone.
uint32_t runMark() { return 0; }
