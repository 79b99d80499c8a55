// The directory search of platform.h on each layer: which names a mask
// finds, in which form, and searches one after another; and the listing of
// every file of a folder, beside a search.
#include "contract.h"
#include "search_folder.h"

namespace {

using Names = std::vector<std::string>;

Names walk(const char* mask) {
  Names names;
  ShortText name;
  for (bool found = findFirst(targetPath(mask), &name); found; found = findNext(&name)) names.push_back(str(name));
  return names;
}

using Search = SearchFolder;

TEST_F(Search, WalksTheVisibleFilesInTheTargetsNames) {
  // OS/2 finds the host's names without regard to case, sorted so; DOS finds
  // 8.3 names in upper case, and its "*" leaves the extension blank. POSIX
  // matches as the shell does: the case of a letter counts, "*.*" asks for a
  // dot, and the names come in the order of their bytes.
  struct Case {
    const char* mask;
    PerLayer<Names> found;
  };
  const Case cases[] = {
      {"*.txt",
       {{"A.txt", "b.txt", "c.TXT", "Long File Name.txt", "ro.txt"},
        {"A.TXT", "B.TXT", "C.TXT", "LONGFI~1.TXT", "RO.TXT"},
        {"A.txt", "b.txt", "c.TXT", "Long File Name.txt", "ro.txt"},
        {"A.txt", "Long File Name.txt", "b.txt", "ro.txt"}}},
      {"*.*",
       {{"A.txt", "b.txt", "c.TXT", "Long File Name.txt", "noext", "readme.text", "ro.txt"},
        {"A.TXT", "B.TXT", "C.TXT", "LONGFI~1.TXT", "NOEXT", "README~1.TEX", "RO.TXT"},
        {"A.txt", "b.txt", "c.TXT", "Long File Name.txt", "noext", "readme.text", "ro.txt"},
        {"A.txt", "Long File Name.txt", "b.txt", "c.TXT", "readme.text", "ro.txt"}}},
      {"*",
       {{"A.txt", "b.txt", "c.TXT", "Long File Name.txt", "noext", "readme.text", "ro.txt"},
        {"NOEXT"},
        {"A.txt", "b.txt", "c.TXT", "Long File Name.txt", "noext", "readme.text", "ro.txt"},
        {"A.txt", "Long File Name.txt", "b.txt", "c.TXT", "noext", "readme.text", "ro.txt"}}},
      {"?.TXT", {{"A.txt", "b.txt", "c.TXT"}, {"A.TXT", "B.TXT", "C.TXT"}, {"A.txt", "b.txt", "c.TXT"}, {"c.TXT"}}},
      {"?.txt",
       {{"A.txt", "b.txt", "c.TXT"}, {"A.TXT", "B.TXT", "C.TXT"}, {"A.txt", "b.txt", "c.TXT"}, {"A.txt", "b.txt"}}},
      {"Sub\\*.*", {{"inner.txt"}, {"INNER.TXT"}, {"inner.txt"}, {"inner.txt"}}},
      {"SUB\\*.*", {{"inner.txt"}, {"INNER.TXT"}, {"inner.txt"}, {}}},
      {"SUBFOL~1\\*.*", {{}, {"INNER.TXT"}, {}, {}}},
      {"long file name.TXT", {{"Long File Name.txt"}, {}, {"Long File Name.txt"}, {}}},
      {"Long File Name.txt", {{"Long File Name.txt"}, {}, {"Long File Name.txt"}, {"Long File Name.txt"}}},
      {"readme~1.*", {{}, {"README~1.TEX"}, {}, {}}},
      // What DOS makes of the long name is another name.
      {"readme.tex", {{}, {}, {}, {}}},
      // A hidden file: POSIX finds a dot file that the mask names with its dot, as the shell does.
      {".hidden.txt", {{}, {}, {}, {".hidden.txt"}}},
      {".*", {{}, {}, {}, {".hidden.txt"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(c.mask), thisLayer(c.found)) << c.mask;
}

TEST_F(Search, NothingMatches) {
  for (const char* mask : {"*.pkt", "HIDDEN~1.TXT", "dir.txt", "DIR.TXT", "nodir\\*.txt", "NODIR\\*.*"}) {
    ShortText name;
    EXPECT_FALSE(findFirst(targetPath(mask), &name)) << mask;
    EXPECT_FALSE(findNext(&name)) << mask;
  }
}

TEST_F(Search, AFoundNameOpensItsHostFile) {
  ShortText name;
  ASSERT_TRUE(findFirst(makeText(thisLayer<const char*>({"LONG*.*", "LONG*.*", "LONG*.*", "Long*"})), &name));
  EXPECT_EQ(contentOf(name), "long") << str(name);
}

TEST_F(Search, SearchesStartedOneAfterAnotherDoNotMix) {
  // Far more walks than OS/2 has search handles: each must give its handle back.
  const size_t threeOrTwo = thisLayer<size_t>({3, 3, 3, 2});  // POSIX: not c.TXT
  for (int i = 0; i < 40; ++i) ASSERT_EQ(walk("?.txt").size(), threeOrTwo) << i;
  ShortText name;
  ASSERT_TRUE(findFirst(makeText("*.TXT"), &name));
  ASSERT_TRUE(findFirst(makeText("*.TXT"), &name));  // a new search replaces the running one
  EXPECT_EQ(str(name), thisLayer<std::string>({"A.txt", "A.TXT", "A.txt", "c.TXT"}));
  ASSERT_TRUE(findFirst(makeText(thisLayer<const char*>({"NOEXT", "NOEXT", "NOEXT", "noext"})), &name));
  EXPECT_FALSE(findNext(&name));  // the newer search has ended
}

/// Every name a listing of folder gives, sorted: the listing promises no order.
Names listAll(const char* folder) {
  Names names;
  ShortText name;
  for (bool found = listFirst(targetPath(folder), &name); found; found = listNext(&name)) names.push_back(str(name));
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Search, AListingGivesEveryVisibleFileInTheTargetsNames) {
  // No folder and no hidden file; every name in any case, as the search shows it.
  struct Case {
    const char* folder;
    PerLayer<Names> listed;
  };
  const Names everyFile = {"A.txt", "Long File Name.txt", "b.txt", "c.TXT", "noext", "readme.text", "ro.txt"};
  const Case cases[] = {
      {"",
       {everyFile,
        {"A.TXT", "B.TXT", "C.TXT", "LONGFI~1.TXT", "NOEXT", "README~1.TEX", "RO.TXT"},
        everyFile,
        everyFile}},
      {"Sub\\", {{"inner.txt"}, {"INNER.TXT"}, {"inner.txt"}, {"inner.txt"}}},
      {"nodir\\", {{}, {}, {}, {}}},
  };
  for (const Case& c : cases) EXPECT_EQ(listAll(c.folder), thisLayer(c.listed)) << c.folder;
}

TEST_F(Search, AListingAndASearchGoOnSideBySide) {
  const Names threeOrTwo = thisLayer<Names>(
      {{"A.txt", "b.txt", "c.TXT"}, {"A.TXT", "B.TXT", "C.TXT"}, {"A.txt", "b.txt", "c.TXT"}, {"A.txt", "b.txt"}});
  // Far more listings than OS/2 has search handles: each must give its handle back.
  for (int i = 0; i < 40; ++i) {
    Names searched;
    Names listed;
    ShortText found;
    ShortText name;
    bool more = findFirst(makeText("?.txt"), &found);
    bool listing = listFirst(ShortText{}, &name);
    while (more || listing) {
      if (more) searched.push_back(str(found));
      if (listing) listed.push_back(str(name));
      more = more && findNext(&found);
      listing = listing && listNext(&name);
    }
    ASSERT_EQ(searched, threeOrTwo) << i;
    ASSERT_EQ(listed.size(), 7u) << i;
  }
  ShortText name;
  ASSERT_TRUE(listFirst(targetPath("Sub\\"), &name));
  ASSERT_TRUE(listFirst(targetPath("Sub\\"), &name));  // a new listing replaces the running one
  EXPECT_FALSE(listNext(&name));
}

}  // namespace
