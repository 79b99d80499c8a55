#pragma once
#include <cstdint>

/// Tick count at the start of the command line parsing: base of the elapsed time.
extern int32_t runStartTick;

/// The whole run: start-up, command line, the file loop, the report; never returns.
[[noreturn]] void runProgram();
