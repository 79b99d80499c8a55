#include <cstring>

#include "platform/dos/split_command_line.h"
#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"
#include "platform/shared/parameter_store.h"

/// The program's path behind the environment strings; DOS before 3.0 keeps none.
static ShortText programPath() {
  Registers r;
  r.ax = 0x3000;
  int21(r);
  if (lowByte(r.ax) < 3) return ShortText{};
  const char* p = environmentBlock();
  while (*p != '\0') p += std::strlen(p) + 1;
  p += 1 + 2;  // the empty string that ends the strings, then the word count
  return makeText(p);
}

void startPlatform(int argc, char** argv) {
  dosStandinStart(argc, argv);
  const uint8_t* prefix = programSegmentPrefix();
  const char* tail = reinterpret_cast<const char*>(prefix + 0x81);
  storedParams[0] = programPath();
  storedParamCount = 1 + splitCommandTail(tail, prefix[0x80], storedParams + 1, kMaxParamCount);
}
