#include "packet_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "fake_platform.h"
#include "fuzz_check.h"
#include "line_model.h"
#include "platform/target.h"
#include "run/command_line.h"
#include "text/address.h"
#include "text/utf8.h"

namespace {

constexpr uint32_t kHeaderSize = 58;
constexpr uint32_t kMessageHeaderSize = 14;
constexpr uint32_t kDateLength = 19;
constexpr int kMessageStrings = 5;

// ---- what every message holds ---------------------------------------------

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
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

// Linux cuts a long line before a UTF-8 character rather than through it.
size_t utf8Unbroken(const std::string& piece, char next) {
  return utf8PieceEnd(piece.data(), static_cast<uint32_t>(piece.size()), static_cast<uint8_t>(next));
}

// ---- Linux: the zone and charset kludges ------------------------------------

/// The zone line of the fake's zone, which every date of the run lies in.
std::string zoneLine() {
  if (!kBehaviours.zoneKludge) return "";
  int32_t offset = fake.utcOffsetMinutes;
  std::string sign = offset < 0 ? "-" : "";
  if (offset < 0) offset = -offset;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d%02d", offset / 60 % 100, offset % 60);
  return "\x01TZUTC: " + sign + digits + "\r";
}

constexpr char kCharsetLine[] = "\001CHRS: UTF-8 4\r";

/// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates, at
/// most U+10FFFF), and whether they hold a byte above 127.
struct Utf8Look {
  bool valid = true;
  bool high = false;
};

void look(Utf8Look& l, const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    l.high = true;
    size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > bytes.size()) {
      l.valid = false;
      return;
    }
    uint32_t c = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      auto t = static_cast<uint8_t>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) {
        l.valid = false;
        return;
      }
      c = c << 6 | (t & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      l.valid = false;
      return;
    }
    i += n;
  }
}

/// The fixed texts around every message's serial, body and Via date.
struct MessageModel {
  /// As given, before the cut to their fields.
  std::string toName, fromName, subject;
  std::string beforeSerial;  ///< opening lines up to the serial
  std::string afterSerial;   ///< the rest of the opening lines
  std::string closing;       ///< behind the body; netmail: up to the Via date
  std::string closingEnd;    ///< behind the Via date
};

MessageModel messageModel() {
  const RunSettings& s = settings;
  MessageModel m;
  m.toName = str(s.toName);
  m.fromName = str(s.fromName);
  m.subject = str(s.subject);
  FidoAddress to = parsed(s.toAddress), from = parsed(s.fromAddress);
  if (s.isNetmail) {
    m.beforeSerial = "\x01INTL " + withoutPoint(to) + " " + withoutPoint(from);
    if (from.point != 0) m.beforeSerial += "\r\001FMPT " + std::to_string(from.point);
    if (to.point != 0) m.beforeSerial += "\r\x01TOPT " + std::to_string(to.point);
  } else {
    m.beforeSerial = "AREA:" + upper(str(s.areaTag));
  }
  m.beforeSerial += "\r\x01MSGID: " + str(s.fromMsgIdAddress) + " ";
  m.afterSerial = std::string("\r\x01PID: Q-Lume") + kTargetTexts.pidMark + " 0.06\r" + zoneLine();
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

// ---- reading packets ----------------------------------------------------------

struct Reader {
  const std::string& bytes;
  size_t pos;

  bool has(size_t n) const { return pos + n <= bytes.size(); }
  uint16_t word() {
    FUZZ_REQUIRE(has(2));
    auto v = static_cast<uint16_t>(static_cast<uint8_t>(bytes[pos]) | static_cast<uint8_t>(bytes[pos + 1]) << 8);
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
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

/// Where the run stands while its messages are read back in order.
struct Walk {
  const MessageModel& model;
  const std::vector<std::string>& lines;
  size_t nextLine = 0;
  uint32_t partNumber = 0;
  uint32_t messageLimit = 0;
};

// The text of one message: opening lines, the charset line (Linux, where the
// head or the body shows UTF-8), the Continue note from part 2 on, body lines
// taken while the message is below its limit, closing lines. head: what the
// head strings and the origin show of UTF-8.
void checkMessageText(Walk& w, const std::string& t, size_t headBytes, const Utf8Look& head) {
  const MessageModel& m = w.model;
  size_t pos = 0;
  FUZZ_REQUIRE(consume(t, pos, m.beforeSerial));
  FUZZ_REQUIRE(pos + 8 <= t.size() && isLowerHex(t.substr(pos, 8)));
  pos += 8;
  FUZZ_REQUIRE(consume(t, pos, m.afterSerial));
  std::string note;
  if (w.partNumber > 1) note = "\x10 Continue (Part " + std::to_string(w.partNumber) + ") \x11\r";
  // The lines the part takes: the charset line, put in once the body is read,
  // does not count towards the limit.
  auto length = static_cast<uint32_t>(kMessageHeaderSize + headBytes + pos + note.size());
  size_t firstLine = w.nextLine;
  size_t endLine = firstLine;
  Utf8Look body = head;
  while (endLine < w.lines.size() && length < w.messageLimit) {
    look(body, w.lines[endLine]);
    length += static_cast<uint32_t>(w.lines[endLine++].size() + 1);
  }
  if (kBehaviours.charsetKludge && body.high && body.valid) FUZZ_REQUIRE(consume(t, pos, kCharsetLine));
  FUZZ_REQUIRE(consume(t, pos, note));
  for (; w.nextLine < endLine; ++w.nextLine) FUZZ_REQUIRE(consume(t, pos, w.lines[w.nextLine] + "\r"));
  // A part that stops before the text's end has reached its limit.
  if (w.nextLine < w.lines.size()) {
    FUZZ_REQUIRE(length >= w.messageLimit);
    FUZZ_REQUIRE(consume(t, pos, "\x10 Continued on next page \x11\r"));
  }
  FUZZ_REQUIRE(consume(t, pos, m.closing));
  if (settings.isNetmail) {
    FUZZ_REQUIRE(pos + kDateLength <= t.size());
    pos += kDateLength;
    FUZZ_REQUIRE(consume(t, pos, m.closingEnd));
  }
  FUZZ_REQUIRE(pos == t.size());
}

// A name or subject as the message holds it: the given text cut to the
// field's size; Linux may cut it shorter, before a UTF-8 character.
bool fieldCut(const std::string& held, const std::string& given, size_t size) {
  size_t whole = std::min(given.size(), size);
  if (held.size() > whole || given.compare(0, held.size(), held) != 0) return false;
  return held.size() == whole || (kBehaviours.utf8Cuts && held.size() + 3 >= whole);
}

// One message at r.pos: its header, the four head strings and its text.
void checkMessage(Walk& w, Reader& r) {
  size_t start = r.pos;
  FUZZ_REQUIRE(r.word() == 2);
  r.pos += kMessageHeaderSize - 2;
  ++w.partNumber;
  FUZZ_REQUIRE(r.string().size() == kDateLength);
  std::string toName = r.string();
  std::string fromName = r.string();
  std::string subject = r.string();
  FUZZ_REQUIRE(fieldCut(toName, w.model.toName, 35));
  FUZZ_REQUIRE(fieldCut(fromName, w.model.fromName, 35));
  FUZZ_REQUIRE(fieldCut(subject, w.model.subject, 71));
  Utf8Look head;
  // Each string is looked at alone, as a NUL ends it.
  for (const std::string* field : {&toName, &fromName, &subject}) look(head, *field);
  if (!settings.isNetmail) look(head, str(settings.origin));
  size_t headBytes = r.pos - start - kMessageHeaderSize;
  std::string t = r.string();
  FUZZ_REQUIRE(!t.empty() && t.back() == '\r');
  // Lines end in CR alone, on Linux too: an LF comes only from a text the user gave.
  if (str(settings.origin).find('\n') == std::string::npos && str(settings.areaTag).find('\n') == std::string::npos)
    FUZZ_REQUIRE(t.find('\n') == std::string::npos);
  checkMessageText(w, t, headBytes, head);
}

// From start on: whole messages of type 2, then one terminator that ends the file.
void checkPacketTail(const std::string& bytes, size_t start) {
  Reader r{bytes, start};
  for (uint16_t type = r.word(); type != 0; type = r.word()) {
    FUZZ_REQUIRE(type == 2);
    r.pos += kMessageHeaderSize - 2;
    for (int i = 0; i < kMessageStrings; ++i) r.string();
  }
  FUZZ_REQUIRE(r.pos == bytes.size());
}

/// One packet as one writePacket call filled it.
struct Segment {
  std::string path;
  uint32_t start = 0;
  uint32_t end = 0;  ///< where the terminator stood when the run left the packet
};

std::string foldedTail(const std::string& path) {
  std::string tail = path.size() < 4 ? "" : path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail;
}

// The name a packet written under its working name (.qlw, or .qlp for one a
// file rolled over to) has once its input file is done; a run alone always gets it back. The packet of the command
// line gets its name back as given (".PKt" too); a generated one ends in .pkt
// in the case of its working name. A packet the user named .qlw is written
// under that name and keeps it.
std::string finishedPath(const std::string& path) {
  if (path.size() < 4 || fake.files.count(path) != 0) return path;
  std::string given = str(settings.packetDir + settings.packetName);
  if (foldedTail(given) == ".pkt" && foldedTail(path) == ".qlw" && given.size() == path.size() &&
      given.compare(0, given.size() - 4, path, 0, path.size() - 4) == 0) {
    return given;
  }
  // A packet a file rolled over to waits under .qlp until the file is done.
  std::string tail = path.substr(path.size() - 4);
  if (tail == ".qlw" || tail == ".qlp") return path.substr(0, path.size() - 4) + ".pkt";
  if (tail == ".QLW" || tail == ".QLP") return path.substr(0, path.size() - 4) + ".PKT";
  return path;
}

// The stretches of the files the run wrote its messages into, in order. Each
// packet is taken once and held while the file is written; a later opening of
// the same packet (to cut a rollover's record before it gets its name) adds no
// messages.
std::vector<Segment> segments(const std::map<std::string, std::string>& before) {
  std::vector<Segment> list;
  for (FakeOpen open : fake.recordFilesOpened) {
    open.path = finishedPath(open.path);
    bool seen = false;
    for (const Segment& earlier : list) seen = seen || earlier.path == open.path;
    if (seen) continue;
    bool fresh = open.created || open.sizeAtOpen == 0;
    uint32_t start = fresh ? kHeaderSize : packetEndOf(before.at(open.path));
    list.push_back(Segment{open.path, start, 0});
  }
  for (Segment& s : list) s.end = static_cast<uint32_t>(fake.files.at(s.path).size() - 2);
  return list;
}

/// How far bytes could be followed as one message.
enum class Follow { kWhole, kCutShort, kNoMessage };

// One message from behind its type word at pos: the rest of its header, a date
// within its 20 bytes, four more strings. own: the attribute word 0 or 0x0080
// and the cost word 0, as far as the bytes reach.
Follow followMessage(const std::string& bytes, size_t& pos, bool own) {
  size_t headEnd = pos + kMessageHeaderSize - 2;
  for (size_t i = pos + 8; own && i < std::min(headEnd, bytes.size()); ++i) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b != 0 && !(i == pos + 8 && b == 0x80)) return Follow::kNoMessage;
  }
  if (headEnd > bytes.size()) return Follow::kCutShort;
  pos = headEnd;
  for (int i = 0; i < kMessageStrings; ++i) {
    size_t nul = bytes.find('\0', pos);
    if (i == 0 && (nul == std::string::npos ? bytes.size() : nul) >= pos + 20) {
      return nul == std::string::npos && bytes.size() < pos + 20 ? Follow::kCutShort : Follow::kNoMessage;
    }
    if (nul == std::string::npos) return Follow::kCutShort;
    pos = nul + 1;
  }
  return Follow::kWhole;
}

// The walk over the messages to the first message type 0; false when it
// cannot follow the bytes that far.
bool walkToTerminator(const std::string& bytes, uint32_t* end) {
  size_t pos = kHeaderSize;
  while (pos + 2 <= bytes.size()) {
    auto at = static_cast<uint32_t>(pos);
    Reader r{bytes, pos};
    uint16_t type = r.word();
    pos += 2;
    if (type == 0) {
      *end = at;
      return true;
    }
    if (type != 2 || followMessage(bytes, pos, false) != Follow::kWhole) return false;
  }
  return false;
}

// Behind a terminator: what a run stopped while appending leaves (its messages
// without the first type word, cut anywhere, then a terminator and zeros), or
// zero bytes, which read the same way.
bool onlyLeftoversFrom(const std::string& bytes, size_t pos) {
  Follow f = followMessage(bytes, pos, true);
  while (f == Follow::kWhole) {
    if (pos + 2 > bytes.size()) {
      if (pos == bytes.size() || bytes[pos] == 0 || bytes[pos] == 2) return true;
      return false;
    }
    Reader r{bytes, pos};
    uint16_t type = r.word();
    pos += 2;
    if (type == 0) return bytes.find_first_not_of('\0', pos) == std::string::npos;
    f = type == 2 ? followMessage(bytes, pos, true) : Follow::kNoMessage;
  }
  return f == Follow::kCutShort;
}

}  // namespace

uint32_t packetEndOf(const std::string& bytes) {
  uint32_t end = 0;
  return walkToTerminator(bytes, &end) ? end : static_cast<uint32_t>(bytes.size() - 2);
}

bool takenAsPacket(const std::string& bytes) {
  if (bytes.empty()) return true;  // it becomes a new packet
  if (bytes.size() < kHeaderSize + 2 || bytes[18] != 2 || bytes[19] != 0) return false;
  uint32_t end = 0;
  return walkToTerminator(bytes, &end) && onlyLeftoversFrom(bytes, end + 2);
}

void checkPostedPackets(const std::map<std::string, std::string>& before, const std::string& text, int32_t total) {
  std::string readable = text;
  // A NUL in a text line travels as a blank.
  std::replace(readable.begin(), readable.end(), '\0', ' ');
  std::vector<std::string> lines = modelLines(readable, kBehaviours.utf8Cuts ? utf8Unbroken : nullptr);
  MessageModel model = messageModel();
  Walk w{model, lines};
  w.messageLimit = static_cast<uint32_t>(settings.messageSizeKb) * 1024 - kHeaderSize;
  auto limit = static_cast<uint32_t>(settings.packetSizeBytes);

  std::vector<Segment> list = segments(before);
  FUZZ_REQUIRE(!list.empty());
  int64_t sum = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const Segment& s = list[i];
    Reader r{fake.files.at(s.path), s.start};
    FUZZ_REQUIRE(r.pos < s.end);
    while (r.pos < s.end) {
      // A packet takes another message only while it is not past its size.
      FUZZ_REQUIRE(r.pos == s.start || r.pos <= limit);
      checkMessage(w, r);
    }
    FUZZ_REQUIRE(r.pos == s.end);
    if (i + 1 < list.size()) FUZZ_REQUIRE(s.end > limit);
    sum += s.end;
  }
  FUZZ_REQUIRE(w.nextLine == lines.size());
  FUZZ_REQUIRE(total == std::min<int64_t>(sum, INT32_MAX));

  for (const auto& [path, bytes] : fake.files) {
    auto old = before.find(path);
    if (old != before.end() && old->second == bytes) continue;
    if (old == before.end() || old->second.empty()) {
      FUZZ_REQUIRE(bytes.size() >= kHeaderSize && bytes[18] == 2 && bytes[19] == 0);
      checkPacketTail(bytes, kHeaderSize);
      continue;
    }
    // What stood in the packet up to its end stays; the messages follow.
    uint32_t end = packetEndOf(old->second);
    FUZZ_REQUIRE(bytes.compare(0, end, old->second, 0, end) == 0);
    checkPacketTail(bytes, end);
  }
}

void checkNothingPosted(const std::map<std::string, std::string>& before) {
  FUZZ_REQUIRE(fake.files.size() == before.size());
  for (const auto& [path, bytes] : before) {
    auto now = fake.files.find(path);
    FUZZ_REQUIRE(now != fake.files.end());
    if (now->second == bytes) continue;
    FUZZ_REQUIRE(!bytes.empty() && takenAsPacket(bytes) && now->second == bytes.substr(0, packetEndOf(bytes) + 2));
  }
}
