#include "platform/platform.h"
#include "temp_dir.h"

namespace {

std::string textOf(const ShortText& t) { return std::string(t.chars, t.length); }

class Os2Paths : public TempDirTest {
 protected:
  /// The test directory in OS/2 form, "C:\..." with the host's spelling.
  std::string here() {
    std::string form = "C:" + root_;
    for (char& c : form) c = c == '/' ? '\\' : c;
    return form;
  }
};

TEST_F(Os2Paths, ExpandsAgainstTheCurrentDirectory) {
  makeHostDir("Sub Dir");
  std::filesystem::current_path(root_ + "/Sub Dir");
  std::string cwd = here() + "\\Sub Dir";
  std::string parent = here();
  struct Case {
    const char* path;
    std::string full;
  };
  const Case cases[] = {
      {"*.txt", cwd + "\\*.txt"},
      {"In\\Mixed.Case", cwd + "\\In\\Mixed.Case"},
      {".", cwd},
      {"", cwd},
      {"..\\x.txt", parent + "\\x.txt"},
      {"a\\.\\b\\..\\c", cwd + "\\a\\c"},
      {"new\\", cwd + "\\new\\"},
      {"a/b", cwd + "\\a\\b"},
      {"\\a\\b", "C:\\a\\b"},
      {"d:\\A\\..\\b", "d:\\b"},
      {"C:\\..\\..", "C:\\"},
      {"C:", cwd},
      {"c:x.txt", "c:" + cwd.substr(2) + "\\x.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textOf(expandPath(makeText(c.path))), c.full) << c.path;
  }
}

}  // namespace
