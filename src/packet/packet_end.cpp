#include "packet/packet_end.h"

#include <algorithm>
#include <cstring>

#include "console/io_failure.h"
#include "packet/packet_records.h"

namespace {

constexpr uint16_t kPackedMessageType = 2;
constexpr uint32_t kPacketTypeOffset = 18;
// The date string fills at most its 20-byte field, its NUL included.
constexpr uint32_t kDateFieldSize = 20;
// To-name, from-name, subject and text follow the date, each ending with a NUL.
constexpr int kStringsAfterDate = 4;
constexpr uint32_t kNoLimit = 0xFFFFFFFF;
// The attribute word's place among the header bytes behind the type word; the
// cost word follows it.
constexpr uint32_t kAttributeAt = 8;

/// Reads a file front to back through a small window, up to its size.
struct PacketWalk {
  FileHandle file;
  uint32_t size = 0;
  uint8_t window[4096];
  uint32_t held = 0;    ///< bytes in window
  uint32_t next = 0;    ///< next unread byte in window
  uint32_t offset = 0;  ///< file position of that byte
};

/// How far the bytes could be followed as a message.
enum class Reading { kWhole, kCutShort, kNoMessage };

void startAt(PacketWalk& walk, uint32_t offset) {
  checkIo(seekFile(walk.file, offset));
  walk.offset = offset;
  walk.held = 0;
  walk.next = 0;
}

// Makes at least one unread byte available; false at the end of the file.
bool fill(PacketWalk& walk) {
  if (walk.next < walk.held) return true;
  if (walk.offset >= walk.size) return false;
  uint32_t want = std::min<uint32_t>(sizeof walk.window, walk.size - walk.offset);
  uint32_t got = 0;
  checkIo(readFile(walk.file, walk.window, want, &got));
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

// Moves ahead to offset; false when the file ends first.
bool skipTo(PacketWalk& walk, uint32_t offset) {
  uint8_t unused = 0;
  while (walk.offset < offset) {
    if (!readByte(walk, &unused)) return false;
  }
  return true;
}

// A message type word; one byte alone is a cut-short word only if it can begin one.
Reading readType(PacketWalk& walk, uint16_t* type) {
  uint8_t low = 0;
  uint8_t high = 0;
  if (!readByte(walk, &low)) return Reading::kCutShort;
  if (!readByte(walk, &high)) return low == 0 || low == kPackedMessageType ? Reading::kCutShort : Reading::kNoMessage;
  *type = static_cast<uint16_t>(low | high << 8);
  return Reading::kWhole;
}

// Moves behind the next NUL, which has to come within limit bytes.
Reading skipString(PacketWalk& walk, uint32_t limit) {
  uint32_t left = limit;
  while (fill(walk)) {
    const uint8_t* from = walk.window + walk.next;
    uint32_t avail = std::min(walk.held - walk.next, left);
    const void* nul = std::memchr(from, 0, avail);
    uint32_t taken = nul == nullptr ? avail : static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - from) + 1;
    walk.next += taken;
    walk.offset += taken;
    left -= taken;
    if (nul != nullptr) return Reading::kWhole;
    if (left == 0) return Reading::kNoMessage;
  }
  return Reading::kCutShort;
}

// The attribute word (Kill/Sent or nothing) and the cost word (0) that this
// program writes, as far as the got header bytes behind the type word reach.
bool ownAttributeAndCost(const uint8_t* head, uint32_t got) {
  for (uint32_t i = kAttributeAt; i < got; ++i) {
    bool killSent = i == kAttributeAt && head[i] == (kKillSentAttribute & 0xFF);
    if (head[i] != 0 && !killSent) return false;
  }
  return true;
}

// Follows one message from behind its type word: the rest of its header, the
// date within its field, the four strings after it. ownMessage: the header also
// has to carry this program's attribute and cost words.
Reading readMessage(PacketWalk& walk, bool ownMessage) {
  uint8_t head[kMessageHeaderSize - 2];
  uint32_t got = 0;
  while (got < sizeof head && readByte(walk, &head[got])) ++got;
  if (ownMessage && !ownAttributeAndCost(head, got)) return Reading::kNoMessage;
  if (got < sizeof head) return Reading::kCutShort;
  Reading reading = skipString(walk, kDateFieldSize);
  for (int i = 0; i < kStringsAfterDate && reading == Reading::kWhole; ++i) reading = skipString(walk, kNoLimit);
  return reading;
}

bool onlyZerosLeft(PacketWalk& walk) {
  while (fill(walk)) {
    const uint8_t* from = walk.window + walk.next;
    uint32_t avail = walk.held - walk.next;
    if (std::any_of(from, from + avail, [](uint8_t b) { return b != 0; })) return false;
    walk.next += avail;
    walk.offset += avail;
  }
  return true;
}

// A run of this program appends by writing its messages behind the terminator
// first, all but the first one's type word, with a new terminator behind them;
// then that type word over the terminator links them in. Stopped in between, it
// leaves those bytes, cut short anywhere when it stopped inside the write, and a
// crash may leave zero bytes in their place. True when the bytes that follow
// are that and no more; anything else behind a terminator is no leftover of ours.
// The walk stands right behind that terminator.
bool onlyLeftoversFollow(PacketWalk& walk) {
  Reading reading = readMessage(walk, true);
  while (reading == Reading::kWhole) {
    uint16_t type = 0;
    reading = readType(walk, &type);
    if (reading != Reading::kWhole) break;
    if (type == 0) return onlyZerosLeft(walk);
    reading = type == kPackedMessageType ? readMessage(walk, true) : Reading::kNoMessage;
  }
  return reading == Reading::kCutShort;
}

}  // namespace

bool findPacketEnd(FileHandle file, uint32_t size, uint32_t* end) {
  if (size < kPacketHeaderSize + 2) return false;
  PacketWalk walk;
  walk.file = file;
  walk.size = size;
  startAt(walk, 0);
  uint16_t type = 0;
  if (!skipTo(walk, kPacketTypeOffset) || readType(walk, &type) != Reading::kWhole) return false;
  if (type != kPacketType || !skipTo(walk, kPacketHeaderSize)) return false;
  for (;;) {
    uint32_t at = walk.offset;
    if (readType(walk, &type) != Reading::kWhole) return false;
    if (type == 0) {
      *end = at;
      break;
    }
    if (type != kPackedMessageType || readMessage(walk, false) != Reading::kWhole) return false;
  }
  return onlyLeftoversFollow(walk);
}
