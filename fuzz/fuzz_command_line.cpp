// The command line parser over arbitrary command texts, split by the target's
// own splitter: the DOS command tail rule, or the one rule of OS/2 and Windows.
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <string>

#include "fake_platform.h"
#include "fuzz_check.h"
#include "platform/dos/split_command_line.h"
#include "platform/platform.h"
#include "platform/shared/quoted_command_line.h"
#include "platform/target.h"
#include "run/command_line.h"
#include "text/address.h"
#include "text/case_map.h"
#include "text/path_parts.h"

namespace {

// More than the parser looks at, so that its own limit is tried.
constexpr int kMaxParams = 300;
// The DOS command tail holds 127 characters.
constexpr size_t kDosTailLength = 127;

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Canonical: what formatAddress makes of a complete address.
bool isCanonical(const ShortText& t) {
  if (t == "Failure") return true;
  FidoAddress a;
  return parseAddress(t, &a) == 0 && formatAddress(a) == t;
}

bool isGeneratedName(const ShortText& t) {
  if (t.length != 12 || !(makeText(t.chars + 8, 4) == ".pkt")) return false;
  for (int i = 0; i < 8; ++i) {
    char c = t.chars[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

bool startsSwitch(const ShortText& t) { return t.length > 0 && (t.chars[0] == '-' || t.chars[0] == '/'); }

void checkSettings() {
  const RunSettings& s = settings;
  FUZZ_REQUIRE(s.areaTag.length > 0);
  FUZZ_REQUIRE(s.isNetmail == (lowerCase(s.areaTag) == "netmail"));
  FUZZ_REQUIRE(s.packetDir.length == 0 || s.packetDir.chars[s.packetDir.length - 1] == '\\');

  int32_t sizeKb = s.messageSizeKb;
  FUZZ_REQUIRE(sizeKb >= 1 && sizeKb <= (s.isNetmail ? 30 : 60));
  FUZZ_REQUIRE(s.packetSizeBytes > 0 && s.packetSizeBytes % 1024 == 0 && s.packetSizeBytes >= sizeKb * 1024);

  FUZZ_REQUIRE(isCanonical(s.fromMsgIdAddress) && isCanonical(s.fromAddress) && isCanonical(s.toAddress));
  FUZZ_REQUIRE(s.fromName.length > 0 && s.toName.length > 0 && s.subject.length > 0 && s.origin.length > 0);

  ShortText second = paramStr(2);
  if (paramCount() >= 2 && !startsSwitch(second)) {
    FUZZ_REQUIRE(s.packetName == fileNamePart(second));
  } else {
    FUZZ_REQUIRE(isGeneratedName(s.packetName));
  }
}

// The run ended through fatalError: one known error line, then the usage screen.
void checkFatalError() {
  FUZZ_REQUIRE(fake.exitCode == 1);
  const std::string& out = fake.console;
  const std::string head = "[\xFB] Error: ";
  const std::string usage = "\r\nUsage: QLUME.EXE Text.Txt [Packet.Pkt] [<Switches>]\r\n";
  FUZZ_REQUIRE(startsWith(out, head));
  std::string rest = out.substr(head.size());
  for (const char* fixed : {"Invalid 'From' address: ", "Invalid or missing 'To' address"}) {
    if (startsWith(rest, fixed)) {
      FUZZ_REQUIRE(rest.compare(std::string(fixed).size(), usage.size(), usage) == 0);
      return;
    }
  }
  for (const char* withLetter : {"Duplicate parameter: -", "Invalid parameter: -"}) {
    std::string prefix = withLetter;
    if (!startsWith(rest, prefix)) continue;
    // The switch letter, or nothing for a dash alone.
    bool letterShown = rest.compare(prefix.size(), usage.size(), usage) != 0;
    FUZZ_REQUIRE(rest.compare(prefix.size() + (letterShown ? 1 : 0), usage.size(), usage) == 0);
    if (letterShown && prefix[0] == 'I')
      FUZZ_REQUIRE(std::string("AFTSOM").find(rest[prefix.size()]) == std::string::npos);
    return;
  }
  FUZZ_REQUIRE(false);
}

}  // namespace

// Input: the command text behind the program's name, as the target receives it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  startFuzzInput();
  std::string line(reinterpret_cast<const char*>(data), size);
  static ShortText params[kMaxParams];
  int count = 0;
  if constexpr (kTarget == Target::Dos) {
    count = splitCommandTail(line.data(), static_cast<int>(std::min(size, kDosTailLength)), params, kMaxParams);
  } else {
    count = splitQuotedCommandLine(line.c_str(), params, kMaxParams);
  }
  for (int i = 0; i < count; ++i) fake.params.push_back(str(params[i]));
  if (kTarget != Target::Dos) {
    // These splitters hand over no double quote.
    for (int i = 0; i < count; ++i) FUZZ_REQUIRE(str(params[i]).find('"') == std::string::npos);
  }

  std::jmp_buf exitJump;
  fake.exitJump = &exitJump;
  if (setjmp(exitJump) == 0) {
    parseCommandLine();
    checkSettings();
  } else {
    checkFatalError();
  }
  fake.exitJump = nullptr;
  return 0;
}
