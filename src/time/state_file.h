#pragma once
#include "base/short_text.h"
#include "platform/target.h"

/// The state file's name, in the state folder.
inline constexpr const char* kStateFileName = "Q$Lume.$$$";
/// A new state file is made complete under this name and then given its own,
/// so that no run ever finds it empty.
inline constexpr const char* kNewStateFileName = "Q$Lume.new";

/// The folder that keeps the state file, with its trailing separator: the
/// program's folder on Windows, OS/2 and DOS, the user's state folder on Linux.
/// findStateFolder sets it.
extern PathText stateDir;

/// While another run holds the state file, a run looks again this often...
inline constexpr int32_t kStateFilePollMilliseconds = 250;
/// ...this many times (counted, not clocked: about 30 seconds) before it gives up.
inline constexpr int kStateFilePolls = 120;

/// Exit code of a run that finds the state file unusable: too short, or at
/// the last date there is.
inline constexpr int kStateFileUnusable = 100;

/// Sets stateDir to the platform's state folder, made when missing; false when
/// it cannot be made. A folder that is not the user's alone (Linux) is
/// reported with its path and ends the run.
bool findStateFolder();
/// Loads lastTimestamp from the state file, creating it holding 0 when it does
/// not exist, and keeps the file held until writeStateFile; false when it can be
/// neither opened nor created. While another run holds it, waits; past the wait,
/// reports it and ends the run with the sharing code, nothing changed. A file
/// too short, or at the last date, is reported with its path and ends the run.
bool readStateFile();
/// What the opening or creation answered when readStateFile returned false.
extern int stateFileFault;
/// Puts the dates handed out since the last store into the held state file,
/// before messages that carry them are written: a run stopped at any instant
/// leaves no date (and so no serial) for a later run to hand out again. On
/// Linux it stores datesStoredAhead more (a killed run leaves the next one that
/// far ahead at most), and needs no write until they are handed out. One write
/// when there is something new, none otherwise; false when it failed: the
/// messages must not be written then.
bool storeHandedOutDates();
/// Stores lastTimestamp as the state file's first record and lets the file go.
void writeStateFile();
/// For a run that ends through a failure: stores lastTimestamp when the run has
/// handed out dates since the last store, in one attempt that checks nothing,
/// and lets the file go.
void saveStateAfterFailure();
/// The state file holds the last date there is: a report naming it, the dates
/// kept, and the run ends.
[[noreturn]] void stateFileAtLastDate();
