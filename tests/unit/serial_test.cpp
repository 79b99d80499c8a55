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
    ShortText name = text(c.current);
    newPacketName(name);
    EXPECT_EQ(str(name), c.expected);
    EXPECT_EQ(serialState, c.stateAfter);
  }
}

TEST(SerialTest, PacketNamesAndSerialsShareOneSequence) {
  serialState = 0;
  ShortText name;
  newPacketName(name);
  EXPECT_EQ(nextSerial(), 134775814u);
  newPacketName(name);
  EXPECT_EQ(str(name), "DC6DAC1F.pkt");
}

}  // namespace
