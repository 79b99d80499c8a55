#include "text/charset_names.h"

namespace {

// Level 2 is an 8-bit charset with its own upper half; level 4 a Unicode
// encoding.
constexpr CharsetName kCharsets[] = {
    {"CP437", 2, false},   {"CP850", 2, false},   {"CP852", 2, false},  {"CP866", 2, false},   {"CP1250", 2, false},
    {"CP1251", 2, false},  {"CP1252", 2, false},  {"KOI8-R", 2, false}, {"LATIN-1", 2, false}, {"LATIN-2", 2, false},
    {"LATIN-5", 2, false}, {"LATIN-9", 2, false}, {"UTF-8", 4, true},
};

}  // namespace

const CharsetName* findCharset(const ShortText& text) {
  // Every name is capitals, digits and dashes: a-z alone need raising.
  ShortText upper = upperCase(text);
  for (const CharsetName& charset : kCharsets) {
    if (upper == charset.name) return &charset;
  }
  return nullptr;
}
