// Address parsing and formatting over arbitrary text.
#include <cstdlib>

#include "fake_platform.h"
#include "fuzz_check.h"
#include "text/address.h"

namespace {

// The longest canonical text: four components of five characters and three separators.
constexpr int kLongestAddress = 23;

bool isSpecialName(const ShortText& t) { return t == "Failure" || t == "External" || t == "Human"; }

uint8_t flagsOf(const FidoAddress& a) {
  return static_cast<uint8_t>((a.zone < 0 ? 0x80 : 0) | (a.net < 0 ? 0x40 : 0) | (a.node < 0 ? 0x20 : 0) |
                              (a.point < 0 ? 0x10 : 0));
}

bool sameAddress(const FidoAddress& a, const FidoAddress& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}

bool isWildcardResult(int16_t v) { return v == -1 || v == -9 || v == -99 || v == -999 || v == -9999 || v == -32767; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  startFuzzInput();
  ShortText input = makeText(reinterpret_cast<const char*>(data), size);
  FUZZ_REQUIRE(isWildcardResult(wildcardValue(input)));

  FidoAddress parsed;
  uint8_t flags = parseAddress(input, &parsed);
  FUZZ_REQUIRE(flags == flagsOf(parsed));

  ShortText formatted = formatAddress(parsed);
  FUZZ_REQUIRE(formatted.length > 0 && formatted.length <= kLongestAddress);

  FidoAddress again;
  uint8_t flagsAgain = parseAddress(formatted, &again);
  if (flags == 0 && !(formatted == "Failure")) FUZZ_REQUIRE(flagsAgain == 0 && sameAddress(again, parsed));
  // Wildcards come back as their canonical values, so a canonical text is a fixed point.
  if (!isSpecialName(formatted)) FUZZ_REQUIRE(flagsAgain == flags && formatAddress(again) == formatted);
  return 0;
}
