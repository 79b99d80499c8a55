// What only the OS/2 stand-in shows of the file calls: DosOpen's checks of its modes.
#include "platform/os2_standin/doscalls.h"
#include "temp_dir.h"

namespace {

TEST(Os2Files, OpenRejectsBadModes) {
  HFILE handle = 0;
  ULONG action = 0;
  EXPECT_EQ(DosOpen("x", &handle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, nullptr),
            ERROR_INVALID_PARAMETER);  // no sharing mode
  EXPECT_EQ(
      DosOpen("x", &handle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, 3 | OPEN_SHARE_DENYNONE, nullptr),
      ERROR_INVALID_ACCESS);
}

}  // namespace
