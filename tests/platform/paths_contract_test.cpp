// Full paths by expandPath of platform.h on each stand-in layer.
#include "contract.h"
#include "temp_dir.h"

namespace {

class Paths : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    makeHostDir("Long Directory");
    writeHostFile("Long Directory/note.txt", "found");
    std::filesystem::current_path(root_ + "/Long Directory");
  }
};

TEST_F(Paths, TheCurrentDirectoryShowsInTheTargetsForm) {
  std::string here = str(expandPath(ShortText{}));
  expectTargetForm(here, root_ + "/Long Directory");
  const std::string last = thisLayer<std::string>({"\\Long Directory", "\\LONGDI~1"});
  ASSERT_GE(here.size(), last.size());
  EXPECT_EQ(here.substr(here.size() - last.size()), last);
  // What the layer shows leads back to the same host file.
  std::string note = str(expandPath(makeText("note.txt")));
  EXPECT_EQ(note, here + thisLayer<std::string>({"\\note.txt", "\\NOTE.TXT"}));
  EXPECT_EQ(contentOf(makeText(note.c_str())), "found");
}

TEST_F(Paths, ExpandsAgainstTheCurrentDirectory) {
  // OS/2 keeps the case as given; DOS makes every letter upper case.
  std::string here = str(expandPath(ShortText{}));
  std::string parent = here.substr(0, here.rfind('\\'));
  std::string os2Drive = "c:" + here.substr(2);
  struct Case {
    const char* path;
    PerLayer<std::string> full;
  };
  const Case cases[] = {
      {"*.txt", {here + "\\*.txt", here + "\\*.TXT"}},
      {"In\\Mixed.Case", {here + "\\In\\Mixed.Case", here + "\\IN\\MIXED.CASE"}},
      {".", {here, here}},
      {"", {here, here}},
      {"..\\x.txt", {parent + "\\x.txt", parent + "\\X.TXT"}},
      {"a\\.\\b\\..\\c", {here + "\\a\\c", here + "\\A\\C"}},
      {"new\\", {here + "\\new\\", here + "\\NEW\\"}},
      {"a/b", {here + "\\a\\b", here + "\\A\\B"}},
      {"\\a\\b", {"C:\\a\\b", "C:\\A\\B"}},
      {"d:\\x\\..\\y", {"d:\\y", "D:\\Y"}},
      {"d:\\A\\..\\b", {"d:\\b", "D:\\B"}},
      {"C:\\..", {"C:\\", "C:\\"}},
      {"C:\\..\\..", {"C:\\", "C:\\"}},
      {"C:", {here, here}},
      {"c:", {os2Drive, here}},
      {"c:x.txt", {os2Drive + "\\x.txt", here + "\\X.TXT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(str(expandPath(makeText(c.path))), thisLayer(c.full)) << c.path;
}

}  // namespace
