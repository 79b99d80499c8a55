#include "time/serial.h"

#include "text/numbers.h"

uint32_t serialState = 0;

uint32_t nextSerial() {
  serialState = serialState * 134775813u + 1u;
  return serialState;
}

void newPacketName(ShortText& name) {
  ShortText candidate = name;
  while (candidate == name) candidate = hexText(nextSerial(), 8) + ".pkt";
  name = candidate;
}
