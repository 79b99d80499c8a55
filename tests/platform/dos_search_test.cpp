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

using Names = std::vector<std::string>;

class DosSearch : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    writeHostFile("b.txt");
    writeHostFile("A.txt");
    writeHostFile("c.TXT");
    writeHostFile("Long File Name.txt", "long");
    writeHostFile(".hidden.txt");
    writeHostFile("ro.txt", "ro", 0444);
    writeHostFile("noext");
    writeHostFile("readme.text");
    makeHostDir("dir.txt");
    makeHostDir("Sub Folder");
    writeHostFile("Sub Folder/inner.txt");
  }
};

TEST_F(DosSearch, WalksVisibleFilesInShortNames) {
  EXPECT_EQ(walk("*.txt"), (Names{"A.TXT", "B.TXT", "C.TXT", "LONGFI~1.TXT", "RO.TXT"}));
  EXPECT_EQ(walk("*.*"), (Names{"A.TXT", "B.TXT", "C.TXT", "LONGFI~1.TXT", "NOEXT", "README~1.TEX", "RO.TXT"}));
  EXPECT_EQ(walk("*"), (Names{"NOEXT"}));  // "*" leaves the extension blank
  EXPECT_EQ(walk("?.TXT"), (Names{"A.TXT", "B.TXT", "C.TXT"}));
  EXPECT_EQ(walk("SUBFOL~1\\*.*"), (Names{"INNER.TXT"}));
  EXPECT_EQ(walk("readme~1.*"), (Names{"README~1.TEX"}));
  EXPECT_EQ(walk("readme.tex"), Names{});  // what DOS makes of the long name is another name
}

TEST_F(DosSearch, NothingMatches) {
  ShortText name;
  EXPECT_FALSE(findFirst(makeText("*.pkt"), &name));
  EXPECT_FALSE(findFirst(makeText("HIDDEN~1.TXT"), &name));
  EXPECT_FALSE(findFirst(makeText("DIR.TXT"), &name));
  EXPECT_FALSE(findFirst(makeText("NODIR\\*.*"), &name));
  EXPECT_FALSE(findNext(&name));
}

TEST_F(DosSearch, AnAliasOpensItsHostFile) {
  ShortText name;
  ASSERT_TRUE(findFirst(makeText("LONG*.*"), &name));
  FileHandle file;
  ASSERT_EQ(openTextFile(name, &file), 0);
  char buffer[8];
  uint32_t got = 0;
  ASSERT_EQ(readFile(file, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "long");
  closeFile(file);
}

TEST_F(DosSearch, SearchesStartedOneAfterAnotherDoNotMix) {
  for (int i = 0; i < 20; ++i) ASSERT_EQ(walk("?.TXT").size(), 3u) << i;
  ShortText name;
  ASSERT_TRUE(findFirst(makeText("*.TXT"), &name));
  ASSERT_TRUE(findFirst(makeText("NOEXT"), &name));
  EXPECT_FALSE(findNext(&name));  // the newer search has ended
}

}  // namespace
