// What only the DOS stand-in shows of the clock: the tick count in the BIOS
// data area. Runs with the host clock frozen (see CMakeLists.txt).
#include <gtest/gtest.h>

#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"

namespace {

TEST(DosClock, TheBiosDataAreaHoldsTheTickCount) {
  int32_t ticks = tickCount();
  EXPECT_EQ(peekWord(0x0040, 0x006C), ticks & 0xFFFF);
  EXPECT_EQ(peekWord(0x0040, 0x006E), ticks >> 16);
}

}  // namespace
