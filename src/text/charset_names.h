#pragma once
// The charsets a text can be declared in (-C), as a CHRS kludge names them.
#include <cstdint>

#include "base/short_text.h"

/// A charset: its name as the kludge spells it, the kludge's level, and
/// whether its characters are UTF-8 sequences rather than single bytes.
struct CharsetName {
  const char* name;
  int8_t level;
  bool utf8;
};

/// The charset whose name is text, matched without regard to case; none when
/// no charset has that name.
const CharsetName* findCharset(const ShortText& text);
