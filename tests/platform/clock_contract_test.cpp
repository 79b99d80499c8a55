// The clock of platform.h on each layer. Runs with the host clock frozen at
// 2000-01-05 09:07:03 UTC (see CMakeLists.txt; the Windows layer's under Wine,
// see tests/e2e/test_w32_platform.py).
#include <gtest/gtest.h>

#include "contract.h"

namespace {

TEST(Clock, ReadsTheLocalClock) {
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

TEST(Clock, TickCountComesFromTheTargetsSource) {
  // OS/2, Windows and POSIX: the seconds since 1995-01-01 (158144823) times 18,
  // which passes 2^31 and wraps. DOS: the BIOS count since midnight, 32823
  // seconds at 1193180/65536 ticks per second.
  const int64_t wrapped = 158144823LL * 18 - 4294967296LL;
  const PerLayer<int64_t> ticks = {wrapped, 597591, wrapped, wrapped};
  EXPECT_EQ(tickCount(), thisLayer(ticks));
  EXPECT_EQ(tickCount(), thisLayer(ticks));
}

}  // namespace
