#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"

static constexpr uint16_t kStandardOutput = 1;
static constexpr uint32_t kLargestTransfer = 0xFFF0;

int consoleWriteBytes(const char* bytes, uint32_t count) {
  while (count > 0) {
    uint16_t piece = static_cast<uint16_t>(count < kLargestTransfer ? count : kLargestTransfer);
    Registers r;
    r.ax = 0x4000;
    r.bx = kStandardOutput;
    r.cx = piece;
    r.dsDx = const_cast<char*>(bytes);
    int21(r);
    if (r.carry) return r.ax;
    if (r.ax < piece) return kShortWrite;
    bytes += piece;
    count -= piece;
  }
  return 0;
}

// The console overwrites a line after a CR and shows the OEM code page's bytes.
bool consoleIsTerminal() { return true; }

bool consoleShowsUtf8() { return false; }

// Failures are reported on the console alone here.
int errorWriteBytes(const char*, uint32_t) { return 0; }

ShortText systemErrorText(int) { return ShortText{}; }
