#pragma once
// What a stopped run leaves in a packet folder: its first packet under its
// working name (.qlw), and the packets the file it was writing rolled over to
// under their pending names (.qlp), where no tosser takes them. The next run
// that writes there puts them back before it writes.
#include "platform/target.h"

/// Puts back every leftover in the packet folder that no live run holds: the
/// file its run was writing is finished when it was linked in, else taken back
/// whole (its rolled-over packets go); then the first packet gets its .pkt
/// name back (a fresh generated name where that is taken), cut to its
/// terminator. An empty one goes, one that is no packet or too large to be one
/// stays as it is. Uses the directory search, so it runs before the input files
/// are searched.
void putLeftoversBack(const PathText& packetDir);
