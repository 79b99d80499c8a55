// Giving up processor time every 10 ticks, and the free memory test.
#include "text/idle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "fake_platform.h"
#include "platform/target.h"

namespace {

class IdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    lastIdleTick = 0;
  }
};

TEST_F(IdleTest, ReleasesOnlyWhenMoreThanNineTicksPassed) {
  const struct {
    int32_t last;
    int32_t tick;
    bool released;
  } cases[] = {
      {100, 100, false},
      {100, 109, false},
      {100, 110, true},
      {100, 5000, true},
      {100, 99, false},  // the clock went back
      {100, -1000, false},
      // Signed 32-bit difference: across the wrap of the counter it is small.
      {INT32_MAX - 5, INT32_MIN + 5, true},
      {INT32_MAX - 5, INT32_MIN + 3, false},
      {INT32_MIN, INT32_MAX, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.last) + " -> " + std::to_string(c.tick));
    resetFakePlatform();
    lastIdleTick = c.last;
    fake.tick = c.tick;
    idleIfDue();
    EXPECT_EQ(fake.timeSliceReleases, c.released ? 1 : 0);
    EXPECT_EQ(lastIdleTick, c.released ? c.tick : c.last);
  }
}

TEST_F(IdleTest, AfterTheClockWentBackNothingIsReleasedUntilItPassesTheReference) {
  lastIdleTick = 1000;
  const struct {
    int32_t tick;
    int releasesSoFar;
  } steps[] = {{5, 0}, {500, 0}, {1009, 0}, {1010, 1}, {1015, 1}, {1020, 2}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.tick);
    fake.tick = s.tick;
    idleIfDue();
    EXPECT_EQ(fake.timeSliceReleases, s.releasesSoFar);
  }
}

TEST_F(IdleTest, EnoughMemoryWantsMoreThanNPlus999BytesFree) {
  constexpr bool kDos = kTarget == Target::Dos;
  const struct {
    int32_t n;
    int32_t free;
    bool expected;
    bool expectedDos;
  } cases[] = {
      {58, 1057, false, false},
      {58, 1058, true, true},
      {0, 999, false, false},
      {0, 1000, true, true},
      {65535, 66535, true, true},
      {65535, 66534, false, false},
      // DOS takes n as an unsigned 16-bit value.
      {65536 + 58, 1058, false, true},
      {-1, 999, true, false},
      {-1, 66535, true, true},
      // No overflow near the largest amount of free memory.
      {INT32_MAX, INT32_MAX, false, true},
      {INT32_MAX - 1000, INT32_MAX, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " with " + std::to_string(c.free) + " free");
    fake.freeMemory = c.free;
    EXPECT_EQ(enoughMemory(c.n), kDos ? c.expectedDos : c.expected);
  }
}

}  // namespace
