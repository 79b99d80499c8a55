// What only the OS/2 stand-in shows of the search: DosFindFirst and DosFindNext
// filling several entries at once, with their attributes.
#include <cstddef>

#include "platform/os2_standin/doscalls.h"
#include "search_folder.h"

namespace {

using Os2Search = SearchFolder;

TEST_F(Os2Search, SystemCallsFillSeveralEntriesAndTheirAttributes) {
  FILEFINDBUF3 buffers[4];
  HDIR handle = HDIR_CREATE;
  ULONG count = 3;
  // Hidden and directory entries asked for as well this time.
  ASSERT_EQ(DosFindFirst("*.txt", &handle, 0x37, buffers, sizeof buffers, &count, FIL_STANDARD), NO_ERROR);
  ASSERT_EQ(count, 3u);
  auto* first = buffers;
  auto* second = reinterpret_cast<FILEFINDBUF3*>(reinterpret_cast<char*>(first) + first->oNextEntryOffset);
  auto* third = reinterpret_cast<FILEFINDBUF3*>(reinterpret_cast<char*>(second) + second->oNextEntryOffset);
  EXPECT_STREQ(first->achName, ".hidden.txt");
  EXPECT_EQ(first->attrFile, FILE_HIDDEN | FILE_ARCHIVED);
  EXPECT_STREQ(second->achName, "A.txt");
  EXPECT_EQ(second->cbFile, 6u);
  EXPECT_STREQ(third->achName, "b.txt");
  // An entry takes its fixed part and its name: "c.TXT" fits, "dir.txt" no more.
  const ULONG oneEntry = offsetof(FILEFINDBUF3, achName) + 8;
  count = 10;
  ASSERT_EQ(DosFindNext(handle, buffers, 10, &count), ERROR_BUFFER_OVERFLOW);
  count = 10;
  ASSERT_EQ(DosFindNext(handle, buffers, oneEntry, &count), NO_ERROR);
  EXPECT_EQ(count, 1u);
  EXPECT_STREQ(buffers[0].achName, "c.TXT");
  count = 10;
  ASSERT_EQ(DosFindNext(handle, buffers, sizeof buffers, &count), NO_ERROR);
  EXPECT_EQ(count, 3u);
  EXPECT_STREQ(buffers[0].achName, "dir.txt");
  EXPECT_EQ(buffers[0].attrFile, FILE_DIRECTORY);
  count = 1;
  ASSERT_EQ(DosFindNext(handle, buffers, sizeof buffers, &count), ERROR_NO_MORE_FILES);
  EXPECT_EQ(DosFindClose(handle), NO_ERROR);
  EXPECT_EQ(DosFindClose(handle), ERROR_INVALID_HANDLE);
}

}  // namespace
