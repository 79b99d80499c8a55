#include "platform/os2/split_command_line.h"

#include <cstdint>

/// True for the codes 1 to 32 that separate parameters (0 ends the text).
static bool isSeparator(char c) {
  auto code = static_cast<uint8_t>(c);
  return code != 0 && code <= 32;
}

/// True for a byte that belongs to a parameter outside a quote group.
static bool isParamByte(char c) { return static_cast<uint8_t>(c) > 32; }

/// Moves past separators and past pairs of double quotes in front of a parameter.
static const char* skipToParam(const char* p) {
  for (;;) {
    while (isSeparator(*p)) ++p;
    if (p[0] != '"' || p[1] != '"') return p;
    p += 2;
  }
}

/// Reads the parameter at p into *param; returns where it ended.
static const char* readParam(const char* p, ShortText* param) {
  *param = ShortText{};
  while (isParamByte(*p)) {
    if (*p != '"') {
      appendChar(*param, *p++);
      continue;
    }
    ++p;
    while (*p != '\0' && *p != '"') appendChar(*param, *p++);
    if (*p == '"') ++p;
  }
  return p;
}

int splitCommandLine(const char* line, ShortText* params, int maxParams) {
  int count = 0;
  const char* p = skipToParam(line);
  while (*p != '\0' && count < maxParams) {
    p = readParam(p, &params[count]);
    // A lone quote at the very end gives nothing, and nothing follows it.
    if (params[count].length == 0) break;
    ++count;
    p = skipToParam(p);
  }
  return count;
}
