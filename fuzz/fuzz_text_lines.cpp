// The input line reader over an arbitrary byte stream, delivered in reads of
// arbitrary sizes, against a plain model of the line rules.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_platform.h"
#include "line_model.h"
#include "platform/text_file.h"

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr uint32_t kMaxLine = 255;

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
  FUZZ_REQUIRE(openFileCount() == 0);
  FUZZ_REQUIRE(lines == expected);
  return 0;
}
