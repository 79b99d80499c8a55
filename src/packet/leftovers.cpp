#include "packet/leftovers.h"

#include <cstdint>

#include "console/io_failure.h"
#include "packet/packet_end.h"
#include "packet/packet_file.h"
#include "packet/working_name.h"
#include "platform/platform.h"

namespace {

/// What a leftover held when its run stopped.
enum class Leftover { Packet, Empty, Other };

// Cuts a held leftover to its terminator; what it holds decides the rest.
Leftover mendLeftover(FileHandle file) {
  uint32_t size = 0;
  if (fileSize(file, &size) != 0) return Leftover::Other;
  if (size == 0) return Leftover::Empty;
  uint32_t end = 0;
  if (!findPacketEnd(file, size, &end)) return Leftover::Other;
  // A run stopped in the middle of a message left bytes behind the terminator.
  if (end + 2 < size) checkIo(truncateFile(file, end + 2));
  return Leftover::Packet;
}

// Puts one leftover back; one that a live run holds is that run's own.
void putBack(const ShortText& packetDir, const ShortText& name) {
  ShortText path = packetDir + name;
  FileHandle file;
  if (openHeldFile(path, &file) != 0) return;
  Leftover found = mendLeftover(file);
  closeFile(file);
  if (found == Leftover::Empty) deleteFile(path);
  if (found == Leftover::Packet) giveNameBack(packetDir, name, finishedName(name), true);
}

}  // namespace

void putLeftoversBack(const ShortText& packetDir) {
  ShortText name;
  // Every file of the folder is asked for, and the working names are picked
  // here, in any case: a mask would match by each system's own case rule.
  if (!listFirst(packetDir, &name)) return;
  // Every name first, then the work: renaming while the listing walks the
  // folder could make it skip or repeat a name. A folder holds few leftovers;
  // more than fit wait for the next run.
  constexpr int kMostAtOnce = 16;
  ShortText names[kMostAtOnce];
  int count = 0;
  do {
    if (isWorkingName(name) && count < kMostAtOnce) names[count++] = name;
  } while (listNext(&name));
  for (int i = 0; i < count; ++i) putBack(packetDir, names[i]);
}
