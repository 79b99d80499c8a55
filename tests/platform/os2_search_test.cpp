#include <cstddef>

#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"
#include "temp_dir.h"

namespace {

std::string textOf(const ShortText& t) { return std::string(t.chars, t.length); }

std::vector<std::string> walk(const char* mask) {
  std::vector<std::string> names;
  ShortText name;
  for (bool found = findFirst(makeText(mask), &name); found; found = findNext(&name)) names.push_back(textOf(name));
  return names;
}

class Os2Search : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    writeHostFile("b.txt");
    writeHostFile("A.txt");
    writeHostFile("c.TXT");
    writeHostFile("Long File Name.txt");
    writeHostFile(".hidden.txt");
    writeHostFile("ro.txt", "ro", 0444);
    writeHostFile("noext");
    makeHostDir("dir.txt");
    makeHostDir("Sub");
    writeHostFile("Sub/inner.txt");
  }
};

TEST_F(Os2Search, WalksVisibleFilesByNameWithoutRegardToCase) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(walk("*.txt"), (Names{"A.txt", "b.txt", "c.TXT", "Long File Name.txt", "ro.txt"}));
  EXPECT_EQ(walk("*"), (Names{"A.txt", "b.txt", "c.TXT", "Long File Name.txt", "noext", "ro.txt"}));
  EXPECT_EQ(walk("?.TXT"), (Names{"A.txt", "b.txt", "c.TXT"}));
  EXPECT_EQ(walk("SUB\\*.*"), (Names{"inner.txt"}));
  EXPECT_EQ(walk("long file name.TXT"), (Names{"Long File Name.txt"}));
}

TEST_F(Os2Search, NothingMatches) {
  ShortText name;
  EXPECT_FALSE(findFirst(makeText("*.pkt"), &name));
  EXPECT_FALSE(findNext(&name));
  EXPECT_FALSE(findFirst(makeText(".hidden.txt"), &name));
  EXPECT_FALSE(findFirst(makeText("dir.txt"), &name));
  EXPECT_FALSE(findFirst(makeText("nodir\\*.txt"), &name));
}

TEST_F(Os2Search, AStartedSearchEndsAndFreesItsHandle) {
  // Far more walks than the system has search handles: each must give its handle back.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(walk("?.txt").size(), 3u) << i;
  ShortText name;
  ASSERT_TRUE(findFirst(makeText("*.txt"), &name));
  ASSERT_TRUE(findFirst(makeText("*.txt"), &name));  // a new search replaces the running one
  EXPECT_EQ(textOf(name), "A.txt");
}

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
