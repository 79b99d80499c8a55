// The program segment prefix, the environment block and the BIOS data area,
// as DOS and the BIOS hold them for a loaded program.
#include <cstring>
#include <string>

#include "platform/dos_standin/dos_services.h"
#include "platform/standin_host/host_paths.h"
#include "platform/standin_host/host_system.h"

namespace {

constexpr size_t kTailLimit = 127;
constexpr uint16_t kEnvironmentSegment = 0x0F00;

uint8_t prefix[256];
// No host variable reaches the program: the block holds COMSPEC alone.
std::string environment(std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + '\0' + '\1' + '\0' + '\0');

}  // namespace

void dosStandinStart(int argc, char** argv) {
  hostIgnoreBrokenPipe();
  hostPrepareHeap();
  std::memset(prefix, 0, sizeof prefix);
  prefix[0x00] = 0xCD;  // INT 20h
  prefix[0x01] = 0x20;
  prefix[0x02] = 0xFF;  // memory ends at 9FFFh
  prefix[0x03] = 0x9F;
  prefix[0x2C] = static_cast<uint8_t>(kEnvironmentSegment & 0xFF);
  prefix[0x2D] = static_cast<uint8_t>(kEnvironmentSegment >> 8);
  prefix[0x50] = 0xCD;  // INT 21h, RETF
  prefix[0x51] = 0x21;
  prefix[0x52] = 0xCB;
  std::string tail = hostCommandText(argc, argv).substr(0, kTailLimit);
  prefix[0x80] = static_cast<uint8_t>(tail.size());
  std::memcpy(prefix + 0x81, tail.data(), tail.size());
  if (tail.size() < kTailLimit) prefix[0x81 + tail.size()] = '\r';
  environment = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + '\0' + '\1' + '\0';
  environment += targetFormOf(hostProgramPath(), NameStyle::Short83);
  environment += '\0';
}

const uint8_t* programSegmentPrefix() { return prefix; }

const char* environmentBlock() { return environment.c_str(); }

uint16_t peekWord(uint16_t segment, uint16_t offset) {
  if (segment != kBiosDataSegment) return 0;
  uint32_t ticks = hostTicksSinceMidnight();
  if (offset == kTimerLow) return static_cast<uint16_t>(ticks & 0xFFFF);
  if (offset == kTimerHigh) return static_cast<uint16_t>(ticks >> 16);
  return 0;
}
