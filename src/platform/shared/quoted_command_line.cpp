#include "platform/shared/quoted_command_line.h"

#include <cstdint>

/// True for the codes 1 to 32 that separate parameters (0 ends the line).
static bool isSeparator(char c) {
  uint8_t code = static_cast<uint8_t>(c);
  return code != 0 && code <= 32;
}

/// True for a byte that belongs to a parameter outside a quote group.
static bool isParamByte(char c) { return static_cast<uint8_t>(c) > 32; }

/// Moves past separators and past pairs of double quotes before a parameter,
/// so that "" between blanks makes no empty parameter.
static const char* skipToParam(const char* p) {
  for (;;) {
    while (isSeparator(*p)) ++p;
    if (p[0] != '"' || p[1] != '"') return p;
    p += 2;
  }
}

/// Reads one parameter starting at p into *param; returns where it ended.
static const char* readParam(const char* p, ShortText* param) {
  *param = ShortText{};
  while (isParamByte(*p)) {
    if (*p != '"') {
      appendChar(*param, *p++);
      continue;
    }
    // A quote group runs to the next quote or the end of the line.
    ++p;
    while (*p != '\0' && *p != '"') appendChar(*param, *p++);
    if (*p == '"') ++p;
  }
  return p;
}

int splitQuotedCommandLine(const char* line, ShortText* params, int maxParams) {
  int count = 0;
  const char* p = skipToParam(line);
  while (*p != '\0' && count < maxParams) {
    p = readParam(p, &params[count]);
    // Only a lone quote at the very end yields nothing: there is no more to read.
    if (params[count].length == 0) break;
    ++count;
    p = skipToParam(p);
  }
  return count;
}
