#include "time/state_file.h"

#include <cstdint>

#include "console/console.h"
#include "console/error_report.h"
#include "console/io_failure.h"
#include "console/program_end.h"
#include "platform/platform.h"
#include "text/path_parts.h"
#include "time/timestamp.h"

ShortText programDir;

namespace {

// Held from readStateFile to the write-back: no other run reads the file
// meanwhile, so no other run hands out the dates this run hands out.
FileHandle stateFile;
bool stateOpen = false;

// What readStateFile loaded, to tell whether the run has handed out dates since.
bool stateLoaded = false;
int32_t loadedTimestamp = 0;

void storeLittleEndian(int32_t value, uint8_t bytes[4]) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes lastTimestamp as the first record; a result code.
int writeRecord(FileHandle file) {
  uint8_t record[4];
  storeLittleEndian(lastTimestamp, record);
  uint32_t written = 0;
  int code = writeFile(file, record, 4, &written);
  if (code != 0) return code;
  return written < 4 ? kShortWrite : 0;
}

// The other run still holds the file past the wait: one line, and the run ends
// before it has changed anything.
[[noreturn]] void heldTooLong(const ShortText& name, int code) {
  consoleStatus(kMarkFailed);
  consolePut("State file held by another run: ");
  consolePutName(shownName(name));
  consoleEndLine();
  consoleFlush();
  reportFailure(name, "held by another run");
  endProgram(code);
}

// Opens the state file held, or creates it; waits while another run holds it.
// A result code: 0, or what the creation answered.
int openStateFile(const ShortText& name, bool* created) {
  for (int polls = 0;;) {
    int code = openHeldFile(name, &stateFile);
    if (code == 0) return 0;
    FileFault fault = fileFault(code);
    if (fault == FileFault::Held) {
      if (polls == kStateFilePolls) heldTooLong(name, code);
      pauseMilliseconds(kStateFilePollMilliseconds);
      ++polls;
      continue;
    }
    int made = createNewFile(name, &stateFile);
    if (made == 0) {
      *created = true;
      return 0;
    }
    // Another run made it between the two calls: it is there to be opened.
    // A file that is there but cannot be opened (a folder, no permission) is
    // what the opening said; else what the creation said.
    if (fault != FileFault::Missing && fileFault(made) == FileFault::Exists) return code;
    if (fault != FileFault::Missing || fileFault(made) != FileFault::Exists || polls == kStateFilePolls) return made;
    ++polls;
  }
}

}  // namespace

int stateFileFault = 0;

bool readStateFile() {
  if (stateOpen) {
    stateOpen = false;
    closeFile(stateFile);
  }
  ShortText name = programDir + kStateFileName;
  bool created = false;
  stateFileFault = openStateFile(name, &created);
  if (stateFileFault != 0) return false;
  stateOpen = true;
  if (created) {
    lastTimestamp = 0;
    int code = writeRecord(stateFile);
    if (code != 0) {
      // Left empty, the new file would stop every later run: it goes again.
      stateOpen = false;
      closeFile(stateFile);
      deleteFile(name);
      ioFailureExit(code);
    }
  } else {
    uint8_t record[4];
    uint32_t got = 0;
    checkIo(readFile(stateFile, record, 4, &got));
    if (got < 4) ioFailureExit(kShortRead);
    lastTimestamp = static_cast<int32_t>(static_cast<uint32_t>(record[0]) | static_cast<uint32_t>(record[1]) << 8 |
                                         static_cast<uint32_t>(record[2]) << 16 |
                                         static_cast<uint32_t>(record[3]) << 24);
  }
  stateLoaded = true;
  loadedTimestamp = lastTimestamp;
  return true;
}

void writeStateFile() {
  if (!stateOpen) checkIo(openHeldFile(programDir + kStateFileName, &stateFile));
  stateOpen = false;
  checkIo(seekFile(stateFile, 0));
  checkIo(writeRecord(stateFile));
  checkIo(closeFile(stateFile));
}

void saveStateAfterFailure() {
  if (!stateOpen) return;
  stateOpen = false;
  // The dates handed out may stand in packets that stay: the next run must go
  // on after them, or it would repeat their MSGID serials.
  if (stateLoaded && lastTimestamp != loadedTimestamp && seekFile(stateFile, 0) == 0) writeRecord(stateFile);
  closeFile(stateFile);
}
