#pragma once
// The parts of a path, for a ShortText or a LongText (the Linux program's paths).
#include "base/long_text.h"
#include "base/short_text.h"

/// Everything behind the last "\" or ":" of path (DOS: cut to an 8.3 name).
template <class Text>
Text fileNamePart(const Text& path);
/// Everything up to and including the last "\" or ":" (DOS: at most 67 characters).
template <class Text>
Text directoryPart(const Text& path);
/// A file name or path as the console shows it: lower-cased where names ignore
/// case; on Linux, where the case of a letter names another file, as it is.
template <class Text>
Text shownName(const Text& name);
