// The serial generator and the packet names drawn from it.
#include "time/serial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text_support.h"

namespace {

TEST(SerialTest, NextSerialIsTheLinearCongruentialSequence) {
  const struct {
    uint32_t seed;
    uint32_t expected;
  } cases[] = {
      {0, 1}, {1, 134775814}, {134775814, 3698175007u}, {0xFFFFFFFFu, 4160191484u},  // the product wraps modulo 2^32
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    serialState = c.seed;
    EXPECT_EQ(nextSerial(), c.expected);
    EXPECT_EQ(serialState, c.expected);
  }
}

TEST(SerialTest, SeedGoesAhead18ForEverySecondTheRunsFirstDateLiesAheadOfTheClock) {
  constexpr Timestamp kNow = 158144823;                                 // 2000-01-05 09:07:03
  constexpr int32_t kTick = static_cast<int32_t>(uint32_t{kNow} * 18);  // W32 and OS/2 ticks
  constexpr int32_t kDosTick = 597589;                                  // BIOS ticks since midnight
  constexpr int64_t kPastLargest = int64_t{INT32_MAX} + 1;              // one more than fits
  const struct {
    const char* name;
    int32_t tick;
    Timestamp last;
    uint32_t expected;
  } cases[] = {
      {"state file new", kTick, 0, uint32_t(kTick)},
      {"last run an hour ago", kTick, kNow - 3600, uint32_t(kTick)},
      {"last run a second ago", kTick, kNow - 1, uint32_t(kTick)},
      {"same second, one date used before", kTick, kNow, uint32_t(kTick) + 18},
      {"same second, three dates used before", kTick, kNow + 2, uint32_t(kTick) + 54},
      {"clock set back by an hour", kTick, kNow + 3600, uint32_t(kTick) + 18 * 3601},
      {"DOS, ordinary", kDosTick, kNow - 1, kDosTick},
      {"DOS, same second", kDosTick, kNow, kDosTick + 18},
      {"DOS, clock set back by an hour", kDosTick, kNow + 3600, kDosTick + 18 * 3601},
      {"a negative tick", -5, kNow, 13},
      {"a negative stamp in the state file", kDosTick, INT32_MIN, kDosTick},
      {"largest stamp", kDosTick, INT32_MAX, uint32_t(kDosTick + 18 * (kPastLargest - kNow))},
      {"largest stamp, tick wraps", -1, INT32_MAX, uint32_t(-1 + 18 * (kPastLargest - kNow))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(serialSeed(c.tick, c.last, kNow), c.expected);
  }
  // The far ends of both values: 2^32 seconds ahead wraps to nothing added.
  EXPECT_EQ(serialSeed(7, INT32_MAX, INT32_MIN), 7u);
  EXPECT_EQ(serialSeed(7, INT32_MIN, INT32_MAX), 7u);
}

TEST(SerialTest, NewPacketNameDrawsUntilTheNameDiffersExactly) {
  const struct {
    const char* current;
    uint32_t seed;
    const char* expected;
    uint32_t stateAfter;  // tells how many values were drawn
  } cases[] = {
      {"", 0, "00000001.pkt", 1},
      {"00000001.pkt", 0, "08088406.pkt", 134775814},
      {"00000001.PKT", 0, "00000001.pkt", 1},
      {"C:\\OUT\\00000001.pkt", 0, "00000001.pkt", 1},
      {"my.pkt", 1, "08088406.pkt", 134775814},
      {"", 134775814, "DC6DAC1F.pkt", 3698175007u},
      {"dc6dac1f.pkt", 134775814, "DC6DAC1F.pkt", 3698175007u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " seed " + std::to_string(c.seed));
    serialState = c.seed;
    PathText name = pathText(c.current);
    newPacketName(name);
    EXPECT_EQ(str(name), c.expected);
    EXPECT_EQ(serialState, c.stateAfter);
  }
}

TEST(SerialTest, PacketNamesAndSerialsShareOneSequence) {
  serialState = 0;
  PathText name;
  newPacketName(name);
  EXPECT_EQ(nextSerial(), 134775814u);
  newPacketName(name);
  EXPECT_EQ(str(name), "DC6DAC1F.pkt");
}

}  // namespace
