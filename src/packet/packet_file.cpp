#include "packet/packet_file.h"

#include <cstring>

#include "console/console.h"
#include "console/io_failure.h"
#include "packet/packet_end.h"
#include "platform/platform.h"
#include "text/path_parts.h"
#include "time/serial.h"

namespace {

constexpr uint8_t kTerminator[2] = {0, 0};

/// The packet this run left last, whole, with its terminator at size - 2. The
/// next input file mostly goes to the same packet: found as it was left, its
/// end is known without a walk.
struct LeftPacket {
  bool known = false;
  ShortText path;
  uint32_t size = 0;
};
LeftPacket leftPacket;

bool writeAll(FileHandle file, const void* bytes, uint32_t count) {
  uint32_t written = 0;
  return writeFile(file, bytes, count, &written) == 0 && written == count;
}

// Writes the header and a terminator into the open, empty packet file.
bool startPacket(FileRun& run) {
  uint8_t head[kPacketHeaderSize + 2] = {};
  encodePacketHeader(run.header, head);
  // Header and terminator in one piece: from its first moment the file is a
  // valid, empty packet.
  if (!writeAll(run.packet, head, sizeof head)) return false;
  run.packetEnd = kPacketHeaderSize;
  run.position = sizeof head;
  return true;
}

}  // namespace

ShortText packetPath(const FileRun& run, const RunSettings& settings) { return settings.packetDir + run.runPacketName; }

void closePacket(FileRun& run) {
  if (!run.packetOpen) return;
  run.packetOpen = false;
  checkIo(closeFile(run.packet));
}

// Notes the run's packet as whole and ended, for the next input file.
void leavePacket(const FileRun& run, const RunSettings& settings) {
  leftPacket.known = true;
  leftPacket.path = packetPath(run, settings);
  leftPacket.size = run.packetEnd + 2;
}

// Opens the run's packet for appending, or creates it with its header and a
// terminator. False when it can be neither, or when the file is no packet.
bool openPacket(FileRun& run, const RunSettings& settings) {
  ShortText path = packetPath(run, settings);
  if (openExistingFile(path, &run.packet) == 0) {
    run.packetOpen = true;
    uint32_t size = 0;
    checkIo(fileSize(run.packet, &size));
    if (size == 0) {
      // What a run stopped right after creating its packet leaves, or a crash
      // before the packet's bytes reached the disk: it becomes the packet.
      run.touched.push_back(TouchedPacket{run.packetSerial, 0, run.packetGenerated, false});
      return startPacket(run);
    }
    uint32_t end = size - 2;
    bool asLeft = leftPacket.known && size == leftPacket.size && leftPacket.path == path;
    if (!asLeft && !findPacketEnd(run.packet, size, &end)) {
      closePacket(run);
      // The Writing line ends as it stands. The report then stays open as
      // that line did: the driver's result mark "[-" lands on the report's
      // own "[-", so neither a lone mark nor the Writing line's tail shows.
      consoleCloseOpenLine();
      consoleStatus(kMarkFailed);
      consolePut("Not a packet, left untouched: ");
      consolePut(shownName(path));
      consoleLeaveOpen();
      return false;
    }
    // fileSize left the file at its end; a walk moved it elsewhere.
    run.position = asLeft ? size : kUnknownPosition;
    // A run stopped in the middle of a message left bytes behind the
    // terminator; they go, and the next message takes their place.
    if (end + 2 < size) {
      checkIo(truncateFile(run.packet, end + 2));
      size = end + 2;
      run.position = size;
    }
    run.touched.push_back(TouchedPacket{run.packetSerial, size, run.packetGenerated, false});
    run.packetEnd = end;
    return true;
  }
  if (createFile(path, &run.packet) != 0) return false;
  run.packetOpen = true;
  run.touched.push_back(TouchedPacket{run.packetSerial, 0, run.packetGenerated, true});
  return startPacket(run);
}

// Puts the pending messages into the packet so that the file is a valid packet
// at every moment: first everything but their first two bytes, with a new
// terminator, behind the old terminator; then those two bytes over the old
// terminator, which links them all in at once.
bool writeMessages(FileRun& run) {
  if (run.pending == 0) return true;
  uint32_t oldEnd = run.packetEnd - run.pending;
  std::memcpy(run.buffer + run.pending, kTerminator, 2);
  if (run.position != oldEnd + 2) checkIo(seekFile(run.packet, oldEnd + 2));
  if (!writeAll(run.packet, run.buffer + 2, run.pending)) return false;
  checkIo(seekFile(run.packet, oldEnd));
  if (!writeAll(run.packet, run.buffer, 2)) return false;
  run.position = oldEnd + 2;
  run.pending = 0;
  return true;
}

// Puts every packet the run touched back as it was: created ones go, the ones
// it appended to are cut back to their former end, terminator included.
void undoPackets(FileRun& run, const RunSettings& settings) {
  forgetLeftPacket();
  if (run.packetOpen) {
    run.packetOpen = false;
    closeFile(run.packet);
  }
  for (const TouchedPacket& p : run.touched) {
    ShortText path = settings.packetDir + (p.generated ? packetNameOf(p.serial) : run.firstPacketName);
    if (p.created) {
      deleteFile(path);
      continue;
    }
    FileHandle file;
    if (openExistingFile(path, &file) != 0) continue;
    if (p.formerLength == 0) {  // an empty file that became the packet
      truncateFile(file, 0);
      closeFile(file);
      continue;
    }
    // The terminator first: from then on the packet ends where it ended before.
    bool terminated = seekFile(file, p.formerLength - 2) == 0 && writeAll(file, kTerminator, 2);
    truncateFile(file, p.formerLength);
    // A disk that refuses even those two bytes still lets the file be cut and
    // grown again, and a file's new end reads as zero bytes: the terminator.
    if (!terminated && truncateFile(file, p.formerLength - 2) == 0) truncateFile(file, p.formerLength);
    closeFile(file);
  }
}

void forgetLeftPacket() { leftPacket.known = false; }
