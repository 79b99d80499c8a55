// Runs with the clock frozen at 2000-01-05 09:07:03 (see CMakeLists.txt).
#include <gtest/gtest.h>

#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"

namespace {

TEST(DosClock, ReadsTheLocalClock) {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  readLocalDate(&year, &month, &day);
  readLocalTime(&hour, &minute, &second);
  EXPECT_EQ(year, 2000);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(day, 5);
  EXPECT_EQ(hour, 9);
  EXPECT_EQ(minute, 7);
  EXPECT_EQ(second, 3);
}

TEST(DosClock, TickCountIsTheBiosCountSinceMidnight) {
  // 32823 seconds after midnight at 1193180/65536 ticks per second.
  EXPECT_EQ(tickCount(), 597591);
  EXPECT_EQ(peekWord(0x0040, 0x006C), 597591 & 0xFFFF);
  EXPECT_EQ(peekWord(0x0040, 0x006E), 597591 >> 16);
}

}  // namespace
