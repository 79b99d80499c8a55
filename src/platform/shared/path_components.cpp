#include "platform/shared/path_components.h"

namespace {

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

// Appends the components of rest (a path from the root) to full, which holds
// the drive: "." is dropped, ".." takes the last component back off. A path
// that ends with a separator, or names the root, keeps its backslash.
void appendComponents(const ShortText& rest, ShortText* full) {
  int rootLength = full->length;
  int i = 0;
  while (i < rest.length) {
    while (i < rest.length && isPathSeparator(rest.chars[i])) ++i;
    int start = i;
    while (i < rest.length && !isPathSeparator(rest.chars[i])) ++i;
    ShortText part = makeText(rest.chars + start, static_cast<size_t>(i - start));
    if (part.length == 0 || part == ".") continue;
    if (part == "..") {
      while (full->length > rootLength && full->chars[full->length - 1] != '\\') --full->length;
      if (full->length > rootLength) --full->length;
      continue;
    }
    appendChar(*full, '\\');
    appendText(*full, part);
  }
  if (full->length == rootLength || (rest.length > 0 && isPathSeparator(rest.chars[rest.length - 1]))) {
    appendChar(*full, '\\');
  }
}

}  // namespace

bool isRelativePath(const ShortText& rest) { return rest.length == 0 || !isPathSeparator(rest.chars[0]); }

ShortText resolvePath(char letter, const ShortText& rest, const ShortText& current) {
  ShortText fromRoot = rest;
  if (isRelativePath(rest)) {
    fromRoot = makeText("\\") + current + (current.length > 0 && rest.length > 0 ? "\\" : "") + rest;
  }
  ShortText full = charText(letter) + ':';
  appendComponents(fromRoot, &full);
  return full;
}

ShortText programFolder(const ShortText& path) {
  int end = path.length;
  while (end > 0 && path.chars[end - 1] != '\\' && path.chars[end - 1] != ':') --end;
  return makeText(path.chars, static_cast<size_t>(end));
}
