// Built with the DOS stand-in answering the version query as a DOS window of
// OS/2 does (20.30), and showing the window title calls on standard error.
#include <gtest/gtest.h>

#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"

namespace {

TEST(DosOs2Window, VersionTwentyThirtyMeansAnOs2Window) {
  Registers r;
  r.ax = 0x3000;
  int21(r);
  EXPECT_EQ(lowByte(r.ax), 20);
  EXPECT_EQ(highByte(r.ax), 30);
  EXPECT_TRUE(inOs2DosSession());
}

TEST(DosOs2Window, TitleIsSetAndGivenBack) {
  ::testing::internal::CaptureStderr();
  setWindowTitle();
  restoreWindowTitle();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "title: Q-Lume 0.06b\ntitle: \n");
}

}  // namespace
