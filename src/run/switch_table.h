#pragma once
// The command line's switches, one row each: the parser reads them by it and
// the usage screen lists them from it.
#include <span>

#include "base/short_text.h"

/// Where the parser stands in the parameter of one switch.
struct SwitchScan;

/// One switch: its letter (lower case), the reader of its fields and its usage line.
struct SwitchRow {
  char letter;
  void (*read)(SwitchScan& scan);
  const char* usage;
};

/// The switches this build knows, in the usage screen's order.
extern const std::span<const SwitchRow> kSwitchTable;

/// Linux: a switch letter alone ("-S") takes the next word as its value.
bool takesNextWord(const ShortText& word);
