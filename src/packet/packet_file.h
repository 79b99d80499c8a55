#pragma once
// The packet files of a run. The run's first packet (the named one, or the one
// of a generated name) is taken once, held under a name no tosser takes for the
// whole run, and given its name when the run is done. Each input file writes
// its messages behind that packet's terminator and links them in with two bytes
// over it once the whole file is written: a file that fails or is killed leaves
// nothing a reader sees. The packets a file rolls over to wait under a pending
// name and get their names once the file is linked in; the first packet keeps
// the list of them behind its terminator until then, so that the next run can
// finish or undo what a stopped one left (leftovers.h).
#include "base/short_text.h"
#include "packet/file_run.h"
#include "packet/run_settings.h"
#include "platform/platform.h"

/// packetDir + the run's current packet name.
PathText packetPath(const FileRun& run, const RunSettings& settings);
/// Readies the packet the file writes next: for its first packet the run's
/// first packet, taken when the run has none yet; after a rollover a new packet
/// under its pending name. False when that cannot be done (reported where the
/// user can do something about it).
bool openPacket(FileRun& run, const RunSettings& settings);
/// Puts the pending messages into the packet; last: they are its last ones
/// (it is full or the text ended). False when a write fell short.
bool writeMessages(FileRun& run, bool last);
/// The result code of the packet operation that failed last (for its report).
int packetFault();
/// Leaves the full packet for the next one; false when a write fell short.
bool leaveFullPacket(FileRun& run, const RunSettings& settings);
/// Links the whole input file in, then gives the packets it rolled over to
/// their names; false, with nothing of the file linked in, when a write fell short.
bool commitFile(FileRun& run, const RunSettings& settings);
/// Takes back everything the input file wrote: every packet is as it was.
void undoFile(FileRun& run, const RunSettings& settings);
/// True while the run holds its first packet: an earlier file of the run got
/// that far, memory test included.
bool runHoldsFirstPacket();
/// Gives the run's first packet its name (or removes it when it got no message);
/// the run is done with it. A name taken meanwhile gets a line on the console.
/// A packet that an input file is half written into (a run that ends in the
/// middle of one) is left to the next run, as a killed run leaves it.
void publishPackets(const RunSettings& settings);

// What putting back a stopped run's leftovers shares with writing.

/// The largest file that can be a packet of this program: the largest packet
/// size limit and one more message.
inline constexpr uint32_t kLargestPacket = 0x7FFFFC00u + 0x10000u;
/// Walks the held file of size bytes to its terminator and cuts what follows it
/// (a stopped append, a record of a rollover); false, leaving it as it is, when
/// the file is no packet. *end is where its terminator starts.
bool mendPacket(FileHandle file, uint32_t size, uint32_t* end);
/// Renames folder + working to folder + name; true when it got that name. A
/// name taken meanwhile is never replaced: with freshIfTaken the packet gets a
/// fresh generated name instead, stored in *given.
bool giveNameBack(const PathText& folder, const PathText& working, const PathText& name, bool freshIfTaken,
                  ShortText* given);
/// Gives a packet an input file rolled over to, which waits under its pending
/// name, its name: its record is cut and it is renamed. 0 or the result code
/// of what failed; FileFault::Held while another run looks at it. *given is the
/// fresh name it got when its own was taken meanwhile, else empty.
/// recordLength: the length of the record as its run wrote it, which is cut
/// without a look; 0 to look for it.
int publishRolledOver(const PathText& folder, uint32_t serial, ShortText* given, uint32_t recordLength = 0);
