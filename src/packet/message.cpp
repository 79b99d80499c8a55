#include "packet/message.h"

#include <cstring>

#include "packet/packet_file.h"
#include "platform/target.h"
#include "text/address.h"
#include "text/case_map.h"
#include "text/idle.h"
#include "text/numbers.h"
#include "text/utf8.h"
#include "time/serial.h"
#include "time/timestamp.h"

namespace {

constexpr char SOH = 0x01;
constexpr char kCr = 0x0D;

// Field sizes of the packed message, without their NUL: a tosser refuses the
// whole packet when a name or the subject is longer.
constexpr int kMaxNameLength = 35;
constexpr int kMaxSubjectLength = 71;

// A name or the subject cut to its field; where it may be UTF-8, at the start
// of a character, so that a cut never leaves half of one behind.
ShortText cut(const ShortText& text, int length, bool utf8) {
  if (text.length <= length) return text;
  uint32_t end = static_cast<uint32_t>(length);
  if (utf8) end = utf8PieceEnd(text.chars, end, static_cast<uint8_t>(text.chars[length]));
  return makeText(text.chars, end);
}

void addOpening(OpeningLines& lines, const char* bytes, uint32_t count) {
  std::memcpy(lines.bytes + lines.length, bytes, count);
  lines.length += count;
}
void addOpening(OpeningLines& lines, const ShortText& text) { addOpening(lines, text.chars, text.length); }
void addOpening(OpeningLines& lines, const char* text) { addOpening(lines, text, std::strlen(text)); }

void append(FileRun& run, const ShortText& text) { appendToMessage(run, text.chars, text.length); }
void append(FileRun& run, const char* text) { appendToMessage(run, text, std::strlen(text)); }
void append(FileRun& run, char c) { appendToMessage(run, &c, 1); }

// The kludge that names the charset of a message's text (UTF-8, level 4).
constexpr char kUtf8Kludge[] = "\001CHRS: UTF-8 4\r";

// The kludge line with the offset from UTC of the message's own date, "-hhmm"
// west of UTC, "hhmm" elsewhere.
ShortText timeZoneLineOf(int32_t offset) {
  ShortText line = makeText("\x01TZUTC: ");
  if (offset < 0) {
    appendChar(line, '-');
    offset = -offset;
  }
  return line + padNumber(offset / 60, 2) + padNumber(offset % 60, 2) + "\r";
}

// The zone line of the message before, made again only when the offset differs.
const ShortText& timeZoneLine(Timestamp date) {
  static ShortText line;
  static int32_t lineOffset = 0;
  static bool made = false;
  int32_t offset = utcOffsetOf(date);
  if (!made || offset != lineOffset) {
    line = timeZoneLineOf(offset);
    lineOffset = offset;
    made = true;
  }
  return line;
}

// The message's serial as eight lower-case hex digits.
void appendSerial(FileRun& run, uint32_t serial) {
  char digits[8];
  for (int i = 7; i >= 0; --i, serial >>= 4) digits[i] = "0123456789abcdef"[serial & 15];
  appendToMessage(run, digits, 8);
}

// The kludge line that names a declared charset and its level.
ShortText charsetLine(const CharsetName& charset) {
  return makeText("\001CHRS: ") + charset.name + " " + padNumber(charset.level, 1) + "\r";
}

ShortText withoutPoint(const FidoAddress& a) {
  FidoAddress node = a;
  node.point = 0;
  return formatAddress(node);
}

// Puts the charset kludge at offset of the message text, behind the other
// opening kludges: the part note and the body move back to make room.
void insertUtf8Kludge(FileRun& run, uint32_t offset) {
  constexpr uint32_t kLength = sizeof kUtf8Kludge - 1;
  char* text = currentMessage(run) + kMessageHeaderSize;
  std::memmove(text + offset + kLength, text + offset, run.bufferFill - offset);
  std::memcpy(text + offset, kUtf8Kludge, kLength);
  run.bufferFill += kLength;
  run.messageLength += kLength;
}

void appendClosingLines(FileRun& run, const RunSettings& s) {
  if (!textAtEnd(run.input)) {
    append(run, '\x10');
    append(run, " Continued on next page ");
    append(run, '\x11');
    append(run, kCr);
  }
  append(run, "\r---\r");
  if (!s.isNetmail) {
    append(run, " * Origin: ");
    append(run, s.origin);
    append(run, " (");
    append(run, s.fromMsgIdAddress);
    append(run, ")\rSEEN-BY: ");
    append(run, run.seenByText);
  } else {
    append(run, SOH);
    append(run, "Via ");
    append(run, releaseText());
    append(run, " ");
    append(run, s.fromAddress);
    append(run, ", ");
    append(run, messageDateText());
  }
  appendToMessage(run, "\r", 2);  // CR and the NUL that ends the text
}

}  // namespace

void appendToMessage(FileRun& run, const char* bytes, uint32_t count) {
  std::memcpy(currentMessage(run) + kMessageHeaderSize + run.bufferFill, bytes, count);
  run.bufferFill += count;
  run.messageLength += count;
}

namespace {

// What prepareHeaders makes of the settings: the same for every file of a run,
// so it is made once and again only when settings it depends on differ.
struct PreparedHeads {
  bool made = false;
  // The settings it was made from.
  ShortText toName, fromName, subject, origin, areaTag, fromMsgIdAddress, fromAddress, toAddress, packetDestination;
  bool isNetmail = false;
  const CharsetName* charset = nullptr;
  // What it made.
  PacketHeader header = {};  ///< all but the date, which each file takes when it starts a packet
  ShortText headStrings;
  OpeningLines openingLines;
  ShortText seenByText;
  bool headHighBytes = false;
  bool headNotUtf8 = false;
  bool byteBreaks = false;
};
PreparedHeads prepared;

bool madeFrom(const PreparedHeads& p, const RunSettings& s) {
  return p.made && p.isNetmail == s.isNetmail && p.charset == s.charset && p.toName == s.toName &&
         p.fromName == s.fromName && p.subject == s.subject && p.origin == s.origin && p.areaTag == s.areaTag &&
         p.fromMsgIdAddress == s.fromMsgIdAddress && p.fromAddress == s.fromAddress && p.toAddress == s.toAddress &&
         p.packetDestination == s.packetDestination;
}

void makeHeads(PreparedHeads& p, const RunSettings& s) {
  p.made = true;
  p.toName = s.toName;
  p.fromName = s.fromName;
  p.subject = s.subject;
  p.origin = s.origin;
  p.areaTag = s.areaTag;
  p.fromMsgIdAddress = s.fromMsgIdAddress;
  p.fromAddress = s.fromAddress;
  p.toAddress = s.toAddress;
  p.packetDestination = s.packetDestination;
  p.isNetmail = s.isNetmail;
  p.charset = s.charset;

  // The type word and the baud; the date fields are set again per file.
  fillHeaderDate(p.header);
  // A text declared in a single-byte charset is cut at the byte, as elsewhere.
  bool utf8 = kBehaviours.utf8Cuts && (s.charset == nullptr || s.charset->utf8);
  p.byteBreaks = !utf8;
  p.headStrings = charText('\0') + cut(s.toName, kMaxNameLength, utf8) + '\0' + cut(s.fromName, kMaxNameLength, utf8) +
                  '\0' + cut(s.subject, kMaxSubjectLength, utf8) + '\0';
  p.headHighBytes = false;
  p.headNotUtf8 = false;
  if (kBehaviours.charsetKludge && s.charset == nullptr) {
    Utf8Scan head = scanUtf8(p.headStrings.chars, p.headStrings.length);
    Utf8Scan origin = scanUtf8(s.origin.chars, s.isNetmail ? 0 : s.origin.length);
    p.headHighBytes = head.highBytes || origin.highBytes;
    p.headNotUtf8 = !head.valid || !origin.valid;
  }

  FidoAddress to, from, destination;
  parseAddress(s.toAddress, &to);
  parseAddress(s.fromAddress, &from);
  parseAddress(s.packetDestination, &destination);

  OpeningLines& lines = p.openingLines;
  lines.length = 0;
  if (s.isNetmail) {
    addOpening(lines, "\x01INTL ");
    addOpening(lines, withoutPoint(to) + " " + withoutPoint(from));
    if (from.point != 0)
      addOpening(lines, makeText("\r\x01"
                                 "FMPT ") +
                            padNumber(from.point, 1));
    if (to.point != 0) addOpening(lines, makeText("\r\x01TOPT ") + padNumber(to.point, 1));
  } else {
    addOpening(lines, "AREA:");
    addOpening(lines, upperCase(s.areaTag));
  }
  fillHeaderDestination(p.header, destination);
  fillHeaderOrigin(p.header, from);
  fillHeaderProduct(p.header, s.isNetmail);

  addOpening(lines, "\r\x01MSGID: ");
  addOpening(lines, s.fromMsgIdAddress + " ");
  lines.msgIdInsertPos = lines.length + 1;
  addOpening(lines, makeText("\r\x01PID: ") + kProgramName + kTargetTexts.pidMark + " " + kVersion + "\r");

  // SEEN-BY carries net/node only: the address without its zone.
  ShortText node = withoutPoint(from);
  int colon = 0;
  while (colon < node.length && node.chars[colon] != ':') ++colon;
  p.seenByText = colon < node.length ? makeText(node.chars + colon + 1, node.length - colon - 1) : node;
}

}  // namespace

bool prepareHeaders(FileRun& run, const RunSettings& s) {
  // As the file's own memory test: once the run holds its first packet, an
  // earlier file passed it, and the answer stands for the run.
  if (!runHoldsFirstPacket() && !enoughMemory(kPacketHeaderSize)) return false;
  if (!madeFrom(prepared, s)) makeHeads(prepared, s);
  run.header = prepared.header;
  run.headerDated = false;
  run.input.byteBreaks = prepared.byteBreaks;
  run.headStrings = prepared.headStrings;
  run.openingLines.length = prepared.openingLines.length;
  run.openingLines.msgIdInsertPos = prepared.openingLines.msgIdInsertPos;
  std::memcpy(run.openingLines.bytes, prepared.openingLines.bytes, prepared.openingLines.length);
  run.seenByText = prepared.seenByText;
  run.headHighBytes = prepared.headHighBytes;
  run.headNotUtf8 = prepared.headNotUtf8;
  return true;
}

void dateHeader(FileRun& run) {
  if (run.headerDated) return;
  run.headerDated = true;
  fillHeaderDate(run.header);
}

void composeMessage(FileRun& run, const RunSettings& s) {
  ++run.partNumber;
  uint32_t serial = nextSerial();
  run.bufferFill = 0;
  append(run, messageDateText());
  append(run, run.headStrings);
  const OpeningLines& lines = run.openingLines;
  uint32_t split = lines.msgIdInsertPos - 1;
  appendToMessage(run, lines.bytes, split);
  appendSerial(run, serial);
  appendToMessage(run, lines.bytes + split, lines.length - split);
  // Linux: the zone of this message's date, and where its charset line goes
  // once the body has shown what it holds.
  if (kBehaviours.zoneKludge) append(run, timeZoneLine(lastTimestamp));
  // A declared charset is named as given; otherwise the text decides.
  bool detect = kBehaviours.charsetKludge && s.charset == nullptr;
  if (kBehaviours.charsetKludge && s.charset != nullptr) append(run, charsetLine(*s.charset));
  uint32_t kludgesEnd = run.bufferFill;
  if (detect) {
    run.input.highBytes = false;
    run.input.notUtf8 = false;
  }
  if (run.partNumber > 1) {
    append(run, makeText("\x10 Continue (Part ") + padNumber(static_cast<int32_t>(run.partNumber), 1) + ") \x11\r");
  }
  // Body lines while the message is below its limit: the last one may take it
  // past, by at most one line. The reader gives a NUL as a blank, as a NUL
  // would end the message's text.
  if (run.messageLength < run.messageLimit) {
    char* body = currentMessage(run) + kMessageHeaderSize + run.bufferFill;
    uint32_t taken = readTextLines(run.input, body, run.messageLimit - run.messageLength);
    run.bufferFill += taken;
    run.messageLength += taken;
  }
  if (detect) {
    bool highBytes = run.headHighBytes || run.input.highBytes;
    bool utf8 = !run.headNotUtf8 && !run.input.notUtf8;
    if (highBytes && utf8) insertUtf8Kludge(run, kludgesEnd);
  }
  appendClosingLines(run, s);
}
