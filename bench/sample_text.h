#pragma once
#include <cstddef>
#include <string>

/// About size bytes of lines such as people write: 0 to 79 characters, CR LF.
std::string typicalText(size_t size);
/// Lines of 300 characters without a blank, CR LF: each goes out as pieces of 255 and 45.
std::string longLineText(size_t size);
/// Typical lines ended by LF alone.
std::string unixText(size_t size);
/// Paragraphs written as one line each (300 to 1,000 characters of words, CR
/// LF): every line goes out in pieces broken after a blank.
std::string paragraphText(size_t size);
/// Lines of 0 to 3 characters: the cost of a line end, with little to copy.
std::string shortLineText(size_t size);
