#pragma once
// Resolving the components of a path, as OS/2 and DOS do it.
#include "base/short_text.h"

/// True when rest (a path without its drive) does not start at the root.
bool isRelativePath(const ShortText& rest);

/// The full path of rest (a path without its drive) on the drive letter: a
/// relative rest goes behind current, that drive's current directory (without
/// drive and leading backslash), and "." and ".." are resolved.
ShortText resolvePath(char letter, const ShortText& rest, const ShortText& current);

/// The folder part of a program's path, up to and including its last
/// backslash or drive colon; empty when it has neither.
ShortText programFolder(const ShortText& path);
