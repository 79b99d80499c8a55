#include "text/path_parts.h"

#include "platform/target.h"
#include "text/case_map.h"

// A drive's colon ends the folder part too, where paths have drives; on Linux
// a colon is an ordinary character of a name.
template <class Text>
static int lastSeparator(const Text& path) {
  for (int pos = path.length; pos >= 1; --pos) {
    char c = static_cast<char>(byteAt(path, pos));
    if (c == kPathSeparator || (kBehaviours.driveColon && c == ':')) return pos;
  }
  return 0;
}

template <class Text>
Text fileNamePart(const Text& path) {
  int sep = lastSeparator(path);
  Text name = textOf<Text>(path.chars + sep, path.length - sep);
  if constexpr (kTarget != Target::Dos) return name;
  // DOS names: at most 8 characters before the first dot, 4 from the dot on.
  int dot = 0;
  while (dot < name.length && name.chars[dot] != '.') ++dot;
  int base = dot < 8 ? dot : 8;
  int ext = name.length - dot < 4 ? name.length - dot : 4;
  return textOf<Text>(name.chars, base) + makeText(name.chars + dot, ext);
}

template <class Text>
Text directoryPart(const Text& path) {
  int sep = lastSeparator(path);
  if (kTarget == Target::Dos && sep > 67) sep = 67;
  return textOf<Text>(path.chars, sep);
}

template <class Text>
Text shownName(const Text& name) {
  if constexpr (!kBehaviours.lowerCaseNames) return name;
  Text shown = name;
  for (int i = 0; i < shown.length; ++i) shown.chars[i] = lowerChar(shown.chars[i]);
  return shown;
}

template ShortText fileNamePart(const ShortText&);
template LongText fileNamePart(const LongText&);
template ShortText directoryPart(const ShortText&);
template LongText directoryPart(const LongText&);
template ShortText shownName(const ShortText&);
template LongText shownName(const LongText&);
