#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"

int32_t freeMemory() {
  // QSV_TOTAVAILMEM and QSV_MAXPRMEM stand side by side: one call reads both.
  ULONG values[2] = {0, 0};
  if (DosQuerySysInfo(QSV_TOTAVAILMEM, QSV_MAXPRMEM, values, sizeof values) != NO_ERROR) return 0;
  ULONG free = values[0] < values[1] ? values[0] : values[1];
  return free > 2147483647u ? 2147483647 : static_cast<int32_t>(free);
}
