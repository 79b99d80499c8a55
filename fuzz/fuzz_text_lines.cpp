// The input line reader over an arbitrary byte stream, delivered in reads of
// arbitrary sizes, against a plain model of the line rules.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_platform.h"
#include "platform/text_file.h"

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr uint32_t kMaxLine = 255;


// The lines a reader must give: the text ends at its first Ctrl-Z; a line runs
// to its CR (at most 255 bytes of it are kept); one LF right behind the CR
// belongs to the line end.
std::vector<std::string> modelLines(const std::string& bytes) {
  std::string text = bytes.substr(0, bytes.find(kCtrlZ));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t cr = text.find('\r', pos);
    size_t end = cr == std::string::npos ? text.size() : cr;
    lines.push_back(text.substr(pos, std::min<size_t>(end - pos, kMaxLine)));
    pos = cr == std::string::npos ? text.size() : cr + 1;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

}  // namespace

// Input: one byte for the read size (0 for reads as large as asked), then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  resetFuzzPlatform();
  fuzz.readChunk = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz.files["IN.TXT"] = bytes;
  std::vector<std::string> expected = modelLines(bytes);

  TextFile text;
  FUZZ_REQUIRE(openText(text, makeText("IN.TXT")) == 0);
  // Exactly as large as the longest line, so one byte too many is caught.
  char* line = static_cast<char*>(std::malloc(kMaxLine));
  std::vector<std::string> lines;
  while (!textAtEnd(text)) {
    // Every line takes at least one byte, so the model's count bounds the loop.
    FUZZ_REQUIRE(lines.size() < expected.size());
    uint32_t length = readTextLine(text, line);
    FUZZ_REQUIRE(length <= kMaxLine);
    std::string got(line, length);
    FUZZ_REQUIRE(got.find('\r') == std::string::npos && got.find(kCtrlZ) == std::string::npos);
    lines.push_back(got);
  }
  // At the end it stays at the end.
  FUZZ_REQUIRE(textAtEnd(text));
  std::free(line);
  closeText(text);
  FUZZ_REQUIRE(lines == expected);
  return 0;
}
