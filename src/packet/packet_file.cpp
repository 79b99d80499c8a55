#include "packet/packet_file.h"

#include <cstring>

#include "console/console.h"
#include "console/io_failure.h"
#include "packet/packet_end.h"
#include "packet/working_name.h"
#include "platform/platform.h"
#include "text/path_parts.h"
#include "time/serial.h"

namespace {

constexpr uint8_t kTerminator[2] = {0, 0};
// How often a run tries to take a name that another run moves meanwhile, and
// draws a fresh name when the one it has is in use.
constexpr int kTakeTries = 40;
constexpr int kNameDraws = 64;
constexpr int32_t kTakePauseMilliseconds = 25;
constexpr int kRefusals = 3;

/// The packet this run left last, whole, with its terminator at size - 2. The
/// next input file mostly goes to the same packet: found as it was left, its
/// end is known without a walk.
struct LeftPacket {
  bool known = false;
  ShortText path;
  uint32_t size = 0;
};
LeftPacket leftPacket;

// What the last failed opening, creation or write answered.
int lastFault = 0;

bool writeAll(FileHandle file, const void* bytes, uint32_t count) {
  uint32_t written = 0;
  int code = writeFile(file, bytes, count, &written);
  if (code == 0 && written == count) return true;
  lastFault = code != 0 ? code : kShortWrite;
  return false;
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

// A packet's name as the run knows it: the first one, or one drawn later.
ShortText touchedName(const FileRun& run, const TouchedPacket& p) {
  return p.generated ? packetNameOf(p.serial) : run.firstPacketName;
}

ShortText workingPath(const FileRun& run, const RunSettings& settings) {
  return settings.packetDir + workingName(run.runPacketName);
}

/// What became of the attempt to take a packet name for writing.
enum class Taking {
  Opened,     ///< an existing file, now held under the working name
  Created,    ///< a new, empty file under the working name
  NameInUse,  ///< another run writes under the name: take another one
  Failed,     ///< neither could be done (a read-only folder or file, ...)
};

// Takes path for writing: an existing file is renamed to its working name out
// of the tossers' reach (a tosser that took it first leaves nothing to append
// to), and opened held; else the working name is created, never over a file
// that exists. A name that is not a tossers' name is its own working name.
Taking takePacket(const ShortText& path, const ShortText& working, FileHandle* file) {
  bool ownName = path == working;
  int refusals = 0;
  for (int tries = 0; tries < kTakeTries; ++tries) {
    if (!ownName) {
      int code = renameFile(path, working);
      FileFault fault = code == 0 ? FileFault::Other : fileFault(code);
      if (code != 0 && fault != FileFault::Missing) {
        // Exists: another run holds the working name; Held: the file is being
        // read (a tosser, about to take it).
        if (fault != FileFault::Other) return Taking::NameInUse;
        // A tosser that takes the file in the middle of the renaming makes it
        // fail once; a file that cannot be renamed (a folder, a read-only
        // folder) fails every time.
        if (++refusals < kRefusals) continue;
        lastFault = code;
        return Taking::Failed;
      }
      if (code != 0) {
        // No packet under the name, or a tosser took it first: a new one.
        int made = createNewFile(working, file);
        if (made == 0) return Taking::Created;
        lastFault = made;
        return fileFault(made) == FileFault::Exists ? Taking::NameInUse : Taking::Failed;
      }
    }
    int code = openHeldFile(working, file);
    if (code == 0) return Taking::Opened;
    FileFault fault = fileFault(code);
    if (fault == FileFault::Missing) {
      // Moved back by another run that puts leftovers back: try again.
      if (!ownName) continue;
      int made = createNewFile(working, file);
      if (made == 0) return Taking::Created;
      if (fileFault(made) == FileFault::Exists) continue;
      lastFault = made;
      return Taking::Failed;
    }
    if (fault == FileFault::Held) {
      if (ownName) return Taking::NameInUse;
      // Another run looks at it to put it back: once it has, try again.
      pauseMilliseconds(kTakePauseMilliseconds);
      continue;
    }
    if (!ownName) renameFile(working, path);
    lastFault = code;
    return Taking::Failed;
  }
  return Taking::NameInUse;
}

// Cuts a packet back to its former length, terminator included.
void cutBack(FileHandle file, uint32_t formerLength) {
  if (formerLength == 0) {  // an empty file that became the packet
    truncateFile(file, 0);
    return;
  }
  // The terminator first: from then on the packet ends where it ended before.
  bool terminated = seekFile(file, formerLength - 2) == 0 && writeAll(file, kTerminator, 2);
  truncateFile(file, formerLength);
  // A disk that refuses even those two bytes still lets the file be cut and
  // grown again, and a file's new end reads as zero bytes: the terminator.
  if (!terminated && truncateFile(file, formerLength - 2) == 0) truncateFile(file, formerLength);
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
  Taking taken = Taking::NameInUse;
  for (int draws = 0; draws <= kNameDraws; ++draws) {
    taken = takePacket(packetPath(run, settings), workingPath(run, settings), &run.packet);
    if (taken != Taking::NameInUse) break;
    // Another run writes under this name, or the name came back meanwhile:
    // the messages go into a packet of a fresh name instead.
    run.packetSerial = newPacketName(run.runPacketName);
    run.packetGenerated = true;
  }
  if (taken == Taking::Created) {
    run.packetOpen = true;
    run.touched.push_back(TouchedPacket{run.packetSerial, 0, run.packetGenerated, true});
    return startPacket(run);
  }
  if (taken != Taking::Opened) return false;
  run.packetOpen = true;
  ShortText path = packetPath(run, settings);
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
    // Not ours to keep under the working name.
    giveNameBack(settings.packetDir, workingName(run.runPacketName), run.runPacketName, false);
    // The Writing line ends as it stands; the report carries the file's result.
    run.report = "Not a packet, left untouched: ";
    run.failedPath = path;
    run.failureReason = "not a packet, left untouched";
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
// it appended to are cut back to their former end, terminator included, and
// get their names back.
void undoPackets(FileRun& run, const RunSettings& settings) {
  forgetLeftPacket();
  if (run.packetOpen) {
    run.packetOpen = false;
    closeFile(run.packet);
  }
  for (const TouchedPacket& p : run.touched) {
    ShortText name = touchedName(run, p);
    ShortText working = workingName(name);
    if (p.created) {
      deleteFile(settings.packetDir + working);
      continue;
    }
    FileHandle file;
    if (openHeldFile(settings.packetDir + working, &file) == 0) {
      cutBack(file, p.formerLength);
      closeFile(file);
    }
    giveNameBack(settings.packetDir, working, name, true);
  }
}

void finishPackets(const FileRun& run, const RunSettings& settings) {
  for (const TouchedPacket& p : run.touched) {
    ShortText name = touchedName(run, p);
    if (!giveNameBack(settings.packetDir, workingName(name), name, true)) forgetLeftPacket();
  }
}

void forgetLeftPacket() { leftPacket.known = false; }

int packetFault() { return lastFault; }

bool giveNameBack(const ShortText& folder, const ShortText& working, const ShortText& name, bool freshIfTaken) {
  if (working == name) return true;
  int code = renameFile(folder + working, folder + name);
  if (code == 0) return true;
  if (fileFault(code) != FileFault::Exists || !freshIfTaken) return false;
  // Another program wrote a packet of that name meanwhile: this one keeps a
  // fresh name rather than overwriting it.
  ShortText fresh = name;
  for (int draws = 0; draws < kNameDraws; ++draws) {
    newPacketName(fresh);
    code = renameFile(folder + working, folder + fresh);
    if (code == 0 || fileFault(code) != FileFault::Exists) break;
  }
  return false;
}
