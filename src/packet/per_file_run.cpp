#include "packet/per_file_run.h"

#include <cstdlib>

#include "console/console.h"
#include "console/error_report.h"
#include "console/io_failure.h"
#include "packet/message.h"
#include "packet/packet_file.h"
#include "packet/rollover_record.h"
#include "platform/platform.h"
#include "text/case_map.h"
#include "text/idle.h"
#include "text/path_parts.h"
#include "time/serial.h"

uint8_t spinnerCounter = 0;

namespace {

constexpr uint8_t kSpinnerMarks[8] = {kMarkDot,   kMarkSquare, kMarkHash,   kMarkBlock,
                                      kMarkShade, kMarkHash,   kMarkSquare, kMarkDot};

// The MessageBuffer, allocated by the first file and kept for the files after
// it: no allocation per file. Another size (other settings) allocates anew.
char* keptBuffer = nullptr;
uint32_t keptSize = 0;

char* messageBuffer(uint32_t size) {
  if (keptBuffer != nullptr && keptSize == size) return keptBuffer;
  std::free(keptBuffer);
  keptBuffer = static_cast<char*>(std::malloc(size));
  keptSize = keptBuffer != nullptr ? size : 0;
  return keptBuffer;
}

// Notes why the file is not posted: the file that failed and how.
void noteFailure(FileRun& run, const PathText& path, int code, const char* reason = nullptr) {
  if (run.failedPath.length > 0 || run.failureReason != nullptr) return;  // the first cause counts
  run.failedPath = path;
  run.failureCode = code;
  run.failureReason = reason;
}

// A packet operation failed: the packet is named, with what the system said.
int32_t packetFailed(FileRun& run, const RunSettings& settings) {
  noteFailure(run, packetPath(run, settings), packetFault());
  return 0;
}

// The Writing line goes out before its packet is touched; a result code.
int printWritingLine(const FileRun& run, const RunSettings& s) {
  consoleStatus(kSpinnerMarks[spinnerCounter % 8]);
  consolePut("Writing: ");
  consolePutName(shownName(run.runPacketName));
  // Put in pieces where the joined text would fit a ShortText, as it does for
  // any address: no text of 256 bytes made for each packet.
  if (2 + s.fromAddress.length + 4 + s.toAddress.length <= 255) {
    consolePut(" (");
    consolePut(s.fromAddress);
    consolePut(" -> ");
    consolePut(s.toAddress);
  } else {
    consolePut(makeText(" (") + s.fromAddress + " -> " + s.toAddress);
  }
  if (!(s.packetDestination == s.toAddress)) {
    consolePut(" via ");
    consolePut(s.packetDestination);
  }
  consolePut(")");
  consoleLeaveOpen();
  return consoleTryFlush();
}

int32_t writePacket(FileRun& run, const RunSettings& settings) {
  run.morePackets = false;
  // A console that fails at a later packet's line ends the run, but only once
  // the packets this file already wrote are undone: a posting is all or nothing.
  run.consoleFailure = printWritingLine(run, settings);
  if (run.consoleFailure != 0) return 0;
  idleIfDue();
  ++spinnerCounter;
  if (!openPacket(run, settings)) return packetFailed(run, settings);
  run.messageHeader = messageHeaderFor(run.header, settings.isNetmail);
  for (;;) {
    // A run asked to stop takes the file back; the driver then ends it.
    if (stopSignal() != 0) return 0;
    encodeMessageHeader(run.messageHeader, reinterpret_cast<uint8_t*>(currentMessage(run)));
    run.messageLength = kMessageHeaderSize;
    composeMessage(run, settings);
    // A stop that came while the text was read (a pipe that kept the run
    // waiting) may have ended it early: such a message is never written.
    if (stopSignal() != 0) return 0;
    uint32_t length = kMessageHeaderSize + run.bufferFill;
    run.pending += length;
    run.packetEnd += length;
    uint32_t size = run.packetEnd;
    bool atEnd = textAtEnd(run.input);
    bool full = size > static_cast<uint32_t>(settings.packetSizeBytes);
    // The buffer has room for one more whole message behind kWriteBatchBytes
    // of pending ones: a batch goes out once past that, and when the packet
    // is done.
    if (atEnd || full || run.pending > kWriteBatchBytes) {
      if (!writeMessages(run, atEnd || full)) return packetFailed(run, settings);
    }
    if (!atEnd && !full) continue;
    if (!atEnd) {
      if (!leaveFullPacket(run, settings)) return packetFailed(run, settings);
      run.packetSerial = newPacketName(run.runPacketName);
      run.morePackets = true;
    }
    return static_cast<int32_t>(size);
  }
}

// Posts the text; the bytes written, 0 when nothing was posted.
int32_t postText(FileRun& run, const PathText& inputPath, InputSource source, const RunSettings& settings) {
  // The memory test asks for the message limit and 512 bytes; the larger buffer
  // is then checked by its allocation. Every file of a run asks for the same:
  // once a file got as far as the run's first packet, the answer stands.
  if (!runHoldsFirstPacket() && !enoughMemory(static_cast<int32_t>(run.messageLimit + 512))) {
    noteFailure(run, inputPath, 0, "not enough memory");
    return 0;
  }
  int opened = source == InputSource::StandardInput ? openStandardText(run.input) : openText(run.input, inputPath);
  if (opened != 0) {
    noteFailure(run, inputPath, opened);
    return 0;
  }
  run.buffer = messageBuffer(run.bufferSize);
  if (run.buffer == nullptr) {
    closeText(run.input);
    noteFailure(run, inputPath, 0, "not enough memory");
    return 0;
  }
  run.partNumber = 0;
  consoleStatus(kMarkDone);
  consolePut("Area: ");
  consoleLine(upperCase(settings.areaTag));

  // Held at the largest value rather than wrapped: a wrapped total could read 0.
  int64_t total = 0;
  if (prepareHeaders(run, settings)) {
    do {
      run.lastResult = writePacket(run, settings);
      total += run.lastResult;
      if (total > INT32_MAX) total = INT32_MAX;
    } while (run.morePackets);
  } else {
    noteFailure(run, inputPath, 0, "not enough memory");
    run.lastResult = 0;
  }
  closeText(run.input);
  if (run.lastResult != 0 && !commitFile(run, settings)) packetFailed(run, settings);
  if (run.lastResult == 0 || run.failedPath.length > 0) {
    undoFile(run, settings);
    if (run.consoleFailure != 0) ioFailureExit(run.consoleFailure);
    return 0;
  }
  return static_cast<int32_t>(total);
}

}  // namespace

int32_t processFile(const PathText& inputPath, const PathText& packetName, const RunSettings& settings,
                    InputSource source) {
  FileRun run;
  run.runPacketName = packetName;
  run.messageLimit = static_cast<uint32_t>(settings.messageSizeKb) * 1024 - kPacketHeaderSize;
  run.bufferSize = kBatchHead + run.messageLimit + kMessageBufferSlack + kWriteBatchBytes + kLongestStartName;
  lastPacketFault = 0;
  int32_t total = postText(run, inputPath, source, settings);
  // The file's result ends its Writing line, or stands alone where none was written.
  consoleFinishLine(total == 0 ? kMarkFailed : kMarkDone);
  if (total != 0) return total;
  if (run.failureReason != nullptr) {
    reportFailure(run.failedPath, run.failureReason);
  } else if (run.failureCode != 0) {
    reportFailure(run.failedPath, run.failureCode);
  } else {
    reportFailure(run.failedPath.length > 0 ? run.failedPath : inputPath, "not posted");
  }
  return 0;
}
