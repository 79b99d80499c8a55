#pragma once
#include "base/short_text.h"

/// The state file's name, beside the program.
inline constexpr const char* kStateFileName = "Q$Lume.$$$";

/// Directory of the running program, with its trailing separator; set by the driver.
extern ShortText programDir;

/// While another run holds the state file, a run looks again this often...
inline constexpr int32_t kStateFilePollMilliseconds = 250;
/// ...this many times (counted, not clocked: about 30 seconds) before it gives up.
inline constexpr int kStateFilePolls = 120;

/// Loads lastTimestamp from the state file, creating it holding 0 when it does
/// not exist, and keeps the file held until writeStateFile; false when it can be
/// neither opened nor created. While another run holds it, waits; past the wait,
/// reports it and ends the run with the sharing code, nothing changed.
bool readStateFile();
/// What the opening or creation answered when readStateFile returned false.
extern int stateFileFault;
/// Stores lastTimestamp as the state file's first record and lets the file go.
void writeStateFile();
/// For a run that ends through a failure: stores lastTimestamp when the run has
/// handed out dates since readStateFile, in one attempt that checks nothing, and
/// lets the file go.
void saveStateAfterFailure();
