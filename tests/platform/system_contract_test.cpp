// Memory, the time slice and the DOS window of OS/2 by platform.h on each layer.
#include "contract.h"

namespace {

TEST(System, FreeMemoryAsTheTargetCountsIt) {
  // OS/2: the smaller of the free memory and the largest a process may take;
  // DOS: its conventional memory, 8E00h paragraphs at the most; Windows: what
  // the system and the heap have free; POSIX: free memory and swap; both held
  // at 2^31 - 1.
  const PerLayer<int32_t> most = {0x1C000000, 0x8E00 * 16, 0x7FFFFFFF, 0x7FFFFFFF};
  int32_t free = freeMemory();
  EXPECT_GT(free, 65535 + 1000);
  EXPECT_LE(free, thisLayer(most));
}

TEST(System, TheTimeSliceAndTheWindow) {
  // The OS/2, Windows and POSIX layers do not give their slice away; the DOS
  // stand-in's host takes the multiplex call as OS/2 or Windows would.
  EXPECT_EQ(releaseTimeSlice(1), thisLayer<bool>({false, true, false, false}));
  EXPECT_FALSE(inOs2DosSession());
}

}  // namespace
