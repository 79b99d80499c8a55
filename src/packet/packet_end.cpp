#include "packet/packet_end.h"

#include <cstring>

#include "packet/packet_records.h"
#include "run/exit.h"

namespace {

constexpr uint16_t kPackedMessageType = 2;
// Date, to-name, from-name, subject and text: each ends with a NUL.
constexpr int kMessageStrings = 5;

/// Reads a packet front to back through a small window.
struct PacketWalk {
  FileHandle file;
  uint8_t window[4096];
  uint32_t held = 0;    ///< bytes in window
  uint32_t next = 0;    ///< next unread byte in window
  uint32_t offset = 0;  ///< file position of that byte
};

// Makes at least one unread byte available; false at the end of the file.
bool fill(PacketWalk& walk) {
  if (walk.next < walk.held) return true;
  uint32_t got = 0;
  checkIo(readFile(walk.file, walk.window, sizeof walk.window, &got));
  walk.held = got;
  walk.next = 0;
  return got > 0;
}

bool readByte(PacketWalk& walk, uint8_t* byte) {
  if (!fill(walk)) return false;
  *byte = walk.window[walk.next++];
  ++walk.offset;
  return true;
}

bool skipBytes(PacketWalk& walk, uint32_t count) {
  uint8_t unused = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!readByte(walk, &unused)) return false;
  }
  return true;
}

// Moves behind the next NUL; false when the file ends first.
bool skipString(PacketWalk& walk) {
  while (fill(walk)) {
    const uint8_t* from = walk.window + walk.next;
    uint32_t avail = walk.held - walk.next;
    const void* nul = std::memchr(from, 0, avail);
    uint32_t taken = nul == nullptr ? avail : static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - from) + 1;
    walk.next += taken;
    walk.offset += taken;
    if (nul != nullptr) return true;
  }
  return false;
}

}  // namespace

bool findPacketEnd(FileHandle file, uint32_t size, uint32_t* end) {
  PacketWalk walk;
  walk.file = file;
  walk.offset = kPacketHeaderSize;
  checkIo(seekFile(file, kPacketHeaderSize));
  while (walk.offset + 2 <= size) {
    uint32_t at = walk.offset;
    uint8_t low = 0;
    uint8_t high = 0;
    if (!readByte(walk, &low) || !readByte(walk, &high)) return false;
    uint16_t type = static_cast<uint16_t>(low | high << 8);
    if (type == 0) {
      *end = at;
      return true;
    }
    if (type != kPackedMessageType || !skipBytes(walk, kMessageHeaderSize - 2)) return false;
    for (int i = 0; i < kMessageStrings; ++i) {
      if (!skipString(walk)) return false;
    }
  }
  return false;
}
