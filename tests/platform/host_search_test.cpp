#include "platform/standin_host/host_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "temp_dir.h"

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(HostSearch, LongNameWildcards) {
  const MatchCase cases[] = {
      {"*.txt", "a.TXT", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "Long Name.txt", true},
      {"*", "anything.at.all", true},
      {"*.*", "noext", true},
      {"a*.t?t", "abc.tXt", true},
      {"a?", "a", false},
      {"?", "ab", false},
      {"file.*", "file", true},
      {"*.", "noext", true},
      {"*.", "a.txt", false},
      {"README", "readme", true},
      {"readme", "readme.txt", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(longNameMatches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(HostSearch, ShortNameWildcardsFillTheirField) {
  const MatchCase cases[] = {
      {"*.TXT", "A.TXT", true},     {"*.txt", "LONGNA~1.TXT", true}, {"*.TXT", "A.TX", false},
      {"*", "NOEXT", true},         {"*", "A.TXT", false},  // "*" leaves the extension blank
      {"*.*", "NOEXT", true},       {"*.*", "A.TXT", true},          {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},   {"A?.TXT", "ABC.TXT", false},    {"AB*XY.T", "ABCDEF.T", true},
      {"README.*", "README", true}, {"README", "README.TXT", false}, {"????????.???", "ABCDEFGH.ABC", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(shortNameMatches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

/// Sets the names a search reads into one batch for a test's length.
struct BatchNames {
  explicit BatchNames(size_t names) : kept(hostSearchBatchNames) { hostSearchBatchNames = names; }
  ~BatchNames() { hostSearchBatchNames = kept; }
  size_t kept;
};

// What a search over the folder hands out, one entry at a time.
std::vector<HostEntry> searchAll(const std::string& mask, NameStyle style) {
  HostSearch search;
  std::vector<HostEntry> found;
  if (startHostSearch(mask, style, 0, kAttrHidden | kAttrSystem | kAttrDirectory, &search) != HostError::None) {
    return found;
  }
  HostEntry e;
  while (nextHostMatch(&search, &e)) found.push_back(e);
  return found;
}

class HostSearchRun : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory(root_ + "/in");
    // Spellings that fold alike, long names that share their aliases' row, a
    // read-only file, a hidden one and folders, which the search leaves out.
    for (const char* name :
         {"b.txt", "B.TXT", "a.txt", "longfilename.txt", "longfilename2.txt", "Zed.dat", ".hidden"}) {
      writeHostFile(std::string("in/") + name, name);
    }
    writeHostFile("in/readonly.txt", "r", 0444);
    std::filesystem::create_directory(root_ + "/in/folder.txt");
    std::filesystem::create_directory(root_ + "/in/sub");
  }
};

// A search reads a batch of names at a time and looks at each entry when it
// hands it out: what it hands out is what the whole listing, read at once,
// shows, wherever the batches end (spellings that fold alike and names of one
// alias row on both sides of an edge).
TEST_F(HostSearchRun, HandsOutWhatTheListingShowsInItsOrder) {
  for (size_t batch : {1, 2, 3, 5, 1024}) {
    BatchNames names(batch);
    for (NameStyle style : {NameStyle::Long, NameStyle::Short83}) {
      for (const char* pattern : {"*.*", "*.txt", "L*", "b.txt", "*.none", "B~1.TXT", "LONGFI~2.*", "?.TXT"}) {
        SCOPED_TRACE(std::string(pattern) + (style == NameStyle::Long ? " (OS/2)" : " (DOS)") + " batch " +
                     std::to_string(batch));
        std::vector<HostEntry> listed;
        ASSERT_TRUE(listHostDirectory(root_ + "/in", style, &listed));
        std::vector<HostEntry> expected;
        for (const HostEntry& e : listed) {
          bool matches =
              style == NameStyle::Long ? longNameMatches(pattern, e.hostName) : shortNameMatches(pattern, e.shownName);
          if (matches && (e.attributes & (kAttrHidden | kAttrDirectory)) == 0) expected.push_back(e);
        }
        std::vector<HostEntry> found = searchAll(std::string("in\\") + pattern, style);
        ASSERT_EQ(found.size(), expected.size());
        for (size_t k = 0; k < found.size(); ++k) {
          EXPECT_EQ(found[k].hostName, expected[k].hostName);
          EXPECT_EQ(found[k].shownName, expected[k].shownName);
          EXPECT_EQ(found[k].attributes, expected[k].attributes);
          EXPECT_EQ(found[k].size, expected[k].size);
        }
      }
    }
  }
}

TEST_F(HostSearchRun, NamesThatComeAndGoMeanwhileAreSeenAsTheFolderShowsThem) {
  // Batches of two: after "a.txt" the search has read "B.TXT" as well. A name
  // taken out before its batch is read is not found, one that comes after the
  // last name read is, one that comes before it is not.
  BatchNames names(2);
  struct Case {
    NameStyle style;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {NameStyle::Long, {"a.txt", "B.TXT", "c.txt", "longfilename2.txt", "new.txt", "readonly.txt"}},
      {NameStyle::Short83, {"A.TXT", "B.TXT", "C.TXT", "LONGFI~1.TXT", "NEW.TXT", "READONLY.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style == NameStyle::Long ? "OS/2" : "DOS");
    TearDown();
    SetUp();
    HostSearch search;
    ASSERT_EQ(startHostSearch("in\\*.txt", c.style, 0, kAttrHidden | kAttrDirectory, &search), HostError::None);
    HostEntry e;
    ASSERT_TRUE(nextHostMatch(&search, &e));
    std::vector<std::string> found = {e.shownName};
    ASSERT_EQ(unlink((root_ + "/in/b.txt").c_str()), 0);
    ASSERT_EQ(unlink((root_ + "/in/longfilename.txt").c_str()), 0);
    writeHostFile("in/c.txt");
    writeHostFile("in/new.txt");
    writeHostFile("in/A0.txt");  // before the last name read
    while (nextHostMatch(&search, &e)) found.push_back(e.shownName);
    EXPECT_EQ(found, c.found);
  }
}

TEST_F(HostSearchRun, LeavesOutWhatIsGoneOrMadeAFolderMeanwhile) {
  HostSearch search;
  ASSERT_EQ(startHostSearch("in\\*.txt", NameStyle::Long, 0, kAttrHidden | kAttrDirectory, &search), HostError::None);
  HostEntry e;
  ASSERT_TRUE(nextHostMatch(&search, &e));
  EXPECT_EQ(e.hostName, "a.txt");
  ASSERT_EQ(unlink((root_ + "/in/b.txt").c_str()), 0);
  ASSERT_EQ(unlink((root_ + "/in/longfilename.txt").c_str()), 0);
  std::filesystem::create_directory(root_ + "/in/longfilename.txt");
  std::vector<std::string> rest;
  while (nextHostMatch(&search, &e)) rest.push_back(e.hostName);
  EXPECT_EQ(rest, (std::vector<std::string>{"B.TXT", "longfilename2.txt", "readonly.txt"}));
}

TEST_F(HostSearchRun, FindsNothingWhereEveryMatchIsLeftOut) {
  HostSearch search;
  EXPECT_EQ(startHostSearch("in\\s*", NameStyle::Long, 0, kAttrDirectory, &search), HostError::NoMoreFiles);
  EXPECT_EQ(startHostSearch("in\\s*", NameStyle::Long, kAttrDirectory, kAttrDirectory, &search), HostError::None);
}

}  // namespace
