#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"

int32_t freeMemory() {
  // Asking DOS for the impossible 1 MB block makes it name the largest free one.
  Registers r;
  r.ax = 0x4800;
  r.bx = 0xFFFF;
  int21(r);
  return static_cast<int32_t>(r.bx) * 16;
}
