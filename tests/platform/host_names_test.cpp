#include "platform/standin_host/host_names.h"

#include <set>

#include "temp_dir.h"

namespace {

TEST(HostNames, ShortNameRules) {
  struct Case {
    const char* name;
    bool isShort;
    const char* dosName;
  };
  const Case cases[] = {
      {"README.TXT", true, "README.TXT"},
      {"readme.txt", true, "README.TXT"},  // lower case is only a spelling
      {"A", true, "A"},
      {"Q$Lume.$$$", true, "Q$LUME.$$$"},
      {"ABCDEFGH.ABC", true, "ABCDEFGH.ABC"},
      {"ABCDEFGHI", false, "ABCDEFGH"},
      {"readme.text", false, "README.TEX"},
      {"longfilename.txt", false, "LONGFILE.TXT"},
      {"a.b.c", false, "A.B"},
      {"a b.txt", false, "A B.TXT"},
      {"a+b", false, "A+B"},
      {".profile", false, ".PRO"},
      {"name.", false, "NAME"},
      {"*.txt", false, "*.TXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isShortName(c.name), c.isShort) << c.name;
    EXPECT_EQ(dosNameOf(c.name), c.dosName) << c.name;
  }
}

TEST(HostNames, ListingOrderFoldsToUpperCase) {
  struct Case {
    const char* a;
    const char* b;
  };
  // Each a comes before its b.
  const Case cases[] = {
      {"a.txt", "B.txt"}, {"A.txt", "b.txt"}, {"aZ", "a_"},  // "_" sorts after the letters
      {"A", "a"},                                            // equal when folded: bytes decide
      {"ab", "abc"},      {"a b", "a.b"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(nameBefore(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_FALSE(nameBefore(c.b, c.a)) << c.b << " !< " << c.a;
  }
  EXPECT_TRUE(sameNameFolded("ReadMe.Txt", "README.TXT"));
  EXPECT_FALSE(sameNameFolded("readme.txt", "readme.tx"));
}

class HostListing : public TempDirTest {};

TEST_F(HostListing, ShowsShortNamesAndAliasesInOrder) {
  writeHostFile("readme.txt");
  writeHostFile("Long Name One.txt");
  writeHostFile("Long Name Two.txt");
  writeHostFile("LONGNA~1.TXT");  // a real short name takes the first alias number
  writeHostFile("x.y.z");
  writeHostFile(".profile");
  writeHostFile("Alpha.c", "", 0444);
  makeHostDir("Sub");

  std::vector<HostEntry> entries;
  ASSERT_TRUE(listHostDirectory(root_, NameStyle::Short83, &entries));
  struct Expected {
    const char* host;
    const char* shown;
    uint8_t attributes;
  };
  const Expected expected[] = {
      {".profile", "PROFIL~1", kAttrHidden | kAttrArchive},
      {"Alpha.c", "ALPHA.C", kAttrReadOnly | kAttrArchive},
      {"Long Name One.txt", "LONGNA~2.TXT", kAttrArchive},
      {"Long Name Two.txt", "LONGNA~3.TXT", kAttrArchive},
      {"LONGNA~1.TXT", "LONGNA~1.TXT", kAttrArchive},
      {"readme.txt", "README.TXT", kAttrArchive},
      {"Sub", "SUB", kAttrDirectory},
      {"x.y.z", "XY~1.Z", kAttrArchive},
  };
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].hostName, expected[i].host) << i;
    EXPECT_EQ(entries[i].shownName, expected[i].shown) << i;
    EXPECT_EQ(entries[i].attributes, expected[i].attributes) << i;
  }
}

TEST_F(HostListing, LongStyleShowsHostNames) {
  writeHostFile("Long Name.txt");
  writeHostFile("b");
  std::vector<HostEntry> entries;
  ASSERT_TRUE(listHostDirectory(root_, NameStyle::Long, &entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].shownName, "b");
  EXPECT_EQ(entries[1].shownName, "Long Name.txt");
}

TEST_F(HostListing, ManyAliasesStayUniqueAndEightCharactersLong) {
  for (int i = 0; i < 12; ++i) writeHostFile("commonprefix" + std::to_string(i) + ".text");
  std::vector<HostEntry> entries;
  ASSERT_TRUE(listHostDirectory(root_, NameStyle::Short83, &entries));
  std::set<std::string> shown;
  for (const HostEntry& e : entries) {
    EXPECT_TRUE(isShortName(e.shownName)) << e.shownName;
    shown.insert(e.shownName);
  }
  EXPECT_EQ(shown.size(), entries.size());
  EXPECT_EQ(shown.count("COMMON~9.TEX"), 1u);
  EXPECT_EQ(shown.count("COMMO~10.TEX"), 1u);
}

TEST_F(HostListing, AliasesAreTheFirstFreeNumberCountedFromOne) {
  // Two rows of aliases (ABCDEF~n, ABCDEG~n) that meet from ~10 on (ABCDE~10),
  // with real short names in the way: every alias must be the one a count from
  // ~1 past every name taken so far, in listing order, gives.
  std::vector<std::string> created = {"ABCDE~10.TXT", "ABCDEF~3.TXT", "abcdeg~2.txt"};
  for (int i = 0; i < 14; ++i) {
    created.push_back("abcdefx" + std::to_string(i) + ".txt");
    created.push_back("abcdegy" + std::to_string(i) + ".txt");
    created.push_back("abcdef z" + std::to_string(i) + ".txt");
  }
  for (const std::string& name : created) writeHostFile(name);
  std::vector<HostEntry> entries;
  ASSERT_TRUE(listHostDirectory(root_, NameStyle::Short83, &entries));
  std::vector<std::string> names;
  std::vector<std::string> shown;
  for (const HostEntry& e : entries) {
    names.push_back(e.hostName);
    shown.push_back(e.shownName);
  }
  auto counted = [](const std::vector<std::string>& hostNames) {
    std::vector<std::string> shown(hostNames.size());
    std::set<std::string> taken;
    for (size_t k = 0; k < hostNames.size(); ++k) {
      if (isShortName(hostNames[k]) && taken.insert(upperName(hostNames[k])).second) shown[k] = upperName(hostNames[k]);
    }
    for (size_t k = 0; k < hostNames.size(); ++k) {
      if (!shown[k].empty()) continue;
      std::string dot = hostNames[k].substr(hostNames[k].rfind('.'));
      std::string base = upperName(hostNames[k].substr(0, hostNames[k].rfind('.')));
      base.erase(std::remove(base.begin(), base.end(), ' '), base.end());
      for (int n = 1;; ++n) {
        std::string tail = "~" + std::to_string(n);
        std::string alias = base.substr(0, 8 - tail.size()) + tail + upperName(dot);
        if (taken.insert(alias).second) {
          shown[k] = alias;
          break;
        }
      }
    }
    return shown;
  };
  EXPECT_EQ(shown, counted(names));
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), names.size());
}

}  // namespace
