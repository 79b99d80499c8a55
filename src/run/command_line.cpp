#include "run/command_line.h"

#include <cstring>
#include <iterator>
#include <new>

#include "packet/per_file_run.h"
#include "platform/platform.h"
#include "platform/target.h"
#include "run/driver.h"
#include "run/fatal_error.h"
#include "run/switch_table.h"
#include "text/address.h"
#include "text/case_map.h"
#include "text/char_set.h"
#include "text/charset_names.h"
#include "text/idle.h"
#include "text/numbers.h"
#include "text/path_parts.h"
#include "text/scan.h"
#include "time/serial.h"
#include "time/timestamp.h"

RunSettings settings;

struct SwitchScan {
  ShortText paramText;
  int paramIndex = 0;
  int pos = 3;
  bool quoted = false;
  /// Linux, -A: the word whole where paramText holds only its start, for the
  /// packet folder behind the area tag.
  const PathText* wholeWord = nullptr;
};

namespace {

constexpr int32_t kMaxPacketKb = 2097151;  // the largest kB count whose bytes fit 32 bits
// The Windows and OS/2 splitters keep blanks that stood between the user's
// quotes inside one parameter, and only there; DOS splits at every blank.
constexpr bool kQuotedBlanksStay = kTarget != Target::Dos;
constexpr CharSet kNoDelimiters{};

bool endedAtComma(const SwitchScan& s) {
  return s.pos >= 2 && s.pos - 1 <= s.paramText.length && byteAt(s.paramText, s.pos - 1) == ',';
}

ShortText field(SwitchScan& s, const CharSet& delimiters) { return scanToken(s.paramText, s.pos, delimiters); }

ShortText firstField(SwitchScan& s, const CharSet& delimiters) {
  if (s.quoted) return readQuotedToken(s.paramText, s.paramIndex, s.pos);
  return field(s, delimiters);
}

// A subject, origin or packet folder: up to a blank, or where a blank inside the
// parameter can only be the user's, the rest of the parameter, so that
// -S"Weekly report" gives what DOS gives. Leading blanks are skipped either way.
ShortText blankValue(SwitchScan& s) {
  if (!kQuotedBlanksStay) return field(s, kBlankDelimiters);
  skipDelimiters(s.paramText, s.pos, kBlankDelimiters);
  return field(s, kNoDelimiters);
}

// -S and -O: a quoted value, or one that blankValue reads.
ShortText textValue(SwitchScan& s) {
  if (s.quoted) return readQuotedToken(s.paramText, s.paramIndex, s.pos);
  return blankValue(s);
}

// -F and -T: a name, then an address, then an optional second address.
// A missing second address is the first one as typed.
void readPartyFields(SwitchScan& s, ShortText& name, ShortText& first, ShortText& second) {
  name = firstField(s, kCommaDelimiters);
  if (!endedAtComma(s)) return;
  first = field(s, kBlankCommaDelimiters);
  if (endedAtComma(s)) {
    second = field(s, kBlankDelimiters);
  } else {
    second = first;
  }
}

// The rest of a word from pos on, its leading blanks skipped, as blankValue
// takes it where blanks stay.
PathText restOfWord(const PathText& word, int pos) {
  while (pos <= word.length && contains(kBlankDelimiters, byteAt(word, pos))) ++pos;
  return pos <= word.length ? makePath(word.chars + pos - 1, word.length - pos + 1) : PathText();
}

void readArea(SwitchScan& s) {
  settings.areaTag = field(s, kCommaDelimiters);
  if (!endedAtComma(s)) return;
  settings.packetDir = s.wholeWord != nullptr ? restOfWord(*s.wholeWord, s.pos) : blankValue(s);
  if (settings.packetDir.length == 0) settings.packetDir = makeText(".");
  if (byteAt(settings.packetDir, settings.packetDir.length) != kPathSeparator) {
    appendChar(settings.packetDir, kPathSeparator);
  }
}

void readFrom(SwitchScan& s) { readPartyFields(s, settings.fromName, settings.fromMsgIdAddress, settings.fromAddress); }
void readTo(SwitchScan& s) { readPartyFields(s, settings.toName, settings.toAddress, settings.packetDestination); }
void readSubject(SwitchScan& s) { settings.subject = textValue(s); }
void readOrigin(SwitchScan& s) { settings.origin = textValue(s); }

void readSizes(SwitchScan& s) {
  settings.messageSizeKb = static_cast<MessageSizeKb>(textToInt(field(s, kCommaDelimiters)));
  if (endedAtComma(s)) settings.packetSizeKb = textToInt(field(s, kBlankDelimiters));
}

// -C: the name of the text's charset, which must be one the kludge knows.
void readCharset(SwitchScan& s) {
  ShortText name = firstField(s, kBlankDelimiters);
  if (name.length == 0) fatalError(makeText("Missing charset"));
  settings.charset = findCharset(name);
  if (settings.charset == nullptr) fatalError(makeText("Unknown charset: ") + name);
}

// Every switch; -C, the last, only where a charset can be declared.
constexpr SwitchRow kAllSwitches[] = {
    {'a', readArea, " -A[<areatag or 'netmail'>][,<packet directory>]"},
    {'f', readFrom, " -F[<'From' name>],<'From' MsgId>[,<'From' address>]"},
    {'t', readTo, " -T[<'To' name>],<'To' address>[,<Packet destinaton>]"},
    {'s', readSubject, " -S[<Message subject>]"},
    {'o', readOrigin, " -O[<Message origin>]"},
    {'m', readSizes, " -M[<Message size (kB)>][,<Packet size (kB)>]"},
    {'c', readCharset, " -C<Charset of the text (CP866, CP437, LATIN-1, UTF-8 ...)>"},
};

}  // namespace

constexpr std::span<const SwitchRow> kSwitchTable{kAllSwitches,
                                                  std::size(kAllSwitches) - (kBehaviours.charsetKludge ? 0 : 1)};

namespace {

// A switch starts with "-", or "/" where a path cannot: on Linux "/" starts a path.
bool startsSwitch(char c) { return c == '-' || (kBehaviours.slashSwitches && c == '/'); }

// The row of a switch letter, or none.
const SwitchRow* findSwitch(char letter) {
  for (const SwitchRow& row : kSwitchTable) {
    if (row.letter == letter) return &row;
  }
  return nullptr;
}

// Linux: a word too long for a path (whole, where the platform kept it) is
// refused by name rather than cut.
[[noreturn]] void refuseLongWord(const ShortText& word, const char* whole) {
  if (whole == nullptr) fatalError(makeText("File name too long"), word, makeText("File name too long"));
  fatalError(makeText("File name too long"), whole, static_cast<uint32_t>(std::strlen(whole)),
             makeText("File name too long"));
}

// Linux: the switch word of parameter index whole, where paramText holds only
// its start; joined: the letter stood alone and this word is its value. False
// when a path cannot hold it.
bool wholeSwitchWord(int index, bool joined, PathText* word) {
  const char* whole = paramWhole(index);
  PathText value = whole != nullptr ? makePath(whole) : paramStr(index);
  size_t length = whole != nullptr ? std::strlen(whole) : value.length;
  *word = joined ? paramStr(index - 1) : ShortText{};
  if (word->length + length > kPathRoom) return false;
  *word = *word + value;
  return true;
}

// Linux: a word of two dashes and more is an option of its own; one that is
// not known is named whole.
void refuseLongOption(const ShortText& word) {
  if (!kBehaviours.infoOptions || word.length < 3 || word.chars[1] != '-') return;
  fatalError(makeText("Unknown option: ") + word);
}

}  // namespace

PathText paramPath(int n) {
  const char* whole = paramWhole(n);
  return whole != nullptr ? makePath(whole) : paramStr(n);
}

bool paramTooLong(int n) {
  const char* whole = paramWhole(n);
  return kBehaviours.longPathsRefused && whole != nullptr && std::strlen(whole) > kPathRoom;
}

bool takesNextWord(const ShortText& word) {
  return kBehaviours.valueInNextWord && word.length == 2 && word.chars[0] == '-' &&
         findSwitch(lowerChar(word.chars[1])) != nullptr;
}

namespace {

// True when the word ends in ".pkt", in any case.
bool namesPacket(const ShortText& word) {
  return word.length >= 4 && lowerCase(makeText(word.chars + word.length - 4, 4)) == ".pkt";
}

// A path as a message shows it, cut to what a message holds.
ShortText shownInMessage(const PathText& path) { return makeText(path.chars, path.length); }

// Linux: a word that is no switch is an input file or mask, or, ending in
// ".pkt", the packet name; "-" is standard input. Each may come only once.
void takeWord(int index, const ShortText& word, bool* packetNameGiven) {
  // Its last bytes say what it is, however long it is.
  const char* whole = paramWhole(index);
  if (namesPacket(whole != nullptr ? makeText(whole + std::strlen(whole) - 4) : word)) {
    if (*packetNameGiven) {
      fatalError(makeText("Two packet names: ") + shownInMessage(settings.packetName) + ", " +
                 shownInMessage(paramPath(index)));
    }
    if (paramTooLong(index)) refuseLongWord(word, whole);
    settings.packetName = paramPath(index);
    *packetNameGiven = true;
    return;
  }
  if (word == "-") {
    for (int n = 0; n < settings.inputCount; ++n) {
      if (paramStr(settings.inputParams[n]) == "-") fatalError(makeText("Standard input given twice"));
    }
  }
  settings.inputParams[settings.inputCount++] = static_cast<uint8_t>(index);
}

// Walks the switches from parameter first on; on Linux the other words are
// taken as inputs and the packet name.
void walkSwitches(int first, int last, bool* packetNameGiven) {
  bool switchesSeen[256] = {};
  for (int index = first; index <= last; ++index) {
    SwitchScan s;
    s.paramText = paramStr(index);
    s.paramIndex = index;
    bool isSwitch = s.paramText.length > 0 && startsSwitch(s.paramText.chars[0]) &&
                    !(kBehaviours.severalInputs && s.paramText == "-");
    if (!isSwitch && kBehaviours.severalInputs) takeWord(index, s.paramText, packetNameGiven);
    if (!isSwitch) continue;
    // A lone "-" or "/" names no switch at all.
    if (s.paramText.length < 2) fatalError(makeText("Invalid parameter: -"));
    refuseLongOption(s.paramText);
    char letter = lowerChar(s.paramText.chars[1]);
    ShortText shown = upperCase(charText(letter));
    uint8_t key = static_cast<uint8_t>(letter);
    if (switchesSeen[key]) fatalError(makeText("Duplicate parameter: -") + shown);
    switchesSeen[key] = true;
    const SwitchRow* row = findSwitch(letter);
    if (row == nullptr) fatalError(makeText("Invalid parameter: -") + shown);
    // Linux: a word longer than a text holds, cut, would name another folder.
    const char* whole = paramWhole(index);
    bool cut = whole != nullptr;
    bool joined = false;
    // "-S Weekly": the letter alone takes the next word as its value.
    if (takesNextWord(s.paramText) && index < last) {
      ShortText value = paramStr(index + 1);
      whole = paramWhole(index + 1);
      cut = whole != nullptr || s.paramText.length + value.length > 255;
      s.paramText = s.paramText + value;
      s.paramIndex = ++index;
      joined = true;
    }
    // The packet folder is read from the word whole, behind an area tag that
    // ends within paramText; a word longer than a path holds is refused.
    PathText wholeWord;
    if (kBehaviours.longPathsRefused && cut && row->letter == 'a') {
      bool tagEnds = std::memchr(s.paramText.chars + 2, ',', s.paramText.length - 2) != nullptr;
      if (!tagEnds || !wholeSwitchWord(index, joined, &wholeWord)) refuseLongWord(s.paramText, whole);
      s.wholeWord = &wholeWord;
    }
    s.quoted = s.paramText.length >= 3 && s.paramText.chars[2] == '"';
    row->read(s);
    index = s.paramIndex;
  }
}

// Parses and rewrites an address in canonical form; false when it is not complete.
bool canonicalAddress(ShortText& text) {
  FidoAddress address;
  if (parseAddress(text, &address) != 0) return false;
  text = formatAddress(address);
  return true;
}

// Linux: a packet folder and name that a path text cannot hold together (the
// names a packet takes are no longer than its own or a generated one) are
// refused before anything is written, never cut into another path.
void refuseLongPacketPath() {
  constexpr int kGeneratedNameLength = 12;
  const RunSettings& s = settings;
  int longest = s.packetName.length > kGeneratedNameLength ? s.packetName.length : kGeneratedNameLength;
  if (!kBehaviours.longPathsRefused || static_cast<uint32_t>(s.packetDir.length + longest) <= kPathRoom) return;
  char path[2 * kPathRoom];
  std::memcpy(path, s.packetDir.chars, s.packetDir.length);
  std::memcpy(path + s.packetDir.length, s.packetName.chars, s.packetName.length);
  fatalError(makeText("File name too long"), path, static_cast<uint32_t>(s.packetDir.length + s.packetName.length),
             makeText("File name too long"));
}

void applyChecksAndDefaults() {
  RunSettings& s = settings;
  if (s.areaTag.length == 0) s.areaTag = makeText("netmail");
  s.isNetmail = lowerCase(s.areaTag) == "netmail";
  if (!canonicalAddress(s.fromMsgIdAddress)) fatalError(makeText("Invalid 'From' address: "));
  if (!canonicalAddress(s.fromAddress)) fatalError(makeText("Invalid 'From' address: "));
  if (!canonicalAddress(s.toAddress)) {
    if (s.isNetmail) fatalError(makeText("Invalid or missing 'To' address"));
    s.toAddress = s.fromAddress;
  }
  int32_t sizeKb = s.messageSizeKb;
  if (sizeKb < 1 || sizeKb > (s.isNetmail ? 30 : 60)) s.messageSizeKb = 8;
  if (s.packetSizeKb < static_cast<int32_t>(s.messageSizeKb)) s.packetSizeKb = 256;
  if (s.packetSizeKb > kMaxPacketKb) s.packetSizeKb = kMaxPacketKb;
  s.packetSizeBytes = s.packetSizeKb * 1024;
  if (s.fromName.length == 0) s.fromName = makeText(kProgramName);
  if (s.origin.length == 0) s.origin = makeText("-=( Automatically posted message )=-");
  if (s.toName.length == 0) s.toName = makeText(s.isNetmail ? "SysOp" : "All");
  if (s.subject.length == 0) s.subject = makeText("Something");
}

}  // namespace

void parseCommandLine() {
  // The defaults made in place: a RunSettings{} would be a second copy of the
  // settings on the stack with its path texts zeroed whole, pages of stack that
  // the rest of the run never needs.
  new (&settings) RunSettings;

  int last = paramCount() < kMaxParamCount ? paramCount() : kMaxParamCount;
  bool packetNameGiven = false;
  if (kBehaviours.severalInputs) {
    walkSwitches(1, last, &packetNameGiven);
    if (settings.inputCount == 0) fatalError(makeText("Too few parameters"));
  } else if (last >= 2) {
    settings.packetName = paramStr(2);
    uint8_t first = settings.packetName.length > 0 ? byteAt(settings.packetName, 1) : 0;
    packetNameGiven = !startsSwitch(static_cast<char>(first));
    walkSwitches(packetNameGiven ? 3 : 2, last, &packetNameGiven);
  }
  if (!kBehaviours.severalInputs) {
    settings.inputParams[0] = 1;
    settings.inputCount = 1;
  }
  applyChecksAndDefaults();
  if (packetNameGiven) {
    settings.packetName = fileNamePart(settings.packetName);
  } else {
    newPacketName(settings.packetName);
  }
  refuseLongPacketPath();
}
