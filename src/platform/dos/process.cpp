#include <cstdlib>

#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"

bool releaseTimeSlice(int count) {
  // A multitasking host (OS/2, Windows) takes the call and clears AL; plain DOS leaves it.
  bool taken = false;
  for (int i = 0; i < count; ++i) {
    Registers r;
    r.ax = 0x1680;
    int2f(r);
    taken = lowByte(r.ax) == 0;
  }
  return taken;
}

void exitProcess(int code) {
  Registers r;
  r.ax = makeWord(0x4C, static_cast<uint8_t>(code));
  int21(r);
  std::abort();  // DOS does not come back from 4Ch
}

void pauseMilliseconds(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  // INT 15h AH=86h waits CX:DX microseconds.
  uint32_t microseconds = static_cast<uint32_t>(milliseconds) * 1000u;
  Registers r;
  r.ax = 0x8600;
  r.cx = static_cast<uint16_t>(microseconds >> 16);
  r.dx = static_cast<uint16_t>(microseconds & 0xFFFF);
  int15(r);
}

// Nothing here asks a run to stop part way.
int stopSignal() { return 0; }

// Runs of this target are told apart by their clock readings alone.
uint32_t runMark() { return 0; }
