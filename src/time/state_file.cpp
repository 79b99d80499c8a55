#include "time/state_file.h"

#include <cstdint>

#include "console/io_failure.h"
#include "platform/platform.h"
#include "time/timestamp.h"

ShortText programDir;

// What readStateFile loaded, to tell whether the run has handed out dates since.
static bool stateLoaded = false;
static int32_t loadedTimestamp = 0;

static void storeLittleEndian(int32_t value, uint8_t bytes[4]) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes lastTimestamp as the first record; a result code.
static int writeRecord(FileHandle file) {
  uint8_t record[4];
  storeLittleEndian(lastTimestamp, record);
  uint32_t written = 0;
  int code = writeFile(file, record, 4, &written);
  if (code != 0) return code;
  return written < 4 ? kShortWrite : 0;
}

bool readStateFile() {
  ShortText name = programDir + kStateFileName;
  FileHandle file;
  if (openExistingFile(name, &file) != 0) {
    if (createFile(name, &file) != 0) return false;
    lastTimestamp = 0;
    int code = writeRecord(file);
    if (code != 0) {
      // Left empty, the new file would stop every later run: it goes again.
      closeFile(file);
      deleteFile(name);
      ioFailureExit(code);
    }
  } else {
    uint8_t record[4];
    uint32_t got = 0;
    checkIo(readFile(file, record, 4, &got));
    if (got < 4) ioFailureExit(kShortRead);
    lastTimestamp = static_cast<int32_t>(static_cast<uint32_t>(record[0]) | static_cast<uint32_t>(record[1]) << 8 |
                                         static_cast<uint32_t>(record[2]) << 16 |
                                         static_cast<uint32_t>(record[3]) << 24);
  }
  checkIo(closeFile(file));
  stateLoaded = true;
  loadedTimestamp = lastTimestamp;
  return true;
}

void writeStateFile() {
  FileHandle file;
  checkIo(openExistingFile(programDir + kStateFileName, &file));
  checkIo(seekFile(file, 0));
  checkIo(writeRecord(file));
  checkIo(closeFile(file));
}

void saveStateAfterFailure() {
  // The dates handed out may stand in packets that stay: the next run must go
  // on after them, or it would repeat their MSGID serials.
  if (!stateLoaded || lastTimestamp == loadedTimestamp) return;
  FileHandle file;
  if (openExistingFile(programDir + kStateFileName, &file) != 0) return;
  if (seekFile(file, 0) == 0) writeRecord(file);
  closeFile(file);
}
