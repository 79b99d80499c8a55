#include <cstring>

#include "platform/dos/split_command_line.h"
#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"

// Parameter 0 and the parameters of a 127-character tail, which cannot hold more than 64.
static constexpr int kMaxParams = 256;
static ShortText params[kMaxParams];
static int storedParams = 1;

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
  params[0] = programPath();
  storedParams = 1 + splitCommandTail(tail, prefix[0x80], params + 1, kMaxParams - 1);
}

int paramCount() { return storedParams - 1; }

ShortText paramStr(int n) {
  if (n < 0 || n >= storedParams) return ShortText{};
  return params[n];
}
