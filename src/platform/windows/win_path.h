#pragma once
// Paths as the Win32 "A" functions take them.
#include "text/short_text.h"

/// A path with its NUL, for the Win32 calls.
struct CPath {
  char chars[256];
};

/// The text as a NUL-terminated path.
CPath toCPath(const ShortText& text);
