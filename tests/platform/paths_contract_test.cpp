// Full paths by expandPath of platform.h on each layer.
#include "contract.h"
#include "temp_dir.h"

namespace {

/// A table's answer for a layer where the case means nothing (a drive letter on
/// POSIX): the case is skipped there.
const std::string kNoMeaning = "<no meaning>";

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
  const std::string last =
      thisLayer<std::string>({"\\Long Directory", "\\LONGDI~1", "\\Long Directory", "/Long Directory"});
  ASSERT_GE(here.size(), last.size());
  EXPECT_EQ(here.substr(here.size() - last.size()), last);
  // What the layer shows leads back to the same host file.
  std::string note = str(expandPath(makeText("note.txt")));
  EXPECT_EQ(note, here + thisLayer<std::string>({"\\note.txt", "\\NOTE.TXT", "\\note.txt", "/note.txt"}));
  EXPECT_EQ(contentOf(makeText(note.c_str())), "found");
}

TEST_F(Paths, ExpandsAgainstTheCurrentDirectory) {
  // OS/2, Windows and POSIX keep the case as given; DOS makes every letter
  // upper case. POSIX knows no drive letters.
  std::string here = str(expandPath(ShortText{}));
  std::string parent = here.substr(0, here.rfind(kPathSeparator));
  std::string os2Drive = "c:" + here.substr(2);
  struct Case {
    const char* path;  ///< in the layer's form (targetPath)
    PerLayer<std::string> full;
  };
  const Case cases[] = {
      {"*.txt", {here + "\\*.txt", here + "\\*.TXT", here + "\\*.txt", here + "/*.txt"}},
      {"In\\Mixed.Case",
       {here + "\\In\\Mixed.Case", here + "\\IN\\MIXED.CASE", here + "\\In\\Mixed.Case", here + "/In/Mixed.Case"}},
      {".", {here, here, here, here}},
      {"", {here, here, here, here}},
      {"..\\x.txt", {parent + "\\x.txt", parent + "\\X.TXT", parent + "\\x.txt", parent + "/x.txt"}},
      {"a\\.\\b\\..\\c", {here + "\\a\\c", here + "\\A\\C", here + "\\a\\c", here + "/a/c"}},
      {"new\\", {here + "\\new\\", here + "\\NEW\\", here + "\\new\\", here + "/new/"}},
      {"a/b", {here + "\\a\\b", here + "\\A\\B", here + "\\a\\b", here + "/a/b"}},
      {"\\a\\b", {"C:\\a\\b", "C:\\A\\B", "C:\\a\\b", "/a/b"}},
      {"d:\\x\\..\\y", {"d:\\y", "D:\\Y", "d:\\y", kNoMeaning}},
      {"d:\\A\\..\\b", {"d:\\b", "D:\\B", "d:\\b", kNoMeaning}},
      {"C:\\..", {"C:\\", "C:\\", "C:\\", kNoMeaning}},
      {"C:\\..\\..", {"C:\\", "C:\\", "C:\\", kNoMeaning}},
      // Wine gives the current folder of a bare drive with its closing backslash.
      {"C:", {here, here, here + "\\", kNoMeaning}},
      {"c:", {os2Drive, here, here + "\\", kNoMeaning}},
      {"c:x.txt", {os2Drive + "\\x.txt", here + "\\X.TXT", here + "\\x.txt", kNoMeaning}},
  };
  for (const Case& c : cases) {
    if (thisLayer(c.full) == kNoMeaning) continue;
    EXPECT_EQ(str(expandPath(targetPath(c.path))), thisLayer(c.full)) << c.path;
  }
}

}  // namespace
