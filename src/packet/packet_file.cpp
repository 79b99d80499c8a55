#include "packet/packet_file.h"

#include <cstring>

#include "console/console.h"
#include "console/io_failure.h"
#include "packet/message.h"
#include "packet/packet_end.h"
#include "packet/rollover_record.h"
#include "packet/working_name.h"
#include "text/path_parts.h"
#include "time/serial.h"
#include "time/state_file.h"

namespace {

constexpr uint8_t kTerminator[2] = {0, 0};
// A packed message's type word: written over the old terminator, it links a
// file's messages in.
constexpr uint8_t kLinkBytes[2] = {2, 0};
// How often a run tries to take a name that another run moves meanwhile, and
// draws a fresh name when the one it has is in use.
constexpr int kTakeTries = 40;
constexpr int kNameDraws = 64;
constexpr int32_t kTakePauseMilliseconds = 25;
constexpr int kRefusals = 3;
constexpr const char* kNameTakenReport = "Name taken meanwhile, packet named: ";

/// The run's first packet: every input file starts in it.
struct FirstPacket {
  bool open = false;
  FileHandle file;
  PathText asked;         ///< the packet name the input files ask for
  PathText name;          ///< the name it gets when the run is done
  PathText working;       ///< the name it is held under
  bool wasEmpty = false;  ///< created by the run, or an empty file before it
  bool created = false;
  uint32_t end = 0;  ///< where its terminator starts
  /// No file is half written into it: nothing but its packet stands behind
  /// its terminator, and no rolled-over packet waits for it.
  bool settled = true;
};
FirstPacket first;
/// The input file being written, until it is linked in or taken back: a run
/// that ends through a failure takes it back first.
FileRun* current = nullptr;

/// What became of the attempt to take a packet name for writing.
enum class Taking {
  Opened,     ///< an existing file, now held under the working name
  Created,    ///< a new, empty file under the working name
  NameInUse,  ///< another run or a reader has it: take another name
  NotAFile,   ///< a symbolic link or anything but a file of its own stands under the name
  Failed,     ///< neither could be done (a read-only folder, a folder under the name, ...)
};

Taking failedTaking(int code) {
  lastPacketFault = code;
  return Taking::Failed;
}

// Takes a name that is its own working name (no tossers' name): the file under
// it, held, or a new one.
Taking takeOwnName(const PathText& path, FileHandle* file) {
  for (int tries = 0; tries < kTakeTries; ++tries) {
    int code = openHeldFile(path, file);
    if (code == 0) return Taking::Opened;
    FileFault fault = fileFault(code);
    if (fault == FileFault::Held) return Taking::NameInUse;
    if (fault == FileFault::NotAFile) return Taking::NotAFile;
    if (fault != FileFault::Missing) return failedTaking(code);
    int made = createNewFile(path, file);
    if (made == 0) return Taking::Created;
    // Made by another run between the two calls: look again.
    if (fileFault(made) != FileFault::Exists) return failedTaking(made);
  }
  return Taking::NameInUse;
}

// Takes a tossers' name: the file under it is renamed to the working name, out
// of the tossers' reach, and held, which fails while any other process has it
// open (a tosser reading it); a packet under the name that a tosser took first
// leaves nothing to append to, and a new one is made under the working name,
// never over a file that exists.
Taking takeTossersName(const PathText& path, const PathText& working, FileHandle* file) {
  int refusals = 0;
  for (int tries = 0; tries < kTakeTries; ++tries) {
    int code = claimFile(path, working);
    if (code == 0) {
      int opened = openHeldFile(working, file);
      if (opened == 0) return Taking::Opened;
      FileFault fault = fileFault(opened);
      // Put back meanwhile by a run that puts leftovers back: take it again.
      if (fault == FileFault::Missing) continue;
      // Still open for a reader: it is the reader's. Anything else: not ours.
      giveNameBack(PathText(), working, path, false, nullptr);
      return fault == FileFault::Held ? Taking::NameInUse : failedTaking(opened);
    }
    FileFault fault = fileFault(code);
    if (fault == FileFault::Missing) {
      int made = createNewFile(working, file);
      if (made == 0) return Taking::Created;
      return fileFault(made) == FileFault::Exists ? Taking::NameInUse : failedTaking(made);
    }
    if (fault == FileFault::NotAFile) return Taking::NotAFile;
    // Exists: another run holds the working name; Held: a reader has the file.
    if (fault != FileFault::Other) return Taking::NameInUse;
    // A tosser that takes the file in the middle of the renaming makes it fail
    // once; a file that cannot be renamed (a folder, a read-only folder) fails
    // every time.
    if (++refusals >= kRefusals) return failedTaking(code);
  }
  return Taking::NameInUse;
}

// Replaces name with a fresh generated one.
void drawFreshName(PathText& name) { newPacketName(name); }

// Ends the open line as it stands and leaves a report open in its place, for
// the file's result mark.
void reportOpen(uint8_t mark, const char* text, const PathText& name) { consoleReport(mark, text, shownName(name)); }

// Writes the header and a terminator into the open, empty packet file.
bool startPacket(FileHandle file, FileRun& run) {
  dateHeader(run);
  uint8_t head[kPacketHeaderSize + 2] = {};
  encodePacketHeader(run.header, head);
  return writeBytesAt(file, 0, head, sizeof head);
}

void dropFirstPacket() {
  first.open = false;
  closeFile(first.file);
  if (first.created) deleteFile(first.working);
}

// Notes why the first packet cannot be taken and reports it, as folder + name.
// The path is built in run.failedPath alone: no path texts of their own in
// takeFirstPacket's frame, below which the packet's files are opened.
void refuseFirstPacket(FileRun& run, const char* report, const PathText& folder, const PathText& name,
                       const char* reason) {
  run.failedPath = folder;
  appendText(run.failedPath, name);
  reportOpen(kMarkFailed, report, run.failedPath);
  run.failureReason = reason;
}

// Takes the run's first packet under the name the files ask for; a fresh
// generated name when another run or a reader has that one.
bool takeFirstPacket(FileRun& run, const RunSettings& settings) {
  const PathText& asked = run.runPacketName;
  if (isReservedName(asked)) {
    refuseFirstPacket(run, "Name kept for packets being written, not used: ", settings.packetDir, asked,
                      "name kept for packets being written, not used");
    return false;
  }
  PathText name = asked;
  Taking taken = Taking::NameInUse;
  for (int draws = 0; draws <= kNameDraws && taken == Taking::NameInUse; ++draws) {
    if (draws > 0) drawFreshName(name);
    PathText path = settings.packetDir + name;
    PathText working = settings.packetDir;
    appendWorkingName(working, name);
    taken = path == working ? takeOwnName(path, &first.file) : takeTossersName(path, working, &first.file);
  }
  if (taken == Taking::NameInUse) {
    refuseFirstPacket(run, "Packet name in use: ", settings.packetDir, name, "packet name in use");
    return false;
  }
  if (taken == Taking::NotAFile) {
    refuseFirstPacket(run, "Not a file of its own, left untouched: ", settings.packetDir, name,
                      "not a file of its own, left untouched");
    return false;
  }
  if (taken == Taking::Failed) return false;
  if (!(name == asked)) reportOpen(kMarkDone, "Name in use, writing: ", name);
  first.open = true;
  first.asked = asked;
  first.name = name;
  first.working = settings.packetDir;
  appendWorkingName(first.working, name);
  first.created = taken == Taking::Created;
  uint32_t size = 0;
  if (!first.created) checkIo(fileSize(first.file, &size));
  first.wasEmpty = size == 0;
  if (size == 0) {
    // New, or what a run stopped right after creating its packet leaves: it
    // becomes the packet.
    first.end = kPacketHeaderSize;
    if (startPacket(first.file, run)) return true;
    if (!first.created) truncateFile(first.file, 0);
    dropFirstPacket();
    if (!first.created) giveNameBack(settings.packetDir, workingName(name), name, true, nullptr);
    return false;
  }
  if (!mendPacket(first.file, size, &first.end)) {
    first.open = false;
    closeFile(first.file);
    // Not ours to keep under the working name.
    giveNameBack(settings.packetDir, workingName(name), name, false, nullptr);
    // The report then stays open as the Writing line did: the file's result
    // mark "[-" lands on the report's own "[-".
    refuseFirstPacket(run, "Not a packet, left untouched: ", settings.packetDir, name, "not a packet, left untouched");
    return false;
  }
  return true;
}

// Ends the packet with a terminator at end: true when it is in place.
bool restoreTerminator(FileHandle file, uint32_t end) {
  if (writeBytesAt(file, end, kTerminator, 2)) return truncateFile(file, end + 2) == 0;
  // A disk that refuses even those two bytes still lets the file be cut and
  // grown again, and a file's new end reads as zero bytes.
  return truncateFile(file, end) == 0 && truncateFile(file, end + 2) == 0;
}

PathText pendingPath(const PathText& folder, uint32_t serial) { return folder + pendingName(packetNameOf(serial)); }

// Closes a packet the file rolled over to: its last messages went out with
// the name of the packet the file started in behind its terminator.
void leaveRolledOver(FileRun& run) {
  run.packetOpen = false;
  checkIo(closeFile(run.packet));
  run.rollovers.push_back(run.packetSerial);
}

}  // namespace

PathText packetPath(const FileRun& run, const RunSettings& settings) { return settings.packetDir + run.runPacketName; }

bool openPacket(FileRun& run, const RunSettings& settings) {
  if (!run.begun) {
    run.begun = true;
    current = &run;
    if (first.open && !(first.asked == run.runPacketName)) publishPackets(settings);
    if (!first.open && !takeFirstPacket(run, settings)) return false;
    run.inFirstPacket = true;
    first.settled = false;
    run.packet = first.file;
    run.linkAt = first.end;
    run.packetEnd = first.end;
    return true;
  }
  run.inFirstPacket = false;
  for (int draws = 0;; ++draws) {
    int code = createNewFile(pendingPath(settings.packetDir, run.packetSerial), &run.packet);
    if (code == 0) break;
    // Another run's rolled-over packet of the same name, however unlikely.
    if (fileFault(code) != FileFault::Exists || draws == kNameDraws) return lastPacketFault = code, false;
    run.packetSerial = newPacketName(run.runPacketName);
  }
  run.packetOpen = true;
  run.packetEnd = kPacketHeaderSize;
  // Dated now, as the packet starts; its header goes out with its first
  // messages. Until then it is empty, which a run that puts leftovers back
  // removes as it removes one cut short.
  dateHeader(run);
  return true;
}

// The pending messages go behind the packet's terminator with a new terminator
// behind them. In the first packet the file's first two bytes are left out:
// the old terminator stays where it is until commitFile writes them over it.
// A packet rolled over to gets its header with its first messages and, with
// its last ones, the record of the packet the file started in: one write.
bool writeMessages(FileRun& run, bool last) {
  if (run.pending == 0) return true;
  // The dates these messages carry are kept before any of them is written.
  if (!storeHandedOutDates()) return false;
  uint32_t from = run.packetEnd - run.pending;
  auto* bytes = reinterpret_cast<uint8_t*>(pendingMessages(run));
  uint32_t count = run.pending;
  std::memcpy(bytes + count, kTerminator, 2);
  count += 2;
  if (run.inFirstPacket) {
    uint32_t skip = from == run.linkAt ? 2 : 0;
    bytes += skip;
    from += skip;
    count -= skip;
  } else {
    if (from == kPacketHeaderSize) {
      bytes -= kPacketHeaderSize;
      encodePacketHeader(run.header, bytes);
      from = 0;
      count += kPacketHeaderSize;
    }
    if (last) count += putStartName(bytes + count, workingName(first.name));
  }
  if (!writeBytesAt(run.packet, from, bytes, count)) return false;
  run.pending = 0;
  return true;
}

bool leaveFullPacket(FileRun& run, const RunSettings& settings) {
  static_cast<void>(settings);
  if (run.inFirstPacket) {
    run.firstPacketEnd = run.packetEnd;
    run.inFirstPacket = false;
    return true;
  }
  leaveRolledOver(run);
  return true;
}

bool commitFile(FileRun& run, const RunSettings& settings) {
  uint32_t firstEnd = run.inFirstPacket ? run.packetEnd : run.firstPacketEnd;
  if (run.packetOpen) leaveRolledOver(run);
  if (!run.rollovers.empty() && !writeRolloverList(first.file, firstEnd + 2, run.rollovers)) return false;
  if (!writeBytesAt(first.file, run.linkAt, kLinkBytes, 2)) return false;
  // The file is done from here on: a run stopped now leaves the rest to the next.
  current = nullptr;
  first.end = firstEnd;
  // The record each of them ends in, as this file wrote it; a second try
  // looks for it, as the first may have cut it already.
  uint8_t record[kLongestStartName];
  uint32_t recordLength = putStartName(record, workingName(first.name));
  for (uint32_t serial : run.rollovers) {
    int code = kShortWrite;
    ShortText given;
    for (int tries = 0; tries < kTakeTries && code != 0; ++tries) {
      code = publishRolledOver(settings.packetDir, serial, &given, tries == 0 ? recordLength : 0);
      // Another run looks at it to put it back, and leaves it to this one.
      if (fileFault(code) == FileFault::Held) pauseMilliseconds(kTakePauseMilliseconds);
    }
    checkIo(code);
    if (given.length > 0) reportOpen(kMarkDone, kNameTakenReport, given);
  }
  if (!run.rollovers.empty()) checkIo(truncateFile(first.file, firstEnd + 2));
  run.rollovers.clear();
  first.settled = true;
  return true;
}

void undoFile(FileRun& run, const RunSettings& settings) {
  current = nullptr;
  if (run.packetOpen) {
    run.packetOpen = false;
    truncateFile(run.packet, 0);
    closeFile(run.packet);
    run.rollovers.push_back(run.packetSerial);
  }
  for (uint32_t serial : run.rollovers) deleteFile(pendingPath(settings.packetDir, serial));
  run.rollovers.clear();
  // Whatever the file wrote stands behind the terminator, never linked in; a
  // link that fell short may have left one byte of it.
  if (first.open) first.settled = restoreTerminator(first.file, first.end);
}

bool runHoldsFirstPacket() { return first.open; }

void publishPackets(const RunSettings& settings) {
  // A run that ends through a failure in the middle of a file takes it back.
  if (current != nullptr) undoFile(*current, settings);
  // A packet a file is half written into waits for the next run, which
  // finishes or takes back that file.
  if (!first.open || !first.settled) return;
  first.open = false;
  bool empty = first.end == kPacketHeaderSize;
  if (empty && first.wasEmpty && !first.created) checkIo(truncateFile(first.file, 0));
  checkIo(closeFile(first.file));
  if (empty && first.created) {
    deleteFile(first.working);
    return;
  }
  PathText working = workingName(first.name);
  if (working == first.name) return;
  ShortText given;
  if (!giveNameBack(settings.packetDir, working, first.name, true, &given) && given.length > 0) {
    consoleStatus(kMarkDone);
    consolePut(kNameTakenReport);
    consoleLine(shownName(given));
  }
}

bool mendPacket(FileHandle file, uint32_t size, uint32_t* end) {
  if (size > kLargestPacket || !findPacketEnd(file, size, end)) return false;
  // A run stopped in the middle of a message left bytes behind the terminator.
  if (*end + 2 < size) checkIo(truncateFile(file, *end + 2));
  return true;
}

bool giveNameBack(const PathText& folder, const PathText& working, const PathText& name, bool freshIfTaken,
                  ShortText* given) {
  if (given != nullptr) given->length = 0;
  if (working == name) return true;
  int code = renameFile(folder + working, folder + name);
  if (code == 0) return true;
  if (fileFault(code) != FileFault::Exists || !freshIfTaken) return false;
  // Another program wrote a packet of that name meanwhile: this one keeps a
  // fresh name rather than overwriting it.
  PathText fresh = name;
  for (int draws = 0; draws < kNameDraws; ++draws) {
    drawFreshName(fresh);
    code = renameFile(folder + working, folder + fresh);
    // A fresh name is a generated one: it fits a ShortText.
    if (code == 0 && given != nullptr) *given = makeText(fresh.chars, fresh.length);
    if (code == 0 || fileFault(code) != FileFault::Exists) break;
  }
  return false;
}

int publishRolledOver(const PathText& folder, uint32_t serial, ShortText* given, uint32_t recordLength) {
  given->length = 0;
  ShortText name = packetNameOf(serial);
  ShortText pending = pendingName(name);
  FileHandle file;
  int code = openHeldFile(folder + pending, &file);
  if (code != 0) return code;
  uint32_t size = 0;
  uint32_t start = 0;
  PathText startName;
  code = fileSize(file, &size);
  if (code == 0 && recordLength != 0 && size > kPacketHeaderSize + 2 + recordLength) {
    code = truncateFile(file, size - recordLength);
  } else if (code == 0 && readStartName(file, size, &start, &startName)) {
    code = truncateFile(file, start);
  }
  if (code != 0) {
    closeFile(file);
    return code;
  }
  code = renameHeldFile(file, folder + pending, folder + name);
  if (code == 0 || fileFault(code) != FileFault::Exists) return code;
  // Another program wrote a packet of that name meanwhile: this one gets a
  // fresh name rather than overwriting it.
  giveNameBack(folder, pending, name, true, given);
  return 0;
}

int packetFault() { return lastPacketFault; }
