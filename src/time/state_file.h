#pragma once
#include "base/short_text.h"

/// The state file's name, beside the program.
inline constexpr const char* kStateFileName = "Q$Lume.$$$";

/// Directory of the running program, with its trailing separator; set by the driver.
extern ShortText programDir;

/// Loads lastTimestamp from the state file, creating it holding 0 when it cannot
/// be opened; false when it can be neither opened nor created.
bool readStateFile();
/// Stores lastTimestamp as the state file's first record.
void writeStateFile();
/// For a run that ends through a failure: stores lastTimestamp when the run has
/// handed out dates since readStateFile, in one attempt that checks nothing.
void saveStateAfterFailure();
