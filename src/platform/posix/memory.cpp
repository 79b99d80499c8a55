#include <sys/sysinfo.h>

#include "platform/platform.h"

int32_t freeMemory() {
  // What the system could still hand out: free memory and free swap.
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  uint64_t free = (static_cast<uint64_t>(info.freeram) + info.freeswap) * info.mem_unit;
  return free > 2147483647u ? 2147483647 : static_cast<int32_t>(free);
}
