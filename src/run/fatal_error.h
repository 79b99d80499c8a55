#pragma once
#include <cstdint>

#include "base/short_text.h"
#include "console/io_failure.h"

/// Puts the usage screen: the usage line with the program's file name, then the switches.
void putUsageScreen();
/// The error line, the usage screen and exit code 1; never returns.
/// On Linux standard error gets "qlume: " and the message.
[[noreturn]] void fatalError(const ShortText& message);
/// fatalError, with standard error (Linux) naming the file (when name is not
/// empty) and the cause: "qlume: <name>: <cause>".
[[noreturn]] void fatalError(const ShortText& message, const ShortText& name, const ShortText& cause);
/// fatalError naming a file whose name is longer than a text holds (Linux).
[[noreturn]] void fatalError(const ShortText& message, const char* name, uint32_t nameLength, const ShortText& cause);
