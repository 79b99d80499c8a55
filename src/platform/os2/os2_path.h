#pragma once
#include "text/short_text.h"

/// A text as a NUL-terminated path for the system calls.
struct CPath {
  char chars[256];
};

/// The text with a NUL behind it.
CPath toCPath(const ShortText& text);
