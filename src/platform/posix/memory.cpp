#include "platform/linux_host/host_memory.h"
#include "platform/platform.h"

int32_t freeMemory() {
  // What the system could still hand out: free memory and free swap.
  uint64_t free = freeHostMemory();
  return free > 2147483647u ? 2147483647 : static_cast<int32_t>(free);
}
