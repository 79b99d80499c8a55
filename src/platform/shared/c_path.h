#pragma once
// Paths as the system calls of every target take them.
#include "base/long_text.h"
#include "base/short_text.h"

/// A path with its NUL behind it.
struct CPath {
  char chars[256];
};
/// A path as long as Linux takes one, with its NUL behind it.
struct LongCPath {
  char chars[4096];
};

/// The text as a NUL-terminated path.
CPath toCPath(const ShortText& text);
LongCPath toCPath(const LongText& text);
