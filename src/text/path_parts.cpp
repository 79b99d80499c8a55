#include "text/path_parts.h"

#include "platform/target.h"
#include "text/case_map.h"

// A drive's colon ends the folder part too, where paths have drives; on Linux
// a colon is an ordinary character of a name.
static int lastSeparator(const ShortText& path) {
  for (int pos = path.length; pos >= 1; --pos) {
    char c = static_cast<char>(byteAt(path, pos));
    if (c == kPathSeparator || (kBehaviours.driveColon && c == ':')) return pos;
  }
  return 0;
}

ShortText fileNamePart(const ShortText& path) {
  int sep = lastSeparator(path);
  ShortText name = makeText(path.chars + sep, path.length - sep);
  if constexpr (kTarget != Target::Dos) return name;
  // DOS names: at most 8 characters before the first dot, 4 from the dot on.
  int dot = 0;
  while (dot < name.length && name.chars[dot] != '.') ++dot;
  int base = dot < 8 ? dot : 8;
  int ext = name.length - dot < 4 ? name.length - dot : 4;
  return makeText(name.chars, base) + makeText(name.chars + dot, ext);
}

ShortText directoryPart(const ShortText& path) {
  int sep = lastSeparator(path);
  if (kTarget == Target::Dos && sep > 67) sep = 67;
  return makeText(path.chars, sep);
}

ShortText shownName(const ShortText& name) {
  if constexpr (!kBehaviours.lowerCaseNames) return name;
  return lowerCase(name);
}
