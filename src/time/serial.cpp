#include "time/serial.h"

#include "text/numbers.h"

uint32_t serialState = 0;

uint32_t nextSerial() {
  serialState = serialState * 134775813u + 1u;
  return serialState;
}

ShortText packetNameOf(uint32_t serial) { return hexText(serial, 8) + ".pkt"; }

uint32_t newPacketName(ShortText& name) {
  ShortText candidate = name;
  while (candidate == name) candidate = packetNameOf(nextSerial());
  name = candidate;
  return serialState;
}
