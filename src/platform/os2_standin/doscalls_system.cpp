// The clock and the system values of the OS/2 stand-in.
#include "platform/os2_standin/doscalls.h"
#include "platform/standin_host/host_system.h"

namespace {

constexpr ULONG kLastSysInfoIndex = 26;
// A process's private arena under OS/2 is a little below 512 MB.
constexpr uint64_t kPrivateArena = 0x1C000000;

ULONG capped(uint64_t value, uint64_t limit) { return static_cast<ULONG>(value < limit ? value : limit); }

/// One system value, with the host's free memory as read once for the call;
/// those the OS/2 build never asks for read 0.
ULONG sysInfoValue(ULONG index, uint64_t available) {
  switch (index) {
    case QSV_TOTAVAILMEM:
      return capped(available, 0xFFFFFFFF);
    case QSV_MAXPRMEM:
    case QSV_MAXSHMEM:
      return capped(available, kPrivateArena);
    default:
      return 0;
  }
}

}  // namespace

APIRET DosGetDateTime(DATETIME* pdt) {
  HostLocalTime now = hostLocalTime();
  pdt->hours = static_cast<UCHAR>(now.hour);
  pdt->minutes = static_cast<UCHAR>(now.minute);
  pdt->seconds = static_cast<UCHAR>(now.second);
  pdt->hundredths = static_cast<UCHAR>(now.hundredths);
  pdt->day = static_cast<UCHAR>(now.day);
  pdt->month = static_cast<UCHAR>(now.month);
  pdt->year = static_cast<USHORT>(now.year);
  pdt->timezone = -1;  // not set
  pdt->weekday = static_cast<UCHAR>(now.weekday);
  return NO_ERROR;
}

APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
  if (iStart < 1 || iLast < iStart || iLast > kLastSysInfoIndex) return ERROR_INVALID_PARAMETER;
  if (cbBuf < (iLast - iStart + 1) * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
  auto* values = static_cast<ULONG*>(pBuf);
  uint64_t available = hostAvailableMemory();
  for (ULONG i = iStart; i <= iLast; ++i) values[i - iStart] = sysInfoValue(i, available);
  return NO_ERROR;
}

APIRET DosSleep(ULONG msec) {
  hostSleepMilliseconds(msec);
  return NO_ERROR;
}
