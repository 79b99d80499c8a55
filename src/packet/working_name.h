#pragma once
// The names a packet is written under. Tossers take *.pkt whenever they run, so
// a packet named so is written (or appended to) under the same base name with
// the extension .qlw, which no tosser takes and which fits 8.3, and gets its
// .pkt name back only once the run that writes it is done. A packet that an
// input file rolls over to waits under the extension .qlp until that file is
// done: a file that fails or is killed leaves none of its packets behind.
// Each works on a ShortText (a name a folder holds) or a LongText (a Linux path).
#include "base/long_text.h"
#include "base/short_text.h"

/// The name a packet of this name is written under: for a name that ends in
/// ".pkt" (any case) the same name ending in ".qlw" (".QLW" after ".PKT" and
/// any extension ending in a capital); any
/// other name is its own.
template <class Text>
Text workingName(const Text& packetName);
/// Appends workingName(packetName) to text (a folder), cut as a sum would be;
/// a path built so needs no text of its own for the name.
template <class Text>
void appendWorkingName(Text& text, const Text& packetName);
/// True when name ends in ".qlw" (any case): a packet that is being written, or
/// what a stopped run left.
template <class Text>
bool isWorkingName(const Text& name);
/// The packet name a working name stands for: ".qlw" becomes ".pkt" (".QLW"
/// becomes ".PKT").
template <class Text>
Text finishedName(const Text& workingName);
/// The name a rolled-over packet of a generated name waits under until its
/// input file is done: ".pkt" becomes ".qlp" (".PKT" becomes ".QLP").
template <class Text>
Text pendingName(const Text& packetName);
/// True when name ends in ".qlp" (any case).
template <class Text>
bool isPendingName(const Text& name);
/// True for a name the program keeps for its own packets in the making: a
/// packet of the user's cannot be named so.
template <class Text>
bool isReservedName(const Text& name);
