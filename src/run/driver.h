#pragma once
#include <cstdint>

/// Tick count when the run was seeded, after the state file was read: base of the elapsed time.
extern int32_t runStartTick;

/// Seeds runStartTick, lastIdleTick, serialState and the spinner from one clock
/// reading; after readStateFile, whose dates the serials go on after, and
/// before parseCommandLine, which may draw a packet name.
void seedRunClocks();

/// The whole run: start-up, command line, the file loop, the report; never returns.
[[noreturn]] void runProgram();
