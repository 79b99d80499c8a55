#pragma once
#include <cstdint>

#include "platform/platform.h"

/// True when the file is a packet that new messages may go into: a header of
/// packet type 2, messages that walk to a terminator, and behind that terminator
/// nothing but zero bytes or what a run of this program stopped while appending
/// leaves there. *end is where the terminator starts. False for anything else.
bool findPacketEnd(FileHandle file, uint32_t size, uint32_t* end);
