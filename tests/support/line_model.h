#pragma once
// A plain model of how an input text reads as lines: the reference the text
// reader is held to by the unit tests and the fuzz checks.
#include <string>
#include <vector>

/// The lines a text gives: it ends at its first Ctrl-Z; a NUL reads as a blank;
/// CR, LF and CR LF each end a line; a line longer than 255 bytes comes in
/// pieces of at most 255, each through the last blank among its first 255, or
/// where there is none, of 255 bytes or of what unbroken(piece, next) gives for
/// the first 255 bytes and the byte behind them (Linux keeps UTF-8 characters whole).
std::vector<std::string> modelLines(const std::string& bytes,
                                    size_t (*unbroken)(const std::string& piece, char next) = nullptr);
