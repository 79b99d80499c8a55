#pragma once
// The name a packet is written under. Tossers take *.pkt whenever they run, so
// a packet named so is written (or appended to) under the same base name with
// the extension .qlw, which no tosser takes and which fits 8.3, and gets its
// .pkt name back only once the input file that wrote it is done.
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
