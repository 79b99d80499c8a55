#pragma once
// The packet file of a per-file run: opened for appending (only when it is a
// packet) or created, written so that it is a valid packet at every moment
// under a name no tosser takes, given its name when the input file is done, and
// put back as it was when the run fails.
#include "base/short_text.h"
#include "packet/per_file_run_record.h"
#include "packet/run_settings.h"

/// packetDir + the run's current packet name.
ShortText packetPath(const FileRun& run, const RunSettings& settings);
/// Opens the run's packet for appending, or creates it with its header and a
/// terminator. False when it can be neither, or when the file is no packet.
bool openPacket(FileRun& run, const RunSettings& settings);
/// Puts the pending messages into the packet; false when a write fell short.
bool writeMessages(FileRun& run);
/// The result code of the packet operation that failed last (for its report).
int packetFault();
/// Closes the run's packet file, when it is open.
void closePacket(FileRun& run);
/// Notes the run's packet as whole and ended, for the next input file.
void leavePacket(const FileRun& run, const RunSettings& settings);
/// Puts every packet the run touched back as it was, under its name.
void undoPackets(FileRun& run, const RunSettings& settings);
/// Gives every packet the run touched (all closed) its name back: the input
/// file is done.
void finishPackets(const FileRun& run, const RunSettings& settings);
/// Renames the packet folder + working to folder + name; true when it got that
/// name. A name taken meanwhile is never replaced: with freshIfTaken the packet
/// gets a fresh generated name instead.
bool giveNameBack(const ShortText& folder, const ShortText& working, const ShortText& name, bool freshIfTaken);
/// Forgets the packet the last run left: its next opening walks it. For a host
/// that puts other files under the same names between runs.
void forgetLeftPacket();
