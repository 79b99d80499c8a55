#pragma once
// Paths as the system calls of every target take them.
#include "base/short_text.h"

/// A path with its NUL behind it.
struct CPath {
  char chars[256];
};

/// The text as a NUL-terminated path.
CPath toCPath(const ShortText& text);
