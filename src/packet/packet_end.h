#pragma once
#include <cstdint>

#include "platform/platform.h"

/// Walks the packet's messages from behind its header to the first zero message
/// type, the terminator that ends the packet for every reader; true with *end at
/// its position. False when the walk cannot follow the file that far.
bool findPacketEnd(FileHandle file, uint32_t size, uint32_t* end);
