#include "platform/dos_standin/dos_services.h"
#include "platform/standin_host/host_system.h"

void int2f(Registers& r) {
  if (r.ax != 0x1680) return;
  // The host multitasks: it always takes the slice, and says so with AL = 0.
  hostYield();
  r.ax = r.ax & 0xFF00;
}
