#include "platform/standin_host/host_names.h"

#include <cstdio>
#include <set>

#include "platform/standin_host/host_paths.h"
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

/// The DOS names of host names in listing order by the count the aliases
/// follow: 8.3 names as themselves (their first spelling), then each other
/// name, in listing order, under the first alias from ~1 on that no name before
/// has taken. Only for names of letters, digits, blanks and one dot.
std::vector<std::string> countedShortNames(const std::vector<std::string>& hostNames) {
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
      std::string alias = base.substr(0, 8 - tail.size()) + tail + upperName(dot).substr(0, 4);
      if (taken.insert(alias).second) {
        shown[k] = alias;
        break;
      }
    }
  }
  return shown;
}

/// The listing of folder below the test directory, host name and shown name.
std::vector<std::pair<std::string, std::string>> shortListing(const std::string& folder) {
  std::vector<HostEntry> entries;
  std::vector<std::pair<std::string, std::string>> listed;
  if (!listHostDirectory(folder, NameStyle::Short83, &entries)) return listed;
  for (const HostEntry& e : entries) listed.emplace_back(e.hostName, e.shownName);
  return listed;
}

std::string numbered(const char* format, int k) {
  char name[64];
  std::snprintf(name, sizeof name, format, k);
  return name;
}

TEST_F(HostListing, AliasesAreTheFirstFreeNumberCountedFromOne) {
  // Many names of one row, which go on past ~9 and ~99 with a shorter base;
  // rows that meet there; real short names in the way; bases shorter than six
  // characters, which rows with longer bases meet only much later. Every alias
  // must be the one the count gives, and lead back to its name.
  struct Case {
    const char* label;
    std::vector<std::string> names;
    std::vector<std::pair<std::string, std::string>> some;  ///< host name, alias
  };
  std::vector<Case> cases(4);
  cases[0].label = "one row of 120";
  for (int k = 0; k < 120; ++k) cases[0].names.push_back(numbered("abcdefgh%03d.txt", k));
  cases[0].some = {{"abcdefgh000.txt", "ABCDEF~1.TXT"}, {"abcdefgh008.txt", "ABCDEF~9.TXT"},
                   {"abcdefgh009.txt", "ABCDE~10.TXT"}, {"abcdefgh098.txt", "ABCDE~99.TXT"},
                   {"abcdefgh099.txt", "ABCD~100.TXT"}, {"abcdefgh119.txt", "ABCD~120.TXT"}};
  cases[1].label = "two rows that meet from ~10 on, short names in the way";
  cases[1].names = {"ABCDE~10.TXT", "ABCDEF~3.TXT", "abcdeg~2.txt"};
  for (int k = 0; k < 14; ++k) {
    cases[1].names.push_back(numbered("abcdefx%d.txt", k));
    cases[1].names.push_back(numbered("abcdegy%d.txt", k));
    cases[1].names.push_back(numbered("abcdef z%d.txt", k));
  }
  cases[1].some = {{"abcdef z0.txt", "ABCDEF~1.TXT"},
                   {"abcdef z1.txt", "ABCDEF~2.TXT"},
                   {"abcdef z10.txt", "ABCDEF~4.TXT"},
                   {"abcdeg~2.txt", "ABCDEG~2.TXT"}};
  cases[2].label = "short bases beside long ones";
  cases[2].names = {"a b.txt", "a  b.txt", "a b .txt", "ab cdefgh.txt", "abcdefgh.txt2", "AB~2.TXT"};
  cases[2].some = {{"a b.txt", "AB~4.TXT"},
                   {"a b .txt", "AB~3.TXT"},
                   {"a  b.txt", "AB~1.TXT"},
                   {"ab cdefgh.txt", "ABCDEF~1.TXT"},
                   {"AB~2.TXT", "AB~2.TXT"}};
  cases[3].label = "spellings that fold alike";
  cases[3].names = {"readme.txt", "README.TXT", "ReadMe.txt", "README~1.TXT", "readme.text"};
  cases[3].some = {{"README.TXT", "README.TXT"}, {"ReadMe.txt", "README~2.TXT"}, {"readme.text", "README~1.TEX"}};
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(cases[c].label);
    std::string folder = "f" + std::to_string(c);
    makeHostDir(folder);
    for (const std::string& name : cases[c].names) writeHostFile(folder + "/" + name);
    auto listed = shortListing(root_ + "/" + folder);
    ASSERT_EQ(listed.size(), cases[c].names.size());
    std::vector<std::string> hostNames;
    std::vector<std::string> shown;
    for (const auto& [host, alias] : listed) {
      hostNames.push_back(host);
      shown.push_back(alias);
    }
    EXPECT_EQ(shown, countedShortNames(hostNames));
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size());
    for (const auto& pair : cases[c].some) {
      EXPECT_NE(std::find(listed.begin(), listed.end(), pair), listed.end()) << pair.first << " " << pair.second;
    }
    for (const auto& [host, alias] : listed) {
      ResolvedPath r;
      ASSERT_EQ(resolveTargetPath(folder + "\\" + alias, NameStyle::Short83, &r), HostError::None);
      EXPECT_TRUE(r.exists) << alias;
      EXPECT_EQ(r.entry.hostName, host) << alias;
    }
  }
}

TEST_F(HostListing, AnAliasStaysWithItsNameThroughTheRun) {
  // Names that sort before come, the name before it goes, an 8.3 name takes its
  // alias: an alias shown once changes only in the last case, and every alias
  // leads back to its name.
  using Listing = std::vector<std::pair<std::string, std::string>>;
  struct Step {
    const char* add;
    const char* remove;
    Listing listed;
  };
  const Step steps[] = {
      {nullptr, nullptr, {{"Long Name One.txt", "LONGNA~1.TXT"}, {"Long Name Two.txt", "LONGNA~2.TXT"}}},
      {"Long Name Abc.txt",
       nullptr,
       {{"Long Name Abc.txt", "LONGNA~3.TXT"},
        {"Long Name One.txt", "LONGNA~1.TXT"},
        {"Long Name Two.txt", "LONGNA~2.TXT"}}},
      {nullptr, "Long Name One.txt", {{"Long Name Abc.txt", "LONGNA~3.TXT"}, {"Long Name Two.txt", "LONGNA~2.TXT"}}},
      {"Long Name Zed.txt",
       nullptr,
       {{"Long Name Abc.txt", "LONGNA~3.TXT"},
        {"Long Name Two.txt", "LONGNA~2.TXT"},
        {"Long Name Zed.txt", "LONGNA~1.TXT"}}},
      {"LONGNA~2.TXT",
       nullptr,
       {{"Long Name Abc.txt", "LONGNA~3.TXT"},
        {"Long Name Two.txt", "LONGNA~4.TXT"},
        {"Long Name Zed.txt", "LONGNA~1.TXT"},
        {"LONGNA~2.TXT", "LONGNA~2.TXT"}}},
  };
  writeHostFile("Long Name One.txt");
  writeHostFile("Long Name Two.txt");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.add != nullptr ? step.add : step.remove != nullptr ? step.remove : "start");
    if (step.add != nullptr) writeHostFile(step.add);
    if (step.remove != nullptr) std::filesystem::remove(root_ + "/" + step.remove);
    EXPECT_EQ(shortListing(root_), step.listed);
    for (const auto& [host, alias] : step.listed) {
      ResolvedPath r;
      ASSERT_EQ(resolveTargetPath(alias, NameStyle::Short83, &r), HostError::None);
      EXPECT_EQ(r.entry.hostName, host) << alias;
    }
  }
}

}  // namespace
