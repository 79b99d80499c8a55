#include "platform/dos_standin/dos_services.h"
#include "platform/standin_host/host_system.h"

void int15(Registers& r) {
  if (highByte(r.ax) != 0x86) {
    r.carry = true;
    r.ax = makeWord(0x86, lowByte(r.ax));  // function not supported
    return;
  }
  // CX:DX microseconds; the host sleeps them, rounded up to whole milliseconds.
  uint32_t microseconds = static_cast<uint32_t>(r.cx) << 16 | r.dx;
  hostSleepMilliseconds((static_cast<uint64_t>(microseconds) + 999) / 1000);
  r.carry = false;
}
