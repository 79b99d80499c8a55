#pragma once
#include "base/short_text.h"
#include "console/io_failure.h"

/// Puts the usage screen: the usage line with the program's file name, then the switches.
void putUsageScreen();
/// The error line, the usage screen and exit code 1; never returns.
[[noreturn]] void fatalError(const ShortText& message);
