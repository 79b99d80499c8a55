// One whole per-file run from an arbitrary text and arbitrary settings, into
// in-memory packets on a disk that may run full, beside a packet that may
// already stand under the packet name; then every packet is read back.
#include <cstring>
#include <map>
#include <string>

#include "console/console.h"
#include "fake_platform.h"
#include "fuzz_check.h"
#include "packet/packet_file.h"
#include "packet/per_file_run.h"
#include "packet/working_name.h"
#include "packet_check.h"
#include "platform/target.h"
#include "posting_input.h"
#include "run/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PostingInput in = decodePostingInput(data, size);
  applyPostingSettings(in);
  preparePostingPlatform(in);
  std::map<std::string, std::string> before = fake.files;

  int32_t total = processFile(makeText(kPostingInputPath), settings.packetName, settings);
  publishPackets(settings);
  consoleFlush();
  // The run closes every file it opened, whatever became of it.
  FUZZ_REQUIRE(openFileCount() == 0);

  std::string packetPath = str(settings.packetDir + settings.packetName);
  bool oldIsNoPacket = before.count(packetPath) != 0 && !takenAsPacket(before.at(packetPath));
  // A name that is empty or ends in a separator ("x/" is a name to the
  // program but a folder to the system) names no file to write. Linux separates by "/" alone: "x\\" is a file there.
  const char* separators = kPathSeparator == '/' ? "/" : "\\/";
  bool namesNoFile = packetPath.empty() || std::strchr(separators, packetPath.back()) != nullptr;
  // Linux takes no file under a tossers' name (one that ends in ".pkt"): the
  // messages go into a packet of a fresh name, and whatever stood there stays
  // as it was.
  constexpr bool kAppends = kTarget != Target::Linux;
  bool tossersName = !(workingName(settings.packetName) == settings.packetName);
  if (!kAppends && tossersName && !namesNoFile && before.count(packetPath) != 0) {
    FUZZ_REQUIRE(fake.files.at(packetPath) == before.at(packetPath));
  }
  if (total != 0) {
    // A file under the packet name that is no packet stays untouched.
    FUZZ_REQUIRE((!kAppends && tossersName) || !oldIsNoPacket);
    checkPostedPackets(before, in.text, total);
    return 0;
  }
  checkNothingPosted(before);
  // The names runs keep for packets being written are refused as packet names.
  // Only these keep a run from posting.
  bool reserved = isReservedName(settings.packetName);
  bool oldKeepsRunOut = oldIsNoPacket && (kAppends || !tossersName);
  FUZZ_REQUIRE(in.flag(3) || in.flag(4) || oldKeepsRunOut || namesNoFile || reserved);
  return 0;
}
