// One whole per-file run from an arbitrary text and arbitrary settings, into
// in-memory packets on a disk that may run full; then every packet is read
// back and checked against the packet layout and the splitting rules.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_platform.h"
#include "packet/per_file_run.h"
#include "platform/idle.h"
#include "platform/target.h"
#include "run/run_settings.h"
#include "text/address.h"
#include "text/path_parts.h"
#include "time/serial.h"
#include "time/timestamp.h"

namespace {

constexpr uint32_t kHeaderSize = 58;
constexpr uint32_t kMessageHeaderSize = 14;
constexpr uint32_t kDateLength = 19;
constexpr uint32_t kMaxLine = 255;
constexpr char kCtrlZ = 0x1A;
const char kInputPath[] = "IN.TXT";


// ---- the input ------------------------------------------------------------

// Control bytes at the start of the input; missing ones read as 0.
enum Control : size_t {
  kModeFlags = 0,     // bit 0 netmail; bits 1-2 existing packet; 3 small disk; 4 little memory;
                      // 5 full disk reports an error code; 6 packet directory; 7 own destination
  kMessageKb = 1,     // message size in kB, taken modulo the mode's range
  kPacketKb = 2,      // 16 bits: packet size in kB beyond the message size (FFFF: the largest)
  kDiskRoom = 4,      // 16 bits: disk room in 2-byte units
  kFromAddress = 6,   // zone, net, node, point: 16 bits each
  kToAddress = 14,
  kMsgIdAddress = 22,
  kReadChunk = 30,    // most bytes one read of the text delivers; 0 no limit
  kMemory = 31,       // free memory in 256-byte units when memory is little
  kLastStamp = 32,    // 32 bits: the last time stamp handed out before the run
  kControlSize = 36,
};

enum ExistingPacket { kNone = 0, kPacketWithMessage = 1, kNotAPacket = 2, kEmptyPacket = 3 };

struct Input {
  const uint8_t* control;
  size_t controlSize;
  std::vector<std::string> fields;  // area tag, from, to, subject, origin, destination, packet name
  std::string text;

  uint8_t byte(size_t at) const { return at < controlSize ? control[at] : 0; }
  uint16_t word(size_t at) const { return static_cast<uint16_t>(byte(at) | byte(at + 1) << 8); }
  bool flag(int bit) const { return (byte(kModeFlags) >> bit) & 1; }
};

constexpr size_t kFieldCount = 7;

// The control block, then NUL-separated fields; the rest is the input text.
Input splitInput(const uint8_t* data, size_t size) {
  Input in;
  in.control = data;
  in.controlSize = size < kControlSize ? size : kControlSize;
  size_t pos = in.controlSize;
  while (in.fields.size() < kFieldCount) {
    size_t end = pos;
    while (end < size && data[end] != 0) ++end;
    in.fields.emplace_back(reinterpret_cast<const char*>(data + pos), end - pos);
    pos = end < size ? end + 1 : end;
  }
  in.text.assign(reinterpret_cast<const char*>(data + pos), size - pos);
  // A NUL inside a text would end the message string early; texts hold none.
  for (char& c : in.text) {
    if (c == '\0') c = ' ';
  }
  return in;
}

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

ShortText addressText(const Input& in, size_t at) {
  FidoAddress a;
  a.zone = static_cast<int16_t>(in.word(at) & 0x7FFF);
  a.net = static_cast<int16_t>(in.word(at + 2) & 0x7FFF);
  a.node = static_cast<int16_t>(in.word(at + 4) & 0x7FFF);
  a.point = static_cast<int16_t>(in.word(at + 6) & 0x7FFF);
  return formatAddress(a);
}

std::string orDefault(const std::string& s, const char* fallback) { return s.empty() ? fallback : s; }

// Settings as the command line parser leaves them: defaults in place, sizes in
// range, addresses canonical.
void applySettings(const Input& in) {
  RunSettings& s = settings;
  s = RunSettings{};
  s.isNetmail = in.flag(0);
  std::string tag = in.fields[0];
  if (s.isNetmail && lower(tag) != "netmail") tag = "netmail";
  if (!s.isNetmail && (tag.empty() || lower(tag) == "netmail")) tag = "ECHO";
  s.areaTag = text(tag);
  s.packetDir = in.flag(6) ? makeText(".\\") : ShortText{};
  s.fromName = text(orDefault(in.fields[1], "Q-Lume"));
  s.toName = text(orDefault(in.fields[2], s.isNetmail ? "SysOp" : "All"));
  s.subject = text(orDefault(in.fields[3], "Something"));
  s.origin = text(orDefault(in.fields[4], "-=( Automatically posted message )=-"));
  s.fromAddress = addressText(in, kFromAddress);
  s.toAddress = addressText(in, kToAddress);
  s.fromMsgIdAddress = addressText(in, kMsgIdAddress);
  s.packetDestination = in.flag(7) ? text(in.fields[5]) : s.toAddress;

  int32_t maxKb = s.isNetmail ? 30 : 60;
  s.messageSizeKb = static_cast<MessageSizeKb>(1 + in.byte(kMessageKb) % maxKb);
  uint16_t extraKb = in.word(kPacketKb);
  int32_t packetKb = extraKb == 0xFFFF ? 2097151 : static_cast<int32_t>(s.messageSizeKb) + extraKb;
  s.packetSizeLimit = packetKb * 1024;

  serialState = 0;
  spinnerCounter = 0;
  lastIdleTick = 0;
  lastTimestamp = static_cast<Timestamp>(in.word(kLastStamp) | uint32_t{in.word(kLastStamp + 2)} << 16);
  s.packetName = fileNamePart(text(in.fields[6]));
  if (s.packetName.length == 0) newPacketName(s.packetName);
}

// ---- a packet that was there before the run ----------------------------------

std::string word16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

std::string oldPacket(ExistingPacket kind) {
  std::string header(kHeaderSize, '\0');
  header.replace(18, 2, word16(2));
  std::string message = word16(2) + std::string(12, '\0') + "01 Jan 99  00:00:00" + '\0' + "All" + '\0' +
                        "Sysop" + '\0' + "Old" + '\0' + "AREA:OLD\rEarlier message\r" + '\0';
  switch (kind) {
    case kPacketWithMessage:
      return header + message + word16(0);
    case kNotAPacket:
      return header + "no packet";
    case kEmptyPacket:
      return header + word16(0);
    default:
      return "";
  }
}

// ---- what the messages must hold ------------------------------------------

std::vector<std::string> modelLines(const std::string& bytes) {
  std::string t = bytes.substr(0, bytes.find(kCtrlZ));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < t.size()) {
    size_t cr = t.find('\r', pos);
    size_t end = cr == std::string::npos ? t.size() : cr;
    lines.push_back(t.substr(pos, std::min<size_t>(end - pos, kMaxLine)));
    pos = cr == std::string::npos ? t.size() : cr + 1;
    if (pos < t.size() && t[pos] == '\n') ++pos;
  }
  return lines;
}

FidoAddress parsed(const ShortText& t) {
  FidoAddress a;
  parseAddress(t, &a);
  return a;
}

std::string withoutPoint(FidoAddress a) {
  a.point = 0;
  return str(formatAddress(a));
}

/// The fixed texts around every message's serial, body and Via date.
struct MessageModel {
  std::string toName, fromName, subject;
  std::string beforeSerial;  // opening lines up to the serial
  std::string afterSerial;   // the rest of the opening lines
  std::string closing;       // after the body; netmail: up to the Via date
  std::string closingEnd;    // behind the Via date
};

MessageModel messageModel() {
  const RunSettings& s = settings;
  MessageModel m;
  m.toName = str(s.toName).substr(0, 35);
  m.fromName = str(s.fromName).substr(0, 35);
  m.subject = str(s.subject).substr(0, 71);
  FidoAddress to = parsed(s.toAddress), from = parsed(s.fromAddress);
  if (s.isNetmail) {
    m.beforeSerial = "\x01INTL " + withoutPoint(to) + " " + withoutPoint(from);
    if (from.point != 0) m.beforeSerial += "\r\x01" "FMPT " + std::to_string(from.point);
    if (to.point != 0) m.beforeSerial += "\r\x01TOPT " + std::to_string(to.point);
  } else {
    m.beforeSerial = "AREA:" + upper(str(s.areaTag));
  }
  m.beforeSerial += "\r\x01MSGID: " + str(s.fromMsgIdAddress) + " ";
  m.afterSerial = std::string("\r\x01PID: Q-Lume") + kTargetTexts.pidMark + " 0.06\r";
  m.closing = "\r---\r";
  if (s.isNetmail) {
    m.closing += std::string("\x01Via Q-Lume 0.06/Beta/") + kTargetTexts.platformTag + " " + str(s.fromAddress) + ", ";
    m.closingEnd = "\r";
  } else {
    std::string node = withoutPoint(from);
    size_t colon = node.find(':');
    std::string seenBy = colon == std::string::npos ? node : node.substr(colon + 1);
    m.closing += " * Origin: " + str(s.origin) + " (" + str(s.fromMsgIdAddress) + ")\rSEEN-BY: " + seenBy + "\r";
  }
  return m;
}

// ---- reading the packets back -----------------------------------------------

struct Reader {
  const std::string& bytes;
  size_t pos;

  uint16_t word() {
    FUZZ_REQUIRE(pos + 2 <= bytes.size());
    uint16_t v = static_cast<uint16_t>(static_cast<uint8_t>(bytes[pos]) | static_cast<uint8_t>(bytes[pos + 1]) << 8);
    pos += 2;
    return v;
  }
  std::string string() {
    size_t end = bytes.find('\0', pos);
    FUZZ_REQUIRE(end != std::string::npos);
    std::string s = bytes.substr(pos, end - pos);
    pos = end + 1;
    return s;
  }
};

bool consume(const std::string& s, size_t& pos, const std::string& expected) {
  if (s.compare(pos, expected.size(), expected) != 0) return false;
  pos += expected.size();
  return true;
}

bool isLowerHex(const std::string& s) {
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

/// Where the run stands while its messages are read back in order.
struct Walk {
  const MessageModel& model;
  const std::vector<std::string>& lines;
  size_t nextLine = 0;
  uint32_t partNumber = 0;
  uint32_t messageLimit = 0;
};

// The text string of one message: opening lines, the Continue note from part
// 2 on, body lines taken while the message is below its limit, closing lines.
void checkMessageText(Walk& w, const std::string& t, size_t headBytes) {
  const MessageModel& m = w.model;
  size_t pos = 0;
  FUZZ_REQUIRE(consume(t, pos, m.beforeSerial));
  FUZZ_REQUIRE(pos + 8 <= t.size() && isLowerHex(t.substr(pos, 8)));
  pos += 8;
  FUZZ_REQUIRE(consume(t, pos, m.afterSerial));
  if (w.partNumber > 1) FUZZ_REQUIRE(consume(t, pos, "\x10 Continue (Part " + std::to_string(w.partNumber) + ") \x11\r"));

  uint32_t length = kMessageHeaderSize + static_cast<uint32_t>(headBytes + pos);
  bool more = true;
  while (w.nextLine < w.lines.size() && length < w.messageLimit) {
    const std::string& line = w.lines[w.nextLine++];
    FUZZ_REQUIRE(consume(t, pos, line + "\r"));
    length += static_cast<uint32_t>(line.size() + 1);
  }
  more = w.nextLine < w.lines.size();
  // A part that stops before the text's end has reached its limit.
  if (more) FUZZ_REQUIRE(length >= w.messageLimit && consume(t, pos, "\x10 Continued on next page \x11\r"));
  FUZZ_REQUIRE(consume(t, pos, m.closing));
  if (settings.isNetmail) {
    FUZZ_REQUIRE(pos + kDateLength <= t.size());
    pos += kDateLength;
    FUZZ_REQUIRE(consume(t, pos, m.closingEnd));
  }
  FUZZ_REQUIRE(pos == t.size());
}

// One message at r.pos: its header, the four head strings and its text.
void checkMessage(Walk& w, Reader& r) {
  size_t start = r.pos;
  FUZZ_REQUIRE(r.word() == 2);
  r.pos += kMessageHeaderSize - 2;
  ++w.partNumber;
  FUZZ_REQUIRE(r.string().size() == kDateLength);
  FUZZ_REQUIRE(r.string() == w.model.toName);
  FUZZ_REQUIRE(r.string() == w.model.fromName);
  FUZZ_REQUIRE(r.string() == w.model.subject);
  size_t headBytes = r.pos - start - kMessageHeaderSize;
  std::string t = r.string();
  FUZZ_REQUIRE(t.size() >= 1 && t.back() == '\r');
  checkMessageText(w, t, headBytes);
}

/// One packet the run wrote into: the file and where its messages start.
struct Segment {
  std::string path;
  uint32_t start = 0;
  uint32_t end = 0;  // where the terminator stood when the run left the packet
};

// Cuts the files the run opened into the stretches each writePacket filled.
std::vector<Segment> segments() {
  std::vector<Segment> list;
  for (const FuzzOpen& open : fuzz.recordFilesOpened) {
    Segment s{open.path, open.created ? kHeaderSize : open.sizeAtOpen - 2, 0};
    for (Segment& earlier : list) {
      if (earlier.path == s.path && earlier.end == 0) earlier.end = s.start;
    }
    list.push_back(s);
  }
  for (Segment& s : list) {
    if (s.end == 0) s.end = static_cast<uint32_t>(fuzz.files[s.path].size() - 2);
  }
  return list;
}

// Every file the run touched is a packet: a header with type 2, messages of
// type 2, and one terminator at its very end.
void checkPacketFile(const std::string& bytes) {
  FUZZ_REQUIRE(bytes.size() >= kHeaderSize + 2);
  Reader r{bytes, 18};
  FUZZ_REQUIRE(r.word() == 2);
  r.pos = kHeaderSize;
  for (;;) {
    uint16_t type = r.word();
    if (type == 0) break;
    FUZZ_REQUIRE(type == 2);
    r.pos += kMessageHeaderSize - 2;
    for (int i = 0; i < 5; ++i) r.string();
  }
  FUZZ_REQUIRE(r.pos == bytes.size());
}

void checkPosted(const std::map<std::string, std::string>& before, const Input& in, int32_t total) {
  std::vector<std::string> lines = modelLines(in.text);
  MessageModel model = messageModel();
  Walk w{model, lines};
  w.messageLimit = static_cast<uint32_t>(settings.messageSizeKb) * 1024 - kHeaderSize;
  uint32_t limit = static_cast<uint32_t>(settings.packetSizeLimit);

  std::vector<Segment> list = segments();
  FUZZ_REQUIRE(!list.empty());
  int64_t sum = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const Segment& s = list[i];
    const std::string& bytes = fuzz.files[s.path];
    Reader r{bytes, s.start};
    bool lastPacket = i + 1 == list.size();
    FUZZ_REQUIRE(r.pos < s.end);
    while (r.pos < s.end) {
      // A packet takes another message only while it is not past its size.
      FUZZ_REQUIRE(r.pos == s.start || r.pos <= limit);
      checkMessage(w, r);
    }
    FUZZ_REQUIRE(r.pos == s.end);
    if (!lastPacket) FUZZ_REQUIRE(s.end > limit);
    sum += s.end;
  }
  FUZZ_REQUIRE(w.nextLine == lines.size());
  FUZZ_REQUIRE(total == (sum > INT32_MAX ? INT32_MAX : sum));

  for (const auto& [path, bytes] : fuzz.files) {
    auto old = before.find(path);
    if (old != before.end() && old->second == bytes) continue;
    checkPacketFile(bytes);
    // What stood in a packet before the run stays, up to its old terminator.
    if (old != before.end()) FUZZ_REQUIRE(bytes.compare(0, old->second.size() - 2, old->second, 0, old->second.size() - 2) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  resetFuzzPlatform();
  Input in = splitInput(data, size);
  applySettings(in);

  auto existing = static_cast<ExistingPacket>((in.byte(kModeFlags) >> 1) & 3);
  if (existing != kNone) fuzz.files[str(settings.packetDir + settings.packetName)] = oldPacket(existing);
  fuzz.files[kInputPath] = in.text;
  if (in.flag(3)) fuzz.diskRoom = int64_t{in.word(kDiskRoom)} * 2;
  if (in.flag(4)) fuzz.freeMemory = int32_t{in.byte(kMemory)} * 256;
  fuzz.fullDiskCode = in.flag(5) ? 112 : 0;
  fuzz.readChunk = in.byte(kReadChunk);
  std::map<std::string, std::string> before = fuzz.files;

  int32_t total = processFile(makeText(kInputPath), settings.packetName);

  if (total == 0) {
    // Nothing posted: no file differs from before the run.
    FUZZ_REQUIRE(fuzz.files == before);
    bool canFail = in.flag(3) || in.flag(4) || existing == kNotAPacket || settings.packetName.length == 0;
    if (!canFail) for (auto& [p, b] : before) fprintf(stderr, "file [%s] %zu\n", p.c_str(), b.size());
    FUZZ_REQUIRE(canFail);
    return 0;
  }
  checkPosted(before, in, total);
  return 0;
}
