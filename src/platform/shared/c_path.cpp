#include "platform/shared/c_path.h"

#include <cstring>

CPath toCPath(const ShortText& text) {
  CPath path;
  std::memcpy(path.chars, text.chars, text.length);
  path.chars[text.length] = '\0';
  return path;
}

LongCPath toCPath(const LongText& text) {
  LongCPath path;
  std::memcpy(path.chars, text.chars, text.length);
  path.chars[text.length] = '\0';
  return path;
}
