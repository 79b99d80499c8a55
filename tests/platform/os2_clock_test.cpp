// Runs with the clock frozen at 2000-01-05 09:07:03 (see CMakeLists.txt).
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

TEST(Os2Clock, ReadsTheLocalClock) {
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

TEST(Os2Clock, TickCountIsSecondsSince1995TimesEighteenWrapped) {
  // 158144823 seconds since 1995-01-01; times 18 passes 2^31 and wraps.
  constexpr int64_t kTicks = 158144823LL * 18 - 4294967296LL;
  EXPECT_EQ(tickCount(), kTicks);
  EXPECT_EQ(tickCount(), kTicks);
}

}  // namespace
