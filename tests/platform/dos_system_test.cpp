#include <cstring>

#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"
#include "temp_dir.h"

namespace {

TEST(DosSystem, PlainDosVersionAndNoWindowTitle) {
  Registers r;
  r.ax = 0x3000;
  int21(r);
  EXPECT_EQ(r.ax, 0x0A07);  // 7.10
  EXPECT_FALSE(inOs2DosSession());
  ::testing::internal::CaptureStderr();
  setWindowTitle();
  restoreWindowTitle();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(DosSystem, TheHostTakesTheTimeSlice) {
  EXPECT_TRUE(releaseTimeSlice(1));
  EXPECT_TRUE(releaseTimeSlice(3));
  EXPECT_FALSE(releaseTimeSlice(0));
  Registers r;
  r.ax = 0x1681;  // another multiplex function leaves AX alone
  int2f(r);
  EXPECT_EQ(r.ax, 0x1681);
}

TEST(DosSystem, UnknownFunctionsFail) {
  Registers r;
  r.ax = 0x7300;
  int21(r);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kDosInvalidFunction);
}

TEST(DosSystem, EnvironmentEndsWithTheProgramPath) {
  HostArgs args({});
  startPlatform(args.argc(), args.argv());
  const char* p = environmentBlock();
  EXPECT_STREQ(p, "COMSPEC=C:\\COMMAND.COM");
  p += std::strlen(p) + 1;
  EXPECT_EQ(*p, '\0');
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(p[2], 0);
  ShortText program = paramStr(0);
  EXPECT_EQ(std::string(p + 3), std::string(program.chars, program.length));
}

}  // namespace
