#include "platform/platform.h"
#include "temp_dir.h"

namespace {

std::string textOf(const ShortText& t) { return std::string(t.chars, t.length); }

class DosPaths : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    makeHostDir("Long Directory");
    writeHostFile("Long Directory/note.txt", "found");
    std::filesystem::current_path(root_ + "/Long Directory");
  }
};

TEST_F(DosPaths, TheCurrentDirectoryShowsInShortNames) {
  std::string here = textOf(expandPath(ShortText{}));
  ASSERT_EQ(here.substr(0, 3), "C:\\");
  ASSERT_GE(here.size(), 9u);
  EXPECT_EQ(here.substr(here.size() - 9), "\\LONGDI~1");
  for (char c : here) EXPECT_FALSE(c >= 'a' && c <= 'z') << here;
  // What DOS shows leads back to the same host file.
  std::string note = textOf(expandPath(makeText("note.txt")));
  EXPECT_EQ(note, here + "\\NOTE.TXT");
  FileHandle file;
  ASSERT_EQ(openTextFile(makeText(note.c_str()), &file), 0);
  char buffer[8];
  uint32_t got = 0;
  ASSERT_EQ(readFile(file, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "found");
  closeFile(file);
}

TEST_F(DosPaths, ExpandsToUpperCase) {
  std::string here = textOf(expandPath(ShortText{}));
  std::string parent = here.substr(0, here.rfind('\\'));
  struct Case {
    const char* path;
    std::string full;
  };
  const Case cases[] = {
      {"*.txt", here + "\\*.TXT"},
      {"In\\Mixed.Case", here + "\\IN\\MIXED.CASE"},
      {".", here},
      {"..\\x.txt", parent + "\\X.TXT"},
      {"a\\.\\b\\..\\c", here + "\\A\\C"},
      {"new\\", here + "\\NEW\\"},
      {"\\a\\b", "C:\\A\\B"},
      {"d:\\x\\..\\y", "D:\\Y"},
      {"C:\\..", "C:\\"},
      {"c:", here},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textOf(expandPath(makeText(c.path))), c.full) << c.path;
  }
}

}  // namespace
