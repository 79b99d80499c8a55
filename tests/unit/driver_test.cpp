// The whole run and its last line: the time it took, from the tick count read
// at the start of the command line to the one read at the end.
#include "run/driver.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "fake_platform.h"
#include "platform/target.h"
#include "target_answers.h"

namespace {

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    dir = makeFakeDir();
    putFakeFile(dir + "in.txt", "Hello\r\n");
    // The program beside the input.
    fake.params = {dir + "QLUME.EXE", dir + "in.txt", "-Aecho," + dir, "-F,2:5020/1"};
  }

  std::string dir;
};

TEST_F(DriverTest, TimePassCountsWholeSecondsOfEighteenTicks) {
  // DOS counts ticks from midnight: a negative difference has crossed it, and
  // one day of ticks (1573040) is added; what is still negative, like every
  // negative difference elsewhere, shows no time at all.
  const struct {
    const char* name;
    int32_t start, end;
    const char* dos;
    const char* elsewhere;
  } cases[] = {
      {"no time", 100, 100, "00:00:00", "00:00:00"},
      {"17 ticks are no second yet", 100, 117, "00:00:00", "00:00:00"},
      {"18 ticks", 100, 118, "00:00:01", "00:00:01"},
      {"an hour, a minute and a second", 0, 3661 * 18, "01:01:01", "01:01:01"},
      {"the count wraps past 2^31", INT32_MAX - 8, INT32_MIN + 9, "00:00:01", "00:00:01"},
      {"midnight passed", 1573000, 50, "00:00:05", "00:00:00"},
      {"midnight passed longer ago", 1572000, 1000, "00:01:53", "00:00:00"},
      {"more than a day back", 2000000, 0, "00:00:00", "00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.tickQueue = {c.start};
    fake.tick = c.end;
    const std::string shown = kTarget == Target::Dos ? c.dos : c.elsewhere;
    // The console goes to standard error when a death test's program ends.
    EXPECT_EXIT(runProgram(), ::testing::ExitedWithCode(0), "\\[\xFB\\] Time pass: " + shown + onConsole("\r\n") + "$");
  }
}

}  // namespace
