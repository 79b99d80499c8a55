#pragma once
// What a stopped run leaves in a packet folder: its packets under their working
// names, where no tosser takes them. The next run that writes there puts them
// back before it writes.
#include "base/short_text.h"

/// Gives every leftover in the packet folder that no live run holds its .pkt
/// name back (a fresh generated name where that is taken), cut to its
/// terminator; an empty one goes, one that is no packet stays as it is. Uses the
/// directory search, so it runs before the input files are searched.
void putLeftoversBack(const ShortText& packetDir);
