// The input line reader over an arbitrary byte stream, delivered in reads of
// arbitrary sizes, against a plain model of the line rules: one line at a
// time (a room of one byte), or as many lines as fit a given room.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fake_platform.h"
#include "line_model.h"
#include "text/text_file.h"

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr uint32_t kMaxLine = 255;

bool isLine(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3) + kCtrlZ) == std::string::npos; }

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

// Input: one byte for the read size (0: reads as large as asked), one for the
// room (0: one line at a time), then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  startFuzzInput();
  fake.readChunk = data[0];
  uint32_t room = data[1];
  std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  fake.files["IN.TXT"] = bytes;
  std::vector<std::string> expected = modelLines(bytes);

  TextFile text;
  FUZZ_REQUIRE(openText(text, makeText("IN.TXT")) == 0);
  std::vector<std::string> lines;
  while (!textAtEnd(text)) {
    // Every line takes at least one byte, so the model's count bounds the loop.
    FUZZ_REQUIRE(lines.size() < expected.size());
    readLinesInto(text, room == 0 ? 1 : room, lines);
  }
  // At the end it stays at the end.
  FUZZ_REQUIRE(textAtEnd(text));
  closeText(text);
  FUZZ_REQUIRE(openFileCount() == 0);
  FUZZ_REQUIRE(lines == expected);
  return 0;
}
