#pragma once
// A plain model of how an input text reads as lines, for the fuzz checks.
#include <string>
#include <vector>

/// The lines a text gives: it ends at its first Ctrl-Z; a line runs to its CR
/// and keeps at most 255 bytes; one LF right behind the CR belongs to the line end.
std::vector<std::string> modelLines(const std::string& bytes);
