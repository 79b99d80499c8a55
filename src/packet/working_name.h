#pragma once
// The names a packet is written under. Tossers take *.pkt whenever they run, so
// a packet named so is written (or appended to) under the same base name with
// the extension .qlw, which no tosser takes and which fits 8.3, and gets its
// .pkt name back only once the run that writes it is done. A packet that an
// input file rolls over to waits under the extension .qlp until that file is
// done: a file that fails or is killed leaves none of its packets behind.
#include "base/short_text.h"

/// The name a packet of this name is written under: for a name that ends in
/// ".pkt" (any case) the same name ending in ".qlw" (".QLW" after ".PKT" and
/// any extension ending in a capital); any
/// other name is its own.
ShortText workingName(const ShortText& packetName);
/// True when name ends in ".qlw" (any case): a packet that is being written, or
/// what a stopped run left.
bool isWorkingName(const ShortText& name);
/// The packet name a working name stands for: ".qlw" becomes ".pkt" (".QLW"
/// becomes ".PKT").
ShortText finishedName(const ShortText& workingName);
/// The name a rolled-over packet of a generated name waits under until its
/// input file is done: ".pkt" becomes ".qlp" (".PKT" becomes ".QLP").
ShortText pendingName(const ShortText& packetName);
/// True when name ends in ".qlp" (any case).
bool isPendingName(const ShortText& name);
/// True for a name the program keeps for its own packets in the making: a
/// packet of the user's cannot be named so.
bool isReservedName(const ShortText& name);
