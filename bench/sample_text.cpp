#include "sample_text.h"

#include <random>

namespace {

const char* const kWords[] = {"area",   "echo",    "mail",      "net",   "node", "point",  "zone",
                              "packet", "tosser",  "origin",    "the",   "a",    "of",     "to",
                              "and",    "message", "Moderator", "SysOp", "BBS",  "FidoNet"};

std::string linesOf(size_t size, const char* lineEnd) {
  std::mt19937 random(1);
  std::string text;
  while (text.size() < size) {
    std::string line;
    int words = static_cast<int>(random() % 14);
    for (int k = 0; k < words; ++k) {
      if (k > 0) line += ' ';
      line += kWords[random() % (sizeof kWords / sizeof kWords[0])];
    }
    text += line.substr(0, 79);
    text += lineEnd;
  }
  return text;
}

}  // namespace

std::string typicalText(size_t size) { return linesOf(size, "\r\n"); }

std::string longLineText(size_t size) {
  std::string text;
  while (text.size() < size) text += std::string(300, 'x') + "\r\n";
  return text;
}

std::string unixText(size_t size) { return linesOf(size, "\n"); }

std::string paragraphText(size_t size) {
  std::mt19937 random(2);
  std::string text;
  while (text.size() < size) {
    size_t length = 300 + random() % 701;
    std::string line;
    while (line.size() < length) {
      if (!line.empty()) line += ' ';
      line += kWords[random() % (sizeof kWords / sizeof kWords[0])];
    }
    text += line + "\r\n";
  }
  return text;
}

std::string shortLineText(size_t size) {
  std::mt19937 random(3);
  std::string text;
  while (text.size() < size) text += std::string(random() % 4, 's') + "\r\n";
  return text;
}
