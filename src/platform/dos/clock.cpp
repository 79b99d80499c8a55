#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"

void readLocalDate(int32_t* year, int32_t* month, int32_t* day) {
  Registers r;
  r.ax = 0x2A00;
  int21(r);
  *year = r.cx;
  *month = highByte(r.dx);
  *day = lowByte(r.dx);
}

void readLocalTime(int32_t* hour, int32_t* minute, int32_t* second) {
  Registers r;
  r.ax = 0x2C00;
  int21(r);
  *hour = highByte(r.cx);
  *minute = lowByte(r.cx);
  *second = highByte(r.dx);
}

int32_t tickCount() {
  // The timer interrupt may carry into the high word between the two reads:
  // read again until the high word holds still.
  uint16_t high;
  uint16_t low;
  do {
    high = peekWord(kBiosDataSegment, kTimerHigh);
    low = peekWord(kBiosDataSegment, kTimerLow);
  } while (high != peekWord(kBiosDataSegment, kTimerHigh));
  return static_cast<int32_t>(static_cast<uint32_t>(high) << 16 | low);
}

// The local clock is all this target knows of time: no UTC, no zone.
int64_t utcClockSeconds() { return 0; }
LocalTime localTimeOf(int64_t) { return LocalTime{}; }
