#include "platform/standin_host/host_system.h"

#include <gtest/gtest.h>

namespace {

TEST(HostSystem, TimerTicksSinceMidnight) {
  struct Case {
    uint64_t microseconds;
    uint32_t ticks;
  };
  const Case cases[] = {
      {0, 0},
      {54925, 0},  // one tick is 54925.4 microseconds
      {54926, 1},
      {1000000, 18},
      {10000000, 182},
      {3600000000ULL, 65543},
      {32823000000ULL, 597591},  // 09:07:03
      {86399000000ULL, 1573021},
      {86399999999ULL, 1573039},  // held below the new day's 1573040
  };
  for (const Case& c : cases) EXPECT_EQ(timerTicksAt(c.microseconds), c.ticks) << c.microseconds;
}

TEST(HostSystem, CommandTextJoinsArgumentsWithOneBlank) {
  char program[] = "prog";
  char a[] = "-S\"Hello";
  char empty[] = "";
  char b[] = "world\"";
  char* argv[] = {program, a, empty, b, nullptr};
  EXPECT_EQ(hostCommandText(4, argv), "-S\"Hello  world\"");
  EXPECT_EQ(hostCommandText(1, argv), "");
}

}  // namespace
