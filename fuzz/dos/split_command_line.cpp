#include "split_command_line.h"

#include <cstdint>

// The command tail of the program segment prefix holds 127 characters.
static constexpr int kTailLength = 127;

static bool isSeparator(char c) { return static_cast<uint8_t>(c) <= 32; }

int splitCommandLine(const char* line, ShortText* params, int maxParams) {
  int length = 0;
  while (length < kTailLength && line[length] != '\0') ++length;
  int count = 0;
  int pos = 0;
  while (count < maxParams) {
    while (pos < length && isSeparator(line[pos])) ++pos;
    if (pos == length) break;
    params[count] = ShortText{};
    while (pos < length && !isSeparator(line[pos])) appendChar(params[count], line[pos++]);
    ++count;
  }
  return count;
}
