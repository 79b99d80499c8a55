#pragma once
// What a run writes behind a packet's terminator while an input file that rolled
// over is not yet done, so that the next run can tell whether that file was
// done when its run stopped. Behind the terminator, such a record is invisible
// to every reader; the packet is cut to its terminator before it gets its name.
#include <cstdint>
#include <vector>

#include "base/short_text.h"
#include "platform/platform.h"
#include "platform/target.h"

/// Writes count bytes at position; false when fewer were stored.
bool writeBytesAt(FileHandle file, uint32_t position, const void* bytes, uint32_t count);
/// The result code of the packet write, opening or creation that failed last,
/// for the report of a file not posted.
extern int lastPacketFault;

/// In the packet the input file started in, ahead of the two bytes that link
/// its messages in: the serials of the names of the packets it rolled over to.
bool writeRolloverList(FileHandle file, uint32_t position, const std::vector<uint32_t>& serials);
/// The list the file of size bytes ends in; *start is where it starts. False
/// when the file ends in none.
bool readRolloverList(FileHandle file, uint32_t size, uint32_t* start, std::vector<uint32_t>* serials);

/// The most bytes putStartName puts.
inline constexpr uint32_t kLongestStartName = kPathRoom + 12;
/// In a packet the input file rolled over to, once it is full or the text
/// ended: the name the packet the file started in is written under. Puts the
/// record at `at`, to be written behind the packet's terminator; its length.
uint32_t putStartName(uint8_t* at, const PathText& working);
/// The name the file of size bytes ends in; *start is where it starts. False
/// when the file ends in none.
bool readStartName(FileHandle file, uint32_t size, uint32_t* start, PathText* working);
