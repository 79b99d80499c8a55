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

bool endsWithLinkedMessage(FileHandle file, uint32_t size) {
  // The text and the three strings before it hold no NUL, and the date before
  // them has 19 characters: the message starts 19 + 14 bytes before the fifth
  // NUL counted back from its end. A longer last message takes the walk.
  constexpr uint32_t kDateLength = 19;
  constexpr uint32_t kLongestTail = 128 * 1024;
  uint8_t chunk[4096];
  uint32_t pos = size - 2;
  int nuls = 0;
  while (pos > kPacketHeaderSize && size - pos <= kLongestTail) {
    uint32_t count = pos - kPacketHeaderSize < sizeof chunk ? pos - kPacketHeaderSize : sizeof chunk;
    uint32_t from = pos - count;
    uint32_t got = 0;
    checkIo(seekFile(file, from));
    checkIo(readFile(file, chunk, count, &got));
    if (got != count) return false;
    for (uint32_t i = count; i-- > 0;) {
      if (chunk[i] != 0) {
        if (nuls == 0) return false;  // the text's NUL stands right before the terminator
        continue;
      }
      if (++nuls < kMessageStrings) continue;
      uint32_t dateNul = from + i;
      if (dateNul < kPacketHeaderSize + kMessageHeaderSize + kDateLength) return false;
      // Trust it only when it reads as a whole message: its type word, a date
      // without a NUL, and in front of it the header or the previous text's NUL.
      uint32_t start = dateNul - kDateLength - kMessageHeaderSize;
      uint8_t head[1 + kMessageHeaderSize + kDateLength] = {};
      uint32_t headFrom = start - 1;
      checkIo(seekFile(file, headFrom));
      checkIo(readFile(file, head, sizeof head, &got));
      if (got != sizeof head) return false;
      const uint8_t* date = head + 1 + kMessageHeaderSize;
      for (uint32_t k = 0; k < kDateLength; ++k) {
        if (date[k] == 0) return false;
      }
      bool afterText = start == kPacketHeaderSize || head[0] == 0;
      return afterText && head[1] == kPackedMessageType && head[2] == 0;
    }
    pos = from;
  }
  return false;
}
