#include <malloc.h>
#include <windows.h>

#include "platform/platform.h"

/// Bytes in the free blocks of the C runtime's heap, which new and malloc use.
static uint64_t heapFreeBytes() {
  HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle());
  uint64_t total = 0;
  PROCESS_HEAP_ENTRY entry{};
  // Flags 0 is a free block; busy blocks, region headers and uncommitted
  // ranges (address space only) carry a flag.
  while (HeapWalk(heap, &entry)) {
    if (entry.wFlags == 0) total += entry.cbData;
  }
  return total;
}

int32_t freeMemory() {
  MEMORYSTATUS status;
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  uint64_t system = static_cast<uint64_t>(status.dwAvailPhys) + status.dwAvailPageFile;
  uint64_t virtualSpace = status.dwAvailVirtual;
  uint64_t free = (system < virtualSpace ? system : virtualSpace) + heapFreeBytes();
  return free > 2147483647u ? 2147483647 : static_cast<int32_t>(free);
}
