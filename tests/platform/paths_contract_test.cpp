// Full paths by expandPath of platform.h on each layer.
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
  const std::string last = thisLayer<std::string>({"\\Long Directory", "\\LONGDI~1", "\\Long Directory"});
  ASSERT_GE(here.size(), last.size());
  EXPECT_EQ(here.substr(here.size() - last.size()), last);
  // What the layer shows leads back to the same host file.
  std::string note = str(expandPath(makeText("note.txt")));
  EXPECT_EQ(note, here + thisLayer<std::string>({"\\note.txt", "\\NOTE.TXT", "\\note.txt"}));
  EXPECT_EQ(contentOf(makeText(note.c_str())), "found");
}

TEST_F(Paths, ExpandsAgainstTheCurrentDirectory) {
  // OS/2 and Windows keep the case as given; DOS makes every letter upper case.
  std::string here = str(expandPath(ShortText{}));
  std::string parent = here.substr(0, here.rfind('\\'));
  std::string os2Drive = "c:" + here.substr(2);
  struct Case {
    const char* path;
    PerLayer<std::string> full;
  };
  const Case cases[] = {
      {"*.txt", {here + "\\*.txt", here + "\\*.TXT", here + "\\*.txt"}},
      {"In\\Mixed.Case", {here + "\\In\\Mixed.Case", here + "\\IN\\MIXED.CASE", here + "\\In\\Mixed.Case"}},
      {".", {here, here, here}},
      {"", {here, here, here}},
      {"..\\x.txt", {parent + "\\x.txt", parent + "\\X.TXT", parent + "\\x.txt"}},
      {"a\\.\\b\\..\\c", {here + "\\a\\c", here + "\\A\\C", here + "\\a\\c"}},
      {"new\\", {here + "\\new\\", here + "\\NEW\\", here + "\\new\\"}},
      {"a/b", {here + "\\a\\b", here + "\\A\\B", here + "\\a\\b"}},
      {"\\a\\b", {"C:\\a\\b", "C:\\A\\B", "C:\\a\\b"}},
      {"d:\\x\\..\\y", {"d:\\y", "D:\\Y", "d:\\y"}},
      {"d:\\A\\..\\b", {"d:\\b", "D:\\B", "d:\\b"}},
      {"C:\\..", {"C:\\", "C:\\", "C:\\"}},
      {"C:\\..\\..", {"C:\\", "C:\\", "C:\\"}},
      // Wine gives the current folder of a bare drive with its closing backslash.
      {"C:", {here, here, here + "\\"}},
      {"c:", {os2Drive, here, here + "\\"}},
      {"c:x.txt", {os2Drive + "\\x.txt", here + "\\X.TXT", here + "\\x.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(str(expandPath(makeText(c.path))), thisLayer(c.full)) << c.path;
}

}  // namespace
