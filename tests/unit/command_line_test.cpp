#include "run/command_line.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <map>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "packet/per_file_run.h"
#include "platform/target.h"
#include "run/driver.h"
#include "target_answers.h"
#include "text/idle.h"
#include "text_support.h"
#include "time/serial.h"
#include "time/timestamp.h"
#include "usage_screen.h"

namespace {

using Fields = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

/// Every RunSettings field as text, so one comparison shows all differences.
Fields fieldsOf(const RunSettings& s) {
  return {
      {"area", str(s.areaTag)},
      {"dir", str(s.packetDir)},
      {"fromName", str(s.fromName)},
      {"msgId", str(s.fromMsgIdAddress)},
      {"from", str(s.fromAddress)},
      {"toName", str(s.toName)},
      {"to", str(s.toAddress)},
      {"dest", str(s.packetDestination)},
      {"subject", str(s.subject)},
      {"origin", str(s.origin)},
      {"msgKb", std::to_string(s.messageSizeKb)},
      {"pktBytes", std::to_string(s.packetSizeBytes)},
      {"netmail", s.isNetmail ? "yes" : "no"},
      {"packet", str(s.packetName)},
  };
}

/// What "-Aecho -F,2:5020/1" gives with the clock at tick 0.
Fields echomailDefaults() {
  return {
      {"area", "echo"},         {"dir", ""},
      {"fromName", "Q-Lume"},   {"msgId", "2:5020/1"},
      {"from", "2:5020/1"},     {"toName", "All"},
      {"to", "2:5020/1"},       {"dest", ""},
      {"subject", "Something"}, {"origin", "-=( Automatically posted message )=-"},
      {"msgKb", "8"},           {"pktBytes", "262144"},
      {"netmail", "no"},        {"packet", "00000001.pkt"},
  };
}

/// What "-F,1:234/5 -T,1:234/6" gives with the clock at tick 0.
Fields netmailDefaults() {
  Fields f = echomailDefaults();
  f["area"] = "netmail";
  f["netmail"] = "yes";
  f["msgId"] = f["from"] = "1:234/5";
  f["toName"] = "SysOp";
  f["to"] = f["dest"] = "1:234/6";
  return f;
}

const std::vector<std::string> kEcho = {"-Aecho", "-F,2:5020/1"};
const std::vector<std::string> kNet = {"-F,1:234/5", "-T,1:234/6"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// A regular expression that matches exactly these bytes and nothing else.
std::string exactly(const std::string& bytes) {
  std::string re = "^";
  for (char c : bytes) {
    if (std::string(".[]{}()\\*+?^$|").find(c) != std::string::npos) re += '\\';
    re += c;
  }
  return re + "$";
}

/// Parses the command line; the exit code when the parse ended the run, else -1.
int parseOrExitCode() {
  std::jmp_buf jump;
  fake.exitJump = &jump;
  int code = -1;
  if (setjmp(jump) == 0) {
    parseCommandLine();
  } else {
    code = fake.exitCode;
  }
  fake.exitJump = nullptr;
  return code;
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    lastTimestamp = 0;
  }

  /// Parameters 2 and later; parameter 1 is the input mask.
  void setArgs(const std::vector<std::string>& args) {
    serialState = 0;  // as the driver seeds it at tick 0
    fake.console.clear();
    fake.params.resize(1);
    fake.params.push_back("in.txt");
    fake.params.insert(fake.params.end(), args.begin(), args.end());
  }
};

struct SettingsCase {
  const char* name;
  std::vector<std::string> args;
  Fields base;
  Fields changes;
};

TEST_F(CommandLineTest, FillsEverySetting) {
  const bool dos = kTarget == Target::Dos;
  const std::vector<std::string> fillers(252, "w");
  const SettingsCase cases[] = {
      {"echomail defaults", kEcho, echomailDefaults(), {}},
      {"netmail defaults", kNet, netmailDefaults(), {}},
      {"-A alone is netmail", kNet + Args{"-A"}, netmailDefaults(), {}},
      {"NETMAIL keeps its case", Args{"-ANETMAIL"} + kNet, netmailDefaults(), {{"area", "NETMAIL"}}},
      {"word among switches ignored", {"-Aecho", "stray", "-F,2:5020/1"}, echomailDefaults(), {}},
      // Sender
      {"msgid and sender address apart",
       {"-Aecho", "-FJohn,1:234/5,1:234/6"},
       echomailDefaults(),
       {{"fromName", "John"}, {"msgId", "1:234/5"}, {"from", "1:234/6"}, {"to", "1:234/6"}}},
      {"0:0/0 is Failure",
       {"-Aecho", "-F,0:0/0"},
       echomailDefaults(),
       {{"msgId", "Failure"}, {"from", "Failure"}, {"to", "Failure"}}},
      {"addresses made canonical", {"-Aecho", "-F,2:5020/1.0, 2:05020/001"}, echomailDefaults(), {}},
      // Area and packet directory
      {"separator added to dir",
       {native("-Aecho,C:\\OUT"), "-F,2:5020/1"},
       echomailDefaults(),
       {{"dir", native("C:\\OUT\\")}}},
      {"no second separator",
       {native("-Aecho,C:\\OUT\\"), "-F,2:5020/1"},
       echomailDefaults(),
       {{"dir", native("C:\\OUT\\")}}},
      {"empty dir is the current one", {"-Aecho,", "-F,2:5020/1"}, echomailDefaults(), {{"dir", native(".\\")}}},
      {"quote in -A is ordinary", {"-A\"echo", "-F,2:5020/1"}, echomailDefaults(), {{"area", "\"echo"}}},
      // Recipient and packet destination
      {"echomail recipient",
       kEcho + Args{"-TSysop,1:234/5,1:234/0"},
       echomailDefaults(),
       {{"toName", "Sysop"}, {"to", "1:234/5"}, {"dest", "1:234/0"}}},
      {"destination as typed",
       kEcho + Args{"-T,1:234/5.0"},
       echomailDefaults(),
       {{"to", "1:234/5"}, {"dest", "1:234/5.0"}}},
      {"echomail bad recipient falls back",
       kEcho + Args{"-TBoss,garbage"},
       echomailDefaults(),
       {{"toName", "Boss"}, {"dest", "garbage"}}},
      {"recipient name only", kEcho + Args{"-TBoss"}, echomailDefaults(), {{"toName", "Boss"}}},
      // Sizes
      {"-M0", kEcho + Args{"-M0"}, echomailDefaults(), {}},
      {"-Mabc", kEcho + Args{"-Mabc"}, echomailDefaults(), {}},
      {"-M61 echomail", kEcho + Args{"-M61"}, echomailDefaults(), {}},
      {"-M60 echomail", kEcho + Args{"-M60"}, echomailDefaults(), {{"msgKb", "60"}}},
      {"-M31 netmail", kNet + Args{"-M31"}, netmailDefaults(), {}},
      {"-M30 netmail", kNet + Args{"-M30"}, netmailDefaults(), {{"msgKb", "30"}}},
      {"-M8,4", kEcho + Args{"-M8,4"}, echomailDefaults(), {}},
      {"-M8,8", kEcho + Args{"-M8,8"}, echomailDefaults(), {{"pktBytes", "8192"}}},
      {"-M,100", kEcho + Args{"-M,100"}, echomailDefaults(), {{"pktBytes", "102400"}}},
      {"-M20", kEcho + Args{"-M20"}, echomailDefaults(), {{"msgKb", "20"}}},
      {"largest packet size",
       kEcho + Args{"-M1,2097151"},
       echomailDefaults(),
       {{"msgKb", "1"}, {"pktBytes", "2147482624"}}},
      {"packet size held",
       kEcho + Args{"-M1,2097152"},
       echomailDefaults(),
       {{"msgKb", "1"}, {"pktBytes", "2147482624"}}},
      {"packet size held from hex",
       kEcho + Args{"-M1,$7FFFFFFF"},
       echomailDefaults(),
       {{"msgKb", "1"}, {"pktBytes", "2147482624"}}},
      // DOS keeps the low 16 bits of the message size before the range test.
      {"-M65537,1", kEcho + Args{"-M65537,1"}, echomailDefaults(),
       dos ? Fields{{"msgKb", "1"}, {"pktBytes", "1024"}} : Fields{}},
      {"-M-65535", kEcho + Args{"-M-65535"}, echomailDefaults(), dos ? Fields{{"msgKb", "1"}} : Fields{}},
      // Subject and origin
      {"quoted subject across parameters",
       kEcho + Args{"-S\"Hello", "world\"", "-OHome"},
       echomailDefaults(),
       {{"subject", "Hello world"}, {"origin", "Home"}}},
      {"text behind the closing quote", kEcho + Args{"-S\"Hi\"there"}, echomailDefaults(), {{"subject", "Hi"}}},
      {"empty quotes give the default", kEcho + Args{"-S\"\""}, echomailDefaults(), {}},
      {"unclosed quote takes the rest",
       kEcho + Args{"-S\"Hello", "-x"},
       echomailDefaults(),
       {{"subject", "Hello -x "}}},
      {"quoted sender name",
       {"-F\"John", "Smith\",1:234/5", "-Aecho"},
       echomailDefaults(),
       {{"fromName", "John Smith"}, {"msgId", "1:234/5"}, {"from", "1:234/5"}, {"to", "1:234/5"}}},
      {"quoted recipient name",
       kEcho + Args{"-T\"Big", "Boss\",1:234/5,1:234/7"},
       echomailDefaults(),
       {{"toName", "Big Boss"}, {"to", "1:234/5"}, {"dest", "1:234/7"}}},
      // Packet name
      {"packet name without its directory",
       Args{native("C:\\FIDO\\DAILY.PKT")} + kEcho,
       echomailDefaults(),
       {{"packet", "DAILY.PKT"}}},
      {"long packet name",
       Args{native("C:\\FIDO\\VERYLONGNAME.PKTX")} + kEcho,
       echomailDefaults(),
       // On Linux a word not ending in ".pkt" is one more input.
       {{"packet", dos                         ? "VERYLONG.PKT"
                   : kBehaviours.severalInputs ? "00000001.pkt"
                                               : "VERYLONGNAME.PKTX"}}},
      {"parameters past 255 ignored", kEcho + fillers + Args{"-x"}, echomailDefaults(), {}},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    setArgs(c.args);
    if (parseOrExitCode() != -1) {
      ADD_FAILURE() << fake.console;
      continue;
    }
    Fields expected = c.base;
    for (const auto& [key, value] : c.changes) expected[key] = value;
    EXPECT_EQ(fieldsOf(settings), expected);
    EXPECT_EQ(fake.console, "");
  }
}

struct BlankCase {
  const char* name;
  Args args;
  Fields dos;     ///< DOS: the value ends at its first blank or TAB
  Fields quoted;  ///< Windows, OS/2 and Linux: a blank inside a parameter stood between the user's quotes
};

TEST_F(CommandLineTest, BlanksInsideAParameter) {
  const BlankCase cases[] = {
      {"subject and origin",
       kEcho + Args{"-SWeekly report", "-OMy BBS"},
       {{"subject", "Weekly"}, {"origin", "My"}},
       {{"subject", "Weekly report"}, {"origin", "My BBS"}}},
      {"TABs, runs of blanks and trailing blanks",
       kEcho + Args{"-SA\tB  C ", "-O x\ty "},
       {{"subject", "A"}, {"origin", "x"}},
       {{"subject", "A\tB  C "}, {"origin", "x\ty "}}},
      {"leading blanks are skipped", kEcho + Args{"-S \t Hi there"}, {{"subject", "Hi"}}, {{"subject", "Hi there"}}},
      {"blanks alone give the default", kEcho + Args{"-S  ", "-O\t"}, {}, {}},
      {"a comma is part of the value", kEcho + Args{"-SHi, all"}, {{"subject", "Hi,"}}, {{"subject", "Hi, all"}}},
      {"packet folder",
       {native("-Aecho,C:\\Fido Mail\\Out"), "-F,2:5020/1"},
       {{"dir", "C:\\Fido\\"}},
       {{"dir", native("C:\\Fido Mail\\Out\\")}}},
      {"packet folder after blanks",
       {native("-Aecho, My Out\\"), "-F,2:5020/1"},
       {{"dir", "My\\"}},
       {{"dir", native("My Out\\")}}},
      {"packet folder of blanks", {"-Aecho,  ", "-F,2:5020/1"}, {{"dir", ".\\"}}, {{"dir", native(".\\")}}},
      // Names and addresses end where they always did.
      {"names and addresses",
       {"-Aecho", "-FJohn Smith,2:5020/1 2:5020/2", "-TBig Boss,2:5020/3 x"},
       {{"fromName", "John Smith"}, {"toName", "Big Boss"}, {"to", "2:5020/3"}, {"dest", "2:5020/3"}},
       {{"fromName", "John Smith"}, {"toName", "Big Boss"}, {"to", "2:5020/3"}, {"dest", "2:5020/3"}}},
  };
  for (const BlankCase& c : cases) {
    SCOPED_TRACE(c.name);
    setArgs(c.args);
    parseCommandLine();
    Fields expected = echomailDefaults();
    for (const auto& [key, value] : kTarget == Target::Dos ? c.dos : c.quoted) expected[key] = value;
    EXPECT_EQ(fieldsOf(settings), expected);
  }
}

TEST_F(CommandLineTest, TheDriverSeedsTheRunFromOneTickReadingBeforeTheCommandLine) {
  // The fake clock stands at 2000-01-05 09:07:03.
  constexpr Timestamp kClock = 158144823;
  const struct {
    const char* name;
    Timestamp last;  ///< what the state file gave
    uint32_t seed;
    const char* packetName;
  } cases[] = {
      {"an ordinary run", kClock - 1, 12345, "62A6551E.pkt"},
      {"the run before used this second", kClock, 12345 + 18, "F33F9D78.pkt"},
      {"the clock was set back by an hour", kClock + 3600, 12345 + 18 * 3601, "5EC90F18.pkt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.tick = 12345;
    spinnerCounter = 7;
    lastTimestamp = c.last;
    setArgs(kEcho);
    seedRunClocks();
    parseCommandLine();
    EXPECT_EQ(runStartTick, 12345);
    EXPECT_EQ(lastIdleTick, 12345);
    EXPECT_EQ(spinnerCounter, 0);
    EXPECT_EQ(lastTimestamp, c.last);
    // The generated name is the first draw after the seed.
    EXPECT_EQ(str(settings.packetName), c.packetName);
    EXPECT_EQ(serialState, c.seed * 134775813u + 1u);
  }
}

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;
  /// The message where "/" starts a path and "-" is standard input; empty: the same.
  std::string onLinux = "";
};

TEST_F(CommandLineTest, UserErrorsEndTheRunWithTheUsageScreen) {
  const std::string from = "Invalid 'From' address: ";
  const std::string to = "Invalid or missing 'To' address";
  const ErrorCase cases[] = {
      {"only the mask", {}, from},
      {"only a packet name", {"DAILY.PKT"}, from},
      {"name without comma", {"-FJohn"}, from},
      {"address without zone", {"-F,234/5"}, from},
      {"bad sender address", {"-F,1:234/5,1:234"}, from},
      {"quoted name without address", {"-F\"John", "Smith\""}, from},
      {"netmail without recipient", {"-F,1:234/5"}, to},
      {"netmail incomplete recipient", {"-F,1:234/5", "-T,1:234"}, to},
      {"duplicate letter", {"-aecho", "-A"}, "Duplicate parameter: -A"},
      {"duplicate with slash", {"/a", "-A"}, "Duplicate parameter: -A", from},
      {"duplicate subject", {"-sOne", "/STwo"}, "Duplicate parameter: -S", from},
      {"duplicate before the address checks", {"-F,bad", "-f,1:2/3"}, "Duplicate parameter: -F"},
      {"invalid letter", {"-x"}, "Invalid parameter: -X"},
      {"invalid letter twice", {"-x", "-x"}, "Invalid parameter: -X"},
      {"invalid before the address checks", {"-F,bad", "-Q"}, "Invalid parameter: -Q"},
      {"digit shown as is", {"-1"}, "Invalid parameter: -1"},
      {"Cyrillic capital shown small", {"-\x80"}, "Invalid parameter: -\xA0"},
      {"Cyrillic capital of the upper row", {"-\x9F"}, "Invalid parameter: -\xEF"},
      {"Cyrillic capital yo", {"-\xF0"}, "Invalid parameter: -\xF1"},
      {"Cyrillic small letter", {"-\xE0"}, "Invalid parameter: -\xE0"},
      {"lone dash", {"-"}, "Invalid parameter: -", from},
      {"lone slash", {"-Aecho", "/"}, "Invalid parameter: -", from},
      {"parameter 255 is still read", kEcho + std::vector<std::string>(251, "w") + Args{"-x"}, "Invalid parameter: -X"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    setArgs(c.args);
    const bool same = kBehaviours.slashSwitches || c.onLinux.empty();
    EXPECT_EXIT(parseCommandLine(), ::testing::ExitedWithCode(1), exactly(errorScreen(same ? c.message : c.onLinux)));
  }
}

// Windows, OS/2 and DOS take "/" for "-"; on Linux a word that starts with "/"
// is a path, so these switches are not seen and the sender is missing.
TEST_F(CommandLineTest, ASlashStartsASwitchWhereNoPathCan) {
  setArgs({"/aecho", "/F,2:5020/1"});
  if (kTarget == Target::Linux) {
    EXPECT_EQ(parseOrExitCode(), 1);
    EXPECT_EQ(fake.console, errorScreen("Invalid 'From' address: "));
  } else {
    EXPECT_EQ(parseOrExitCode(), -1);
    EXPECT_EQ(fieldsOf(settings), echomailDefaults());
  }
}

// Which parameters are inputs, and the packet name: parameter 1 and the word
// behind it on Windows, OS/2 and DOS; on Linux every word that is no switch
// nor a switch's value, the one ending in ".pkt" naming the packet.
TEST_F(CommandLineTest, InputsAndThePacketName) {
  struct InputCase {
    const char* name;
    Args words;
    std::vector<int> inputs;  ///< the parameters posted, in order
    std::string packet;
    std::vector<int> linuxInputs;
    std::string linuxPacket;
  };
  const InputCase cases[] = {
      {"a mask and a packet name", {"in.txt", "DAILY.PKT"}, {1}, "DAILY.PKT", {1}, "DAILY.PKT"},
      {"a second word without .pkt", {"a.txt", "b.txt"}, {1}, "b.txt", {1, 2}, "00000001.pkt"},
      {"the packet name first", {"p.Pkt", "a.txt", "b.txt"}, {1}, "a.txt", {2, 3}, "p.Pkt"},
      {"a packet name behind the switches", {"a.txt", "-SHi", "b.txt", "p.pkt"}, {1}, "00000001.pkt", {1, 3}, "p.pkt"},
      {"a switch value that ends in .pkt", {"a.txt", "-S", "x.pkt"}, {1}, "00000001.pkt", {1}, "00000001.pkt"},
      {"only its folder part dropped", {"a.txt", "out/p.pkt"}, {1}, "out/p.pkt", {1}, "p.pkt"},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    serialState = 0;
    fake.params = Args{"qlume"} + c.words + kEcho;
    parseCommandLine();
    std::vector<int> inputs(settings.inputParams, settings.inputParams + settings.inputCount);
    const bool lnx = kBehaviours.severalInputs;
    EXPECT_EQ(inputs, lnx ? c.linuxInputs : c.inputs);
    EXPECT_EQ(str(settings.packetName), lnx ? c.linuxPacket : c.packet);
  }
}

// Linux: standard input is an input of its own, and words that cannot name
// one input each are usage errors.
TEST_F(CommandLineTest, LinuxInputMistakesAreUsageErrors) {
  if (!kBehaviours.severalInputs) GTEST_SKIP() << "one mask on this target";
  serialState = 0;
  fake.params = Args{"qlume", "a.txt", "-", "p.pkt"} + kEcho;
  parseCommandLine();
  EXPECT_EQ(std::vector<int>(settings.inputParams, settings.inputParams + settings.inputCount),
            (std::vector<int>{1, 2}));
  const ErrorCase cases[] = {
      {"two packet names", {"a.txt", "a.pkt", "b.PKT", "-Aecho"}, "Two packet names: a.pkt, b.PKT"},
      {"standard input twice", {"-", "-", "-Aecho"}, "Standard input given twice"},
      {"no input at all", {"p.pkt", "-Aecho"}, "Too few parameters"},
      {"a packet folder longer than a path", {"a.txt", "-Aecho," + std::string(4089, 'd')}, "File name too long"},
      {"a packet folder joined with -A past a path",
       {"a.txt", "-A", "echo," + std::string(4089, 'd')},
       "File name too long"},
      {"an area tag that runs past a text", {"a.txt", "-A" + std::string(300, 'e') + ",out"}, "File name too long"},
      {"a packet name longer than a path", {"a.txt", std::string(4092, 'p') + ".pkt"}, "File name too long"},
      {"a packet name the folder leaves no room for",
       {"a.txt", "-Aecho," + std::string(4000, 'd'), std::string(91, 'p') + ".pkt"},
       "File name too long"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake.params = Args{"qlume", "-F,2:5020/1"} + c.args;
    std::string line = exactly("Error: " + c.message + "\n");
    EXPECT_EXIT(parseCommandLine(), ::testing::ExitedWithCode(1), line.substr(1, line.size() - 2));
  }
}

// Linux: a packet folder, a packet name and an input word are read whole, as
// long as a path holds, from words longer than a text.
TEST_F(CommandLineTest, LinuxPathWordsAreReadWhole) {
  if (!kBehaviours.longPathsRefused) GTEST_SKIP() << "paths of 255 bytes on this target";
  const std::string d300(300, 'd');
  const std::string d4000(4000, 'd');
  const std::string p4000 = std::string(4000, 'p') + ".pkt";
  struct PathCase {
    const char* name;
    Args words;
    std::string dir;
    std::string packet;
  };
  const PathCase cases[] = {
      {"a 300-byte packet folder", {"-Aecho," + d300}, d300 + "/", "00000001.pkt"},
      {"its leading blanks skipped", {"-Aecho,  " + d300 + "/"}, d300 + "/", "00000001.pkt"},
      {"a 4000-byte one given as the next word", {"-A", "echo," + d4000}, d4000 + "/", "00000001.pkt"},
      {"one that a generated name just fits behind",
       {"-Aecho," + std::string(4082, 'd')},
       std::string(4082, 'd') + "/",
       "00000001.pkt"},
      {"a 4004-byte packet name", {"-Aecho", p4000}, "", p4000},
      {"a packet name with a long folder part", {"-Aecho", d4000 + "/p.pkt"}, "", "p.pkt"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    serialState = 0;
    fake.params = Args{"qlume", "a.txt", d4000 + "/b.txt", "-F,2:5020/1"} + c.words;
    parseCommandLine();
    EXPECT_EQ(str(settings.packetDir), c.dir);
    EXPECT_EQ(str(settings.packetName), c.packet);
    ASSERT_EQ(settings.inputCount, 2);
    EXPECT_EQ(str(paramPath(settings.inputParams[1])), d4000 + "/b.txt");
    EXPECT_FALSE(paramTooLong(settings.inputParams[1]));
  }
}

}  // namespace
