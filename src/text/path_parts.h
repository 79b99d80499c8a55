#pragma once
#include "base/short_text.h"

/// Everything behind the last "\" or ":" of path (DOS: cut to an 8.3 name).
ShortText fileNamePart(const ShortText& path);
/// Everything up to and including the last "\" or ":" (DOS: at most 67 characters).
ShortText directoryPart(const ShortText& path);
/// A file name or path as the console shows it: lower-cased where names ignore
/// case; on Linux, where the case of a letter names another file, as it is.
ShortText shownName(const ShortText& name);
