#pragma once
// ShortText to and from std::string, for the tests', fuzz targets' and
// benchmarks' tables and comparisons.
#include <string>

#include "base/short_text.h"

/// The bytes of a text.
inline std::string str(const ShortText& t) { return std::string(t.chars, t.length); }

/// A text of the string's bytes, NULs included, cut to 255.
inline ShortText text(const std::string& s) { return makeText(s.data(), s.size()); }
