#include "posting_input.h"

#include "fake_platform.h"
#include "fuzz_check.h"
#include "packet/packet_file.h"
#include "packet/per_file_run.h"
#include "platform/target.h"
#include "run/command_line.h"
#include "text/address.h"
#include "text/idle.h"
#include "text/path_parts.h"
#include "time/serial.h"
#include "time/timestamp.h"

// A packet name holds no ":" (Windows, OS/2, DOS) and no "/" (Linux), and the
// packet folder is the current one, so no packet path can be this one.
const char* const kPostingInputPath = kTarget == Target::Linux ? "/in/in.txt" : "C:\\IN.TXT";

namespace {

// The control block at the start of the input.
enum Control : size_t {
  kModeFlags = 0,    // bit 0 netmail; bits 1-2 OldPacket; 3 small disk; 4 little memory;
                     // 5 a full disk reports an error code; 6 packet directory; 7 own destination
  kMessageKb = 1,    // message size in kB, modulo the mode's range
  kPacketKb = 2,     // 16 bits: packet size in kB beyond the message size (FFFF: the largest)
  kDiskRoom = 4,     // 16 bits: disk room in 2-byte units
  kFromAddress = 6,  // zone, net, node, point: 16 bits each
  kToAddress = 14,
  kMsgIdAddress = 22,
  kUnused = 30,       // once the read size; kept so that the seeds keep their meaning
  kMemory = 31,       // free memory in 256-byte units when memory is little, else the
                      // local zone in quarter hours from UTC (signed; Linux)
  kLastStamp = 32,    // 32 bits: the last time stamp handed out before the run
  kOldBodySize = 36,  // 16 bits: bytes of the old packet's body that follow the block
  kControlSize = 38,
};

// Area tag, from name, to name, subject, origin, packet destination, packet name.
constexpr size_t kFieldCount = 7;
constexpr uint32_t kHeaderSize = 58;

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

ShortText addressText(const PostingInput& in, size_t at) {
  FidoAddress a;
  a.zone = static_cast<int16_t>(in.word(at) & 0x7FFF);
  a.net = static_cast<int16_t>(in.word(at + 2) & 0x7FFF);
  a.node = static_cast<int16_t>(in.word(at + 4) & 0x7FFF);
  a.point = static_cast<int16_t>(in.word(at + 6) & 0x7FFF);
  return formatAddress(a);
}

std::string orDefault(const std::string& s, const char* fallback) { return s.empty() ? fallback : s; }

std::string oldPacketBytes(const PostingInput& in) {
  std::string header(kHeaderSize, '\0');
  header[18] = 2;  // packet type 2
  switch (in.oldPacket()) {
    case OldPacket::kTerminated:
      return header + in.oldBody + std::string(2, '\0');
    case OldPacket::kAsGiven:
      return header + in.oldBody;
    case OldPacket::kBodyAlone:
      return in.oldBody;
    default:
      return "";
  }
}

}  // namespace

bool PostingInput::flag(int bit) const { return (control[kModeFlags] >> bit) & 1; }
uint16_t PostingInput::word(size_t at) const { return static_cast<uint16_t>(control[at] | control[at + 1] << 8); }
OldPacket PostingInput::oldPacket() const { return static_cast<OldPacket>((control[kModeFlags] >> 1) & 3); }

PostingInput decodePostingInput(const uint8_t* data, size_t size) {
  PostingInput in;
  size_t pos = size < kControlSize ? size : kControlSize;
  in.control.assign(data, data + pos);
  in.control.resize(kControlSize, 0);
  size_t oldSize = in.word(kOldBodySize);
  if (oldSize > size - pos) oldSize = size - pos;
  in.oldBody.assign(reinterpret_cast<const char*>(data + pos), oldSize);
  pos += oldSize;
  while (in.fields.size() < kFieldCount) {
    size_t end = pos;
    while (end < size && data[end] != 0) ++end;
    in.fields.emplace_back(reinterpret_cast<const char*>(data + pos), end - pos);
    pos = end < size ? end + 1 : end;
  }
  in.text.assign(reinterpret_cast<const char*>(data + pos), size - pos);
  return in;
}

void applyPostingSettings(const PostingInput& in) {
  RunSettings& s = settings;
  s = RunSettings{};
  s.isNetmail = in.flag(0);
  std::string tag = in.fields[0];
  if (s.isNetmail && lower(tag) != "netmail") tag = "netmail";
  if (!s.isNetmail && (tag.empty() || lower(tag) == "netmail")) tag = "ECHO";
  s.areaTag = text(tag);
  s.packetDir = in.flag(6) ? makeText(".") + kPathSeparator : ShortText{};
  s.fromName = text(orDefault(in.fields[1], "Q-Lume"));
  s.toName = text(orDefault(in.fields[2], s.isNetmail ? "SysOp" : "All"));
  s.subject = text(orDefault(in.fields[3], "Something"));
  s.origin = text(orDefault(in.fields[4], "-=( Automatically posted message )=-"));
  s.fromAddress = addressText(in, kFromAddress);
  s.toAddress = addressText(in, kToAddress);
  s.fromMsgIdAddress = addressText(in, kMsgIdAddress);
  s.packetDestination = in.flag(7) ? text(in.fields[5]) : s.toAddress;

  int32_t maxKb = s.isNetmail ? 30 : 60;
  s.messageSizeKb = static_cast<MessageSizeKb>(1 + in.control[kMessageKb] % maxKb);
  uint16_t extraKb = in.word(kPacketKb);
  int32_t packetKb = extraKb == 0xFFFF ? 2097151 : static_cast<int32_t>(s.messageSizeKb) + extraKb;
  s.packetSizeBytes = packetKb * 1024;

  serialState = 0;
  spinnerCounter = 0;
  lastIdleTick = 0;
  lastTimestamp = static_cast<Timestamp>(in.word(kLastStamp) | uint32_t{in.word(kLastStamp + 2)} << 16);
  // A run that reaches the last date there is ends before it posts (a test of
  // its own); an input leaves room for every date one posting can take.
  constexpr Timestamp kRoomForOnePosting = 0x10000;
  if (lastTimestamp > INT32_MAX - kRoomForOnePosting) lastTimestamp = INT32_MAX - kRoomForOnePosting;
  // Each input is a run of its own, whose clock may show another zone.
  forgetDateText();
  // A given name keeps only its file name part, which may be empty.
  if (in.fields[6].empty()) {
    newPacketName(s.packetName);
  } else {
    s.packetName = fileNamePart(text(in.fields[6]));
  }
}

void preparePostingPlatform(const PostingInput& in) {
  startFuzzInput();
  fake.files[kPostingInputPath] = in.text;
  if (in.oldPacket() != OldPacket::kNone)
    fake.files[str(settings.packetDir + settings.packetName)] = oldPacketBytes(in);
  if (in.flag(3)) fake.diskRoom = int64_t{in.word(kDiskRoom)} * 2;
  if (in.flag(4)) {
    fake.freeMemory = int32_t{in.control[kMemory]} * 256;
  } else {
    fake.utcOffsetMinutes = static_cast<int8_t>(in.control[kMemory]) * 15;
  }
  // The target's own code for a full disk, or none.
  if (!in.flag(5)) fake.fullDiskCode = 0;
}
