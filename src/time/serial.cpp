#include "time/serial.h"

#include "text/numbers.h"

uint32_t serialState = 0;

uint32_t serialSeed(int32_t tick, Timestamp lastTimestamp, Timestamp now) {
  // In 64 bits: lastTimestamp + 1 does not fit 32 at the largest Timestamp.
  int64_t ahead = static_cast<int64_t>(lastTimestamp) + 1 - now;
  if (ahead < 0) ahead = 0;
  return static_cast<uint32_t>(tick) + static_cast<uint32_t>(ahead) * 18u;
}

uint32_t nextSerial() {
  serialState = serialState * 134775813u + 1u;
  return serialState;
}

ShortText packetNameOf(uint32_t serial) { return hexText(serial, 8) + ".pkt"; }

uint32_t newPacketName(PathText& name) {
  PathText candidate = name;
  while (candidate == name) candidate = packetNameOf(nextSerial());
  name = candidate;
  return serialState;
}
