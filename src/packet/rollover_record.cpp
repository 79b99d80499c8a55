/*
 * Stores records at the very end of a packet file, so that the file's size is enough to find one:
 * the mark is checked first, then the length in front of it leads back to the payload. Serial
 * lists and packet names share this layout under different marks. The list is written here, while
 * a name is only laid out in the caller's buffer for a later write. Failed writes leave their code
 * in lastPacketFault; reads hand theirs to checkIo.
 */
#include "packet/rollover_record.h"

#include <cstring>

#include "console/io_failure.h"

namespace {

// A record is its payload, the payload's length (four bytes, low byte first)
// and one of these marks, at the very end of the file.
constexpr uint32_t kMarkSize = 8;
// The extra element holds the terminating zero, which is neither written nor compared.
constexpr char kListMark[kMarkSize + 1] = "qlume-RL";
constexpr char kNameMark[kMarkSize + 1] = "qlume-SN";
constexpr uint32_t kTailSize = 4 + kMarkSize;
// Far more than any run writes: a list of a million packets.
constexpr uint32_t kLongestPayload = 4u << 20;

// Shifting fixes the byte order on any processor: 0x01020304 is stored as 04 03 02 01.
void putWord(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getWord(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

// Payload and tail are joined first so that they go out in one write call.
bool writeRecord(FileHandle file, uint32_t position, const char* mark, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> record(payload);
  record.resize(payload.size() + kTailSize);
  putWord(record.data() + payload.size(), static_cast<uint32_t>(payload.size()));
  std::memcpy(record.data() + payload.size() + 4, mark, kMarkSize);
  return writeBytesAt(file, position, record.data(), static_cast<uint32_t>(record.size()));
}

bool readAt(FileHandle file, uint32_t position, uint8_t* bytes, uint32_t count) {
  uint32_t got = 0;
  checkIo(seekFile(file, position));
  checkIo(readFile(file, bytes, count, &got));
  return got == count;
}

bool readRecord(FileHandle file, uint32_t size, const char* mark, uint32_t* start, std::vector<uint8_t>* payload) {
  if (size < kTailSize) return false;
  uint8_t tail[kTailSize];
  if (!readAt(file, size - kTailSize, tail, kTailSize)) return false;
  if (std::memcmp(tail + 4, mark, kMarkSize) != 0) return false;
  uint32_t length = getWord(tail);
  // The length comes from the file, so it is bounded before the subtraction, which could otherwise
  // wrap. With size 100 and length 20, the tail starts at 88 and the record at 68.
  if (length > kLongestPayload || length > size - kTailSize) return false;
  *start = size - kTailSize - length;
  payload->resize(length);
  return length == 0 || readAt(file, *start, payload->data(), length);
}

}  // namespace

int lastPacketFault = 0;

bool writeBytesAt(FileHandle file, uint32_t position, const void* bytes, uint32_t count) {
  uint32_t written = 0;
  int code = writeFileAt(file, position, bytes, count, &written);
  if (code == 0 && written == count) return true;
  // A short write without a system code is recorded as kShortWrite. Success leaves an earlier
  // fault in place.
  lastPacketFault = code != 0 ? code : kShortWrite;
  return false;
}

bool writeRolloverList(FileHandle file, uint32_t position, const std::vector<uint32_t>& serials) {
  std::vector<uint8_t> payload(serials.size() * 4);
  for (size_t i = 0; i < serials.size(); ++i) putWord(payload.data() + 4 * i, serials[i]);
  return writeRecord(file, position, kListMark, payload);
}

bool readRolloverList(FileHandle file, uint32_t size, uint32_t* start, std::vector<uint32_t>* serials) {
  std::vector<uint8_t> payload;
  // *start may already be set when this fails, so it counts only on true. An empty list is valid.
  if (!readRecord(file, size, kListMark, start, &payload) || payload.size() % 4 != 0) return false;
  serials->clear();
  for (size_t i = 0; i < payload.size(); i += 4) serials->push_back(getWord(payload.data() + i));
  return true;
}

uint32_t putStartName(uint8_t* at, const PathText& working) {
  // The buffer needs length + 12 bytes: a name of 20 characters returns 32.
  auto length = static_cast<uint32_t>(working.length);
  std::memcpy(at, working.chars, length);
  putWord(at + length, length);
  std::memcpy(at + length + 4, kNameMark, kMarkSize);
  return length + kTailSize;
}

bool readStartName(FileHandle file, uint32_t size, uint32_t* start, PathText* working) {
  std::vector<uint8_t> payload;
  if (!readRecord(file, size, kNameMark, start, &payload) || payload.empty() ||
      payload.size() > sizeof working->chars) {
    return false;
  }
  *working = makePath(reinterpret_cast<const char*>(payload.data()), payload.size());
  return true;
}
