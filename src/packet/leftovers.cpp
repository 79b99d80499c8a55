#include "packet/leftovers.h"

#include <cstdint>
#include <vector>

#include "console/io_failure.h"
#include "packet/packet_end.h"
#include "packet/packet_file.h"
#include "packet/rollover_record.h"
#include "packet/working_name.h"
#include "platform/platform.h"
#include "time/serial.h"

namespace {

// Finishes or takes back the rolled-over packets of the file a stopped run was
// writing, as the list in its first packet says; true when none is left
// waiting. committed: that file's messages were linked in.
bool settleRollovers(const PathText& folder, const std::vector<uint32_t>& serials, bool committed) {
  bool settled = true;
  for (uint32_t serial : serials) {
    if (committed) {
      ShortText given;
      int code = publishRolledOver(folder, serial, &given);
      if (code != 0 && fileFault(code) != FileFault::Missing) settled = false;
    } else {
      deleteFile(folder + pendingName(packetNameOf(serial)));
    }
  }
  return settled;
}

// Puts back the first packet of a stopped run, held as file: the file it was
// writing is finished (linked in) or taken back (cut) along with the packets
// it rolled over to, then the packet gets its .pkt name; an empty one goes, one
// that is no packet stays as it is.
void putFirstPacketBack(const PathText& folder, const PathText& name, FileHandle file) {
  uint32_t size = 0;
  if (fileSize(file, &size) != 0 || size > kLargestPacket) {
    closeFile(file);
    return;
  }
  uint32_t body = size;
  std::vector<uint32_t> serials;
  bool listed = readRolloverList(file, size, &body, &serials);
  uint32_t end = 0;
  bool packet = size > 0 && findPacketEnd(file, body, &end);
  if (size > 0 && !packet) {
    closeFile(file);
    return;
  }
  // The list stands right behind the terminator once the file is linked in.
  if (listed && !settleRollovers(folder, serials, end + 2 == body)) {
    closeFile(file);
    return;
  }
  // Behind the terminator: what a stopped append leaves, and the list.
  if (packet && end + 2 < size) checkIo(truncateFile(file, end + 2));
  bool empty = !packet || end == kPacketHeaderSize;
  closeFile(file);
  if (empty) {
    deleteFile(folder + name);
  } else {
    giveNameBack(folder, name, finishedName(name), true, nullptr);
  }
}

// A rolled-over packet of a stopped run is settled through the first packet it
// names: when that is left too, putting it back settles this one; when it is
// gone, the file that wrote this one was never linked in.
void putRolledOverBack(const PathText& folder, const ShortText& name, FileHandle file) {
  uint32_t size = 0;
  uint32_t start = 0;
  PathText startName;
  bool named = fileSize(file, &size) == 0 && size <= kLargestPacket && readStartName(file, size, &start, &startName);
  closeFile(file);
  if (named) {
    FileHandle firstFile;
    int code = openHeldFile(folder + startName, &firstFile);
    // The run that writes it is alive: the packet is that run's.
    if (code != 0 && fileFault(code) != FileFault::Missing) return;
    if (code == 0) putFirstPacketBack(folder, startName, firstFile);
  }
  // Left over by a file that was never linked in: it goes, if still there and no one has it.
  FileHandle again;
  if (openHeldFile(folder + name, &again) != 0) return;
  closeFile(again);
  deleteFile(folder + name);
}

void putBack(const PathText& folder, const ShortText& name) {
  bool working = isWorkingName(name);
  if (!working && !isPendingName(name)) return;
  FileHandle file;
  // One that a live run holds is that run's own.
  if (openHeldFile(folder + name, &file) != 0) return;
  if (working) {
    putFirstPacketBack(folder, name, file);
  } else {
    putRolledOverBack(folder, name, file);
  }
}

}  // namespace

void putLeftoversBack(const PathText& packetDir) {
  // Every name is looked at, whatever its case: which ones count is decided
  // here. Each is put back as the search finds it, however many there are; the
  // names it gets are of no interest to the search, and one it took already
  // finds nothing to do.
  ShortText name;
  if (!listFirst(packetDir, &name)) return;
  do {
    putBack(packetDir, name);
  } while (listNext(&name));
}
