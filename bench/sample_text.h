#pragma once
#include <cstddef>
#include <string>

/// About size bytes of lines such as people write: 0 to 79 characters, CR LF.
std::string typicalText(size_t size);
/// Lines of 300 characters, CR LF: each is cut to 255 and its rest skipped.
std::string longLineText(size_t size);
/// Typical lines ended by LF alone: the whole text reads as one cut line.
std::string unixText(size_t size);
