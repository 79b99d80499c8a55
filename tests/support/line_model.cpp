#include "line_model.h"

#include <algorithm>

std::vector<std::string> modelLines(const std::string& bytes, size_t (*unbroken)(const std::string& piece, char next)) {
  constexpr size_t kMaxLine = 255;
  std::string text = bytes.substr(0, bytes.find('\x1A'));
  std::replace(text.begin(), text.end(), '\0', ' ');
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = std::min(text.find('\r', pos), text.find('\n', pos));
    if (end == std::string::npos) end = text.size();
    // Pieces of at most 255, each through the last blank of its first 255.
    while (end - pos > kMaxLine) {
      size_t blank = text.rfind(' ', pos + kMaxLine - 1);
      size_t piece = blank != std::string::npos && blank >= pos ? blank + 1 - pos : kMaxLine;
      if (piece == kMaxLine && text[pos + kMaxLine - 1] != ' ' && unbroken != nullptr) {
        piece = unbroken(text.substr(pos, kMaxLine), text[pos + kMaxLine]);
      }
      lines.push_back(text.substr(pos, piece));
      pos += piece;
    }
    lines.push_back(text.substr(pos, end - pos));
    if (end == text.size()) break;
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}
