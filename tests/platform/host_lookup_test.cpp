// Target path lookups keep the names of the directories they look into between
// calls, and DOS keeps the aliases it has shown. Whatever comes and goes in
// between, each lookup must give the entry that the rule, read off a fresh
// listing, gives.
#include <unistd.h>

#include <random>

#include "platform/standin_host/host_files.h"
#include "platform/standin_host/host_name_index.h"
#include "platform/standin_host/host_paths.h"
#include "temp_dir.h"

namespace {

/// The host name the target means by name in dir by the rule: OS/2 the exact
/// spelling, else the first name equal without regard to case; DOS the entry
/// shown under the 8.3 name, else the first name equal without regard to case.
std::string expectedHostName(const std::string& dir, const std::string& name, NameStyle style) {
  std::vector<HostEntry> entries;
  if (!listHostDirectory(dir, style, &entries)) return "";
  for (const HostEntry& e : entries) {
    if (style == NameStyle::Short83 ? e.shownName == dosNameOf(name) : e.hostName == name) return e.hostName;
  }
  for (const HostEntry& e : entries) {
    if (sameNameFolded(e.hostName, name)) return e.hostName;
  }
  return "";
}

/// The host name resolveTargetPath finds for path; empty when nothing is there.
std::string foundHostName(const std::string& path, NameStyle style) {
  ResolvedPath r;
  if (resolveTargetPath(path, style, &r) != HostError::None || !r.exists) return "";
  return r.hostPath.substr(r.hostPath.rfind('/') + 1);
}

// Spellings that fold alike, long names of one alias row that come and go, a
// name that is no 8.3 name for another reason, and one that holds a "~".
const std::vector<std::string> kHostNames = {
    "readme.txt",       "README.TXT",       "ReadMe.txt", "longfilename.text", "LongFileName.text",
    "longfilename.tex", "longfi~1.tex",     "packet.pkt", "PACKET.PKT",        "a+b.txt",
    "A+B.txt",          "verylongname.txt", "veryl.txt"};
const std::vector<std::string> kLookups = {
    "readme.txt",   "README.TXT",   "Readme.TXT",       "longfilename.text", "LONGFILENAME.TEXT", "LONGFI~1.TEX",
    "LONGFI~2.TEX", "LONGFI~3.TEX", "longfi~1.tex",     "PACKET.PKT",        "Packet.pkt",        "a+b.txt",
    "A+B.TXT",      "VERYLO~1.TXT", "verylongname.txt", "VERYL.TXT",         "missing.txt"};

class HostLookup : public TempDirTest {
 protected:
  /// Checks every lookup in sub, in both styles, against the rule.
  void expectLookupsFollowTheRule(const std::string& sub) {
    for (const std::string& name : kLookups) {
      for (NameStyle style : {NameStyle::Long, NameStyle::Short83}) {
        SCOPED_TRACE(name + (style == NameStyle::Long ? " (OS/2)" : " (DOS)"));
        std::string hostDir = root_ + "/" + sub;
        std::replace(hostDir.begin(), hostDir.end(), '\\', '/');
        EXPECT_EQ(foundHostName(sub + "\\" + name, style), expectedHostName(hostDir, name, style));
      }
    }
  }
};

TEST_F(HostLookup, FollowsTheRuleWhileFilesComeAndGo) {
  makeHostDir("in");
  std::mt19937 random(7);
  for (int step = 0; step < 150; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const std::string& name = kHostNames[random() % kHostNames.size()];
    std::string path = root_ + "/in/" + name;
    switch (random() % 3) {
      case 0:
        writeHostFile("in/" + name);
        break;
      case 1:
        unlink(path.c_str());
        break;
      default:
        rename(path.c_str(), (root_ + "/in/" + kHostNames[random() % kHostNames.size()]).c_str());
    }
    expectLookupsFollowTheRule("in");
  }
}

TEST_F(HostLookup, FollowsADirectoryReplacedUnderItsPath) {
  makeHostDir("top/in");
  writeHostFile("top/in/packet.pkt");
  expectLookupsFollowTheRule("top\\in");
  // The folder above goes; what is watched has not changed, but the path now
  // leads to another directory.
  ASSERT_EQ(rename((root_ + "/top").c_str(), (root_ + "/old").c_str()), 0);
  makeHostDir("top/in");
  writeHostFile("top/in/README.TXT");
  expectLookupsFollowTheRule("top\\in");
  EXPECT_EQ(foundHostName("top\\in\\readme.txt", NameStyle::Long), "README.TXT");
}

TEST_F(HostLookup, FollowsTheRuleInMoreDirectoriesThanItKeeps) {
  const int kDirectories = 40;
  for (int round = 0; round < 2; ++round) {
    for (int d = 0; d < kDirectories; ++d) {
      std::string sub = "d";
      sub += std::to_string(d);
      makeHostDir(sub);
      // Each round puts a spelling in front that sorts before the last one.
      writeHostFile(sub + (round == 0 ? "/readme.txt" : "/README.TXT"));
      SCOPED_TRACE(sub);
      expectLookupsFollowTheRule(sub);
    }
  }
}

TEST_F(HostLookup, FollowsTheRuleThroughTwoPathsToOneDirectory) {
  makeHostDir("in");
  ASSERT_EQ(symlink((root_ + "/in").c_str(), (root_ + "/alias").c_str()), 0);
  writeHostFile("in/readme.txt");
  expectLookupsFollowTheRule("in");
  expectLookupsFollowTheRule("alias");
  writeHostFile("in/README.TXT");
  writeHostFile("in/verylongname.txt");
  expectLookupsFollowTheRule("alias");
  expectLookupsFollowTheRule("in");
}

TEST_F(HostLookup, LinksShowAsWhatTheyLeadTo) {
  makeHostDir("in/sub");
  writeHostFile("in/target.txt", "text", 0444);
  ASSERT_EQ(symlink("target.txt", (root_ + "/in/link.txt").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (root_ + "/in/gone.txt").c_str()), 0);
  ASSERT_EQ(symlink("sub", (root_ + "/in/dirlink").c_str()), 0);
  const struct {
    const char* name;
    uint8_t attributes;
  } cases[] = {
      {"link.txt", kAttrReadOnly | kAttrArchive},
      {"gone.txt", kAttrArchive},  // a dangling link is an entry of its own
      {"dirlink", kAttrDirectory},
  };
  std::vector<HostEntry> listed;
  ASSERT_TRUE(listHostDirectory(root_ + "/in", NameStyle::Long, &listed));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (NameStyle style : {NameStyle::Long, NameStyle::Short83}) {
      ResolvedPath r;
      ASSERT_EQ(resolveTargetPath(std::string("in\\") + c.name, style, &r), HostError::None);
      EXPECT_TRUE(r.exists);
      EXPECT_EQ(r.entry.attributes, c.attributes);
    }
    auto e = std::find_if(listed.begin(), listed.end(), [&](const HostEntry& x) { return x.hostName == c.name; });
    ASSERT_NE(e, listed.end());
    EXPECT_EQ(e->attributes, c.attributes);
  }
}

/// Creates path as the stand-ins create a packet (held), then closes it.
HostError createHeldAndClose(const std::string& path, NameStyle style) {
  ResolvedPath r;
  HostError error = resolveTargetPath(path, style, &r);
  int fd = -1;
  if (error == HostError::None) error = hostCreateHeld(r, &fd);
  if (error == HostError::None) hostClose(fd);
  return error;
}

HostError renameTargetPath(const std::string& from, const std::string& to, NameStyle style) {
  ResolvedPath a;
  ResolvedPath b;
  HostError error = resolveTargetPath(from, style, &a);
  if (error == HostError::None) error = resolveTargetPath(to, style, &b);
  return error == HostError::None ? hostRename(a, b) : error;
}

TEST_F(HostLookup, SeesWhatAnotherProcessDoesBetweenTwoCalls) {
  // The stand-in's own creations and renamings and another process's, one
  // right after the other: the next call answers for what the folder holds.
  makeHostDir("out");
  for (NameStyle style : {NameStyle::Long, NameStyle::Short83}) {
    SCOPED_TRACE(style == NameStyle::Long ? "OS/2" : "DOS");
    ASSERT_EQ(createHeldAndClose("out\\ABCD0001.QLP", style), HostError::None);
    // Another process takes the packet name, spelled otherwise, before the
    // renaming: it must be refused, never made a second file of that name.
    writeHostFile("out/abcd0001.pkt");
    EXPECT_EQ(renameTargetPath("out\\ABCD0001.QLP", "out\\ABCD0001.PKT", style), HostError::FileExists);
    unlink((root_ + "/out/abcd0001.pkt").c_str());
    EXPECT_EQ(renameTargetPath("out\\ABCD0001.QLP", "out\\ABCD0001.PKT", style), HostError::None);
    // A name another process makes right after a creation is found; one it
    // takes away is gone.
    writeHostFile("out/abcd0002.qlp");
    EXPECT_EQ(createHeldAndClose("out\\ABCD0002.QLP", style), HostError::FileExists);
    EXPECT_EQ(foundHostName("out\\Abcd0002.qlp", style), "abcd0002.qlp");
    unlink((root_ + "/out/abcd0002.qlp").c_str());
    EXPECT_EQ(foundHostName("out\\ABCD0002.QLP", style), "");
    EXPECT_EQ(createHeldAndClose("out\\ABCD0002.QLP", style), HostError::None);
    // More notices between two calls than one read of them takes.
    for (int k = 0; k < 600; ++k) writeHostFile("out/burst" + std::to_string(k) + ".txt");
    EXPECT_EQ(foundHostName("out\\BURST599.TXT", style), "burst599.txt");
    std::filesystem::remove_all(root_ + "/out");
    makeHostDir("out");
  }
}

TEST_F(HostLookup, ARenamingLooksAtEachFolderItself) {
  // The old name's folder seen in the same call serves the new name only when
  // both lie in that folder: a read-only folder refuses either way.
  makeHostDir("out");
  makeHostDir("in");
  makeHostDir("locked");
  const struct {
    const char* from;
    const char* to;
    HostError expected;
  } cases[] = {
      {"out\\A.QLP", "out\\A.PKT", HostError::None},
      {"out\\A.PKT", "in\\A.PKT", HostError::None},
      {"in\\A.PKT", "locked\\A.PKT", HostError::AccessDenied},
      {"in\\A.PKT", "IN\\B.PKT", HostError::None},
      {"locked\\C.PKT", "out\\C.PKT", HostError::AccessDenied},
      {"locked\\C.PKT", "locked\\D.PKT", HostError::AccessDenied},
  };
  for (NameStyle style : {NameStyle::Long, NameStyle::Short83}) {
    SCOPED_TRACE(style == NameStyle::Long ? "OS/2" : "DOS");
    writeHostFile("out/A.QLP");
    writeHostFile("locked/C.PKT");
    setMode(root_ + "/locked", 0555);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
      // Each folder looked at in an earlier call is known to the resolution.
      EXPECT_EQ(foundHostName(c.to, style), "");
      EXPECT_EQ(renameTargetPath(c.from, c.to, style), c.expected);
    }
    setMode(root_ + "/locked", 0755);
    for (const char* gone : {"in/B.PKT", "locked/C.PKT"}) unlink((root_ + "/" + gone).c_str());
  }
}

TEST_F(HostLookup, FollowsTheRuleWhileAFolderFillsWithPackets) {
  // Hundreds of names, as a long text rolls packets over, made and renamed by
  // the stand-in itself, while another process adds, removes and respells
  // names in between: every lookup gives what a fresh listing gives.
  makeHostDir("out");
  std::mt19937 random(11);
  auto name = [](int k, const char* extension) {
    char text[32];
    std::snprintf(text, sizeof text, "%08X.%s", static_cast<unsigned>(k) * 2654435761u, extension);
    return std::string(text);
  };
  for (int k = 0; k < 600; ++k) {
    SCOPED_TRACE("packet " + std::to_string(k));
    ASSERT_EQ(createHeldAndClose("out\\" + name(k, "QLP"), NameStyle::Long), HostError::None);
    std::string other = name(static_cast<int>(random() % 600), "pkt");
    std::string otherPath = root_ + "/out/" + other;
    switch (random() % 4) {
      case 0:
        writeHostFile("out/" + other);
        break;
      case 1:
        unlink(otherPath.c_str());
        break;
      case 2:
        rename((root_ + "/out/" + name(k, "QLP")).c_str(), (root_ + "/out/" + name(k, "qlp")).c_str());
        break;
      default:
        break;
    }
    bool taken = std::filesystem::exists(root_ + "/out/" + name(k, "pkt"));
    HostError renamed = renameTargetPath("out\\" + name(k, "QLP"), "out\\" + name(k, "PKT"), NameStyle::Long);
    EXPECT_EQ(renamed, taken ? HostError::FileExists : HostError::None);
    for (const std::string& looked : {name(k, "PKT"), name(k, "qlp"), other, name(k / 2, "pkt")}) {
      SCOPED_TRACE(looked);
      EXPECT_EQ(foundHostName("out\\" + looked, NameStyle::Long),
                expectedHostName(root_ + "/out", looked, NameStyle::Long));
    }
  }
}

TEST_F(HostLookup, FindsNamesInALargeDirectory) {
  // More names than the lookups keep: the answers follow what comes and goes.
  makeHostDir("many");
  for (int k = 0; k < 4200; ++k) writeHostFile("many/f" + std::to_string(10000 + k) + ".txt");
  writeHostFile("many/Longer Name.text");
  EXPECT_EQ(foundHostName("many\\LONGER NAME.TEXT", NameStyle::Long), "Longer Name.text");
  EXPECT_EQ(foundHostName("many\\LONGER~1.TEX", NameStyle::Short83), "Longer Name.text");
  EXPECT_EQ(foundHostName("many\\F10999.TXT", NameStyle::Short83), "f10999.txt");
  EXPECT_EQ(foundHostName("many\\F11999.txt", NameStyle::Long), "f11999.txt");
  EXPECT_EQ(foundHostName("many\\f14200.TXT", NameStyle::Long), "");
  unlink((root_ + "/many/f10999.txt").c_str());
  writeHostFile("many/F10999.txt");
  writeHostFile("many/F14200.txt");
  EXPECT_EQ(foundHostName("many\\F10999.TXT", NameStyle::Short83), "F10999.txt");
  EXPECT_EQ(foundHostName("many\\f14200.TXT", NameStyle::Long), "F14200.txt");
  EXPECT_EQ(foundHostName("many\\f14201.txt", NameStyle::Long), "");
}

}  // namespace
