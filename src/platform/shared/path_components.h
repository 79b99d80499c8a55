#pragma once
// Resolving the components of a path, as OS/2 and DOS do it.
#include "base/short_text.h"

/// True for the two path separators, backslash and slash.
bool isPathSeparator(char c);

/// Appends the components of rest (a path from the root) to full, which holds
/// the drive: "." is dropped, ".." takes the last component back off. A path
/// that ends with a separator, or names the root, keeps its backslash.
void appendComponents(const ShortText& rest, ShortText* full);
