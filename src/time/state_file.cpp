#include "time/state_file.h"

#include <climits>
#include <cstdint>

#include "console/console.h"
#include "console/error_report.h"
#include "console/io_failure.h"
#include "console/program_end.h"
#include "platform/platform.h"
#include "platform/target.h"
#include "text/path_parts.h"
#include "time/timestamp.h"

PathText stateDir;

namespace {

// Held from readStateFile to the write-back: no other run reads the file
// meanwhile, so no other run hands out the dates this run hands out.
FileHandle stateFile;
bool stateOpen = false;
// What the file's first record holds now, as this run read or wrote it.
Timestamp storedTimestamp = 0;

PathText stateFilePath() { return stateDir + kStateFileName; }

void storeLittleEndian(int32_t value, uint8_t bytes[4]) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes value as the first record, from the file's start; a result code.
int writeRecord(FileHandle file, Timestamp value) {
  uint8_t record[4];
  storeLittleEndian(value, record);
  uint32_t written = 0;
  int code = writeFileAt(file, 0, record, 4, &written);
  if (code != 0) return code;
  return written < 4 ? kShortWrite : 0;
}

// One line that names the file and what stopped the run; the run ends before
// it has changed anything.
// On Linux standard error names it too, with why in a few words.
[[noreturn]] void stopAtStateFile(const char* what, const PathText& name, int code, const char* why) {
  consoleStatus(kMarkFailed);
  consolePut(what);
  consolePutName(shownName(name));
  consoleEndLine();
  consoleFlush();
  reportFailure(name, why);
  endProgram(code);
}

// Makes the state file holding 0 under its new name and gives it its own
// name, never over a file that is there; a result code. A new name left by a
// run stopped while making it is taken over; one that another run is making
// now answers Held.
int makeStateFile(const PathText& name) {
  PathText made = stateDir + kNewStateFileName;
  FileHandle file;
  int code = createNewFile(made, &file);
  if (code != 0 && fileFault(code) == FileFault::Exists) code = openHeldFile(made, &file);
  if (code != 0) return code;
  code = writeRecord(file, 0);
  int closed = closeFile(file);
  if (code == 0) code = closed;
  if (code != 0) {
    // Left short, the new file would only be taken over again: it goes.
    deleteFile(made);
    ioFailureExit(code);
  }
  return renameFile(made, name);
}

// Opens the state file held, making it when it is missing; waits while
// another run holds it or makes it. A result code: 0, or what stood in the way.
int openStateFile(const PathText& name) {
  for (int polls = 0;; ++polls) {
    int code = openHeldFile(name, &stateFile);
    if (code == 0) return 0;
    FileFault fault = fileFault(code);
    if (fault == FileFault::Missing) {
      code = makeStateFile(name);
      fault = fileFault(code);
      // Made now, or by another run between the two calls: it is there to be opened.
      if (code == 0 || fault == FileFault::Exists || fault == FileFault::Missing) {
        if (polls < kStateFilePolls) continue;
        return code == 0 ? openHeldFile(name, &stateFile) : code;
      }
    }
    if (fault != FileFault::Held) return code;
    if (polls == kStateFilePolls)
      stopAtStateFile("State file held by another run: ", name, code, "held by another run");
    pauseMilliseconds(kStateFilePollMilliseconds);
  }
}

}  // namespace

int stateFileFault = 0;

bool findStateFolder() {
  stateFileFault = stateFolder(&stateDir);
  if (stateFileFault != 0) return false;
  int code = checkPrivateFolder(stateDir);
  if (code != 0) stopAtStateFile("State folder open to other users: ", stateDir, code, "open to other users");
  return true;
}

bool readStateFile() {
  if (stateOpen) {
    stateOpen = false;
    closeFile(stateFile);
  }
  PathText name = stateFilePath();
  stateFileFault = openStateFile(name);
  if (stateFileFault != 0) return false;
  stateOpen = true;
  uint8_t record[4];
  uint32_t got = 0;
  checkIo(readFile(stateFile, record, 4, &got));
  // Never made so by a run: a file cut short by something else. Its date is
  // lost; only the user can say that starting afresh is right.
  if (got < 4)
    stopAtStateFile("State file too short, remove it to go on: ", name, kStateFileUnusable,
                    "too short, remove it to go on");
  lastTimestamp = static_cast<int32_t>(static_cast<uint32_t>(record[0]) | static_cast<uint32_t>(record[1]) << 8 |
                                       static_cast<uint32_t>(record[2]) << 16 | static_cast<uint32_t>(record[3]) << 24);
  storedTimestamp = lastTimestamp;
  if (lastTimestamp == INT32_MAX) stateFileAtLastDate();
  return true;
}

bool storeHandedOutDates() {
  // Dates up to the one stored are kept already.
  if (!stateOpen || lastTimestamp <= storedTimestamp) return true;
  // Where the dates may be kept ahead: never up to the last date there is,
  // which would end the next run.
  Timestamp stored = lastTimestamp;
  if (lastTimestamp < INT32_MAX - 1 - kBehaviours.datesStoredAhead) stored += kBehaviours.datesStoredAhead;
  if (writeRecord(stateFile, stored) != 0) return false;
  storedTimestamp = stored;
  return true;
}

void writeStateFile() {
  if (!stateOpen) checkIo(openHeldFile(stateFilePath(), &stateFile));
  stateOpen = false;
  checkIo(writeRecord(stateFile, lastTimestamp));
  checkIo(closeFile(stateFile));
}

void saveStateAfterFailure() {
  if (!stateOpen) return;
  stateOpen = false;
  // Dates handed out since the last store stand in no written message yet;
  // they are kept all the same, at no cost. Dates stored ahead and not
  // handed out are given back.
  if (lastTimestamp != storedTimestamp) writeRecord(stateFile, lastTimestamp);
  closeFile(stateFile);
}

void stateFileAtLastDate() {
  // Whatever is still held back (an open Writing line) goes out first.
  consoleFlushUnchecked();
  saveStateAfterFailure();
  stopAtStateFile("State file at the last date there is, remove it to go on: ", stateFilePath(), kStateFileUnusable,
                  "at the last date there is, remove it to go on");
}
