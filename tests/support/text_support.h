#pragma once
// ShortText and paths to and from std::string, for the tests', fuzz targets'
// and benchmarks' tables and comparisons.
#include <string>

#include "base/long_text.h"
#include "base/short_text.h"
#include "platform/target.h"

/// The bytes of a text.
inline std::string str(const ShortText& t) { return std::string(t.chars, t.length); }

/// A text of the string's bytes, NULs included, cut to 255.
inline ShortText text(const std::string& s) { return makeText(s.data(), s.size()); }

/// The bytes of a long text.
inline std::string str(const LongText& t) { return std::string(t.chars, t.length); }

/// A path of the string's bytes, cut to what the target's path holds.
inline PathText pathText(const std::string& s) { return makePath(s.data(), s.size()); }
