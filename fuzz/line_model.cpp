#include "line_model.h"

#include <algorithm>

std::vector<std::string> modelLines(const std::string& bytes) {
  constexpr size_t kMaxLine = 255;
  std::string text = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t cr = text.find('\r', pos);
    size_t end = cr == std::string::npos ? text.size() : cr;
    lines.push_back(text.substr(pos, std::min(end - pos, kMaxLine)));
    pos = cr == std::string::npos ? text.size() : cr + 1;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}
