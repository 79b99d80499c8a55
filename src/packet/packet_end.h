#pragma once
#include <cstdint>

#include "platform/platform.h"

/// The position of the terminator that ends the packet for every reader: the
/// first zero message type met by walking its messages from behind the header.
/// A file the walk cannot follow ends where its last two bytes start.
uint32_t findPacketEnd(FileHandle file, uint32_t size);
