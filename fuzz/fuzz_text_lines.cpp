// The input line reader over an arbitrary byte stream, delivered in reads of
// arbitrary sizes, against a plain model of the line rules: one line at a
// time (a room of one byte), or as many lines as fit a given room. Built once
// over the OS/2 core and once over the Linux core, which also keeps UTF-8
// characters whole at a break and notes what the lines it gave hold.
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fuzz_check.h"
#include "line_model.h"
#include "platform/target.h"
#include "text/text_file.h"
#include "text/utf8.h"

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr uint32_t kMaxLine = 255;

bool isLine(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3) + kCtrlZ) == std::string::npos; }

size_t utf8Unbroken(const std::string& piece, char next) {
  return utf8PieceEnd(piece.data(), static_cast<uint32_t>(piece.size()), static_cast<uint8_t>(next));
}

// Linux: what the reader notes of the lines it gave since the flags were
// cleared: bytes above 0x7F in any line up to the first line that is not
// UTF-8, and whether there is such a line.
void checkNoted(const TextFile& text, const std::vector<std::string>& lines, size_t first) {
  bool high = false;
  bool notUtf8 = false;
  for (size_t k = first; k < lines.size() && !notUtf8; ++k) {
    Utf8Scan scan = scanUtf8(lines[k].data(), static_cast<uint32_t>(lines[k].size()));
    high = high || scan.highBytes;
    notUtf8 = !scan.valid;
  }
  FUZZ_REQUIRE(text.highBytes == high && text.notUtf8 == notUtf8);
}

// Lines, each with its CR, while fewer than room bytes are taken: the last one
// starts below room, so room + kTextLinesSlack bytes hold them all.
void readLinesInto(TextFile& text, uint32_t room, std::vector<std::string>& lines) {
  char* dest = static_cast<char*>(std::malloc(room + kTextLinesSlack));
  uint32_t taken = readTextLines(text, dest, room);
  std::string got(dest, taken);
  std::free(dest);
  FUZZ_REQUIRE(taken > 0 && got.back() == '\r');
  FUZZ_REQUIRE(taken >= room || textAtEnd(text));
  size_t start = 0;
  while (start < got.size()) {
    FUZZ_REQUIRE(start < room);
    size_t cr = got.find('\r', start);
    std::string line = got.substr(start, cr - start);
    FUZZ_REQUIRE(line.size() <= kMaxLine && isLine(line));
    lines.push_back(line);
    start = cr + 1;
  }
}

}  // namespace

// Input: one byte for the room (0: one line at a time), then the text. A text
// named by a path is a regular file, which the reader takes whole reads from.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  startFuzzInput();
  uint32_t room = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  fake.files["IN.TXT"] = bytes;
  constexpr bool kLinux = kTarget == Target::Linux;
  std::vector<std::string> expected = modelLines(bytes, kLinux ? utf8Unbroken : nullptr);

  TextFile text;
  FUZZ_REQUIRE(openText(text, makeText("IN.TXT")) == 0);
  std::vector<std::string> lines;
  while (!textAtEnd(text)) {
    // Every line takes at least one byte, so the model's count bounds the loop.
    FUZZ_REQUIRE(lines.size() < expected.size());
    size_t first = lines.size();
    text.highBytes = text.notUtf8 = false;
    readLinesInto(text, room == 0 ? 1 : room, lines);
    if constexpr (kLinux) checkNoted(text, lines, first);
  }
  // At the end it stays at the end.
  FUZZ_REQUIRE(textAtEnd(text));
  closeText(text);
  FUZZ_REQUIRE(openFileCount() == 0);
  FUZZ_REQUIRE(lines == expected);
  return 0;
}
