#include "platform/dos/split_command_line.h"

static bool isSeparator(char c) { return static_cast<uint8_t>(c) <= 32; }

int splitCommandTail(const char* tail, int length, ShortText* params, int maxParams) {
  int count = 0;
  int i = 0;
  while (count < maxParams) {
    while (i < length && isSeparator(tail[i])) ++i;
    if (i >= length) break;
    int start = i;
    while (i < length && !isSeparator(tail[i])) ++i;
    params[count++] = makeText(tail + start, static_cast<size_t>(i - start));
  }
  return count;
}
