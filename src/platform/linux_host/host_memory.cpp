#include "platform/linux_host/host_memory.h"

#include <sys/sysinfo.h>

uint64_t freeHostMemory() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  return (static_cast<uint64_t>(info.freeram) + info.freeswap) * info.mem_unit;
}
