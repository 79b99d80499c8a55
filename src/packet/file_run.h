#pragma once
// The record of one per-file run (processFile), shared by its parts: message
// composition, the packet file and the run itself.
#include <cstdint>
#include <vector>

#include "base/short_text.h"
#include "packet/packet_records.h"
#include "platform/target.h"
#include "text/text_file.h"

/// The kludge lines that open every message of one input file, built once.
/// Longer than a ShortText can be: an area tag alone may take 255 bytes.
struct OpeningLines {
  char bytes[640];
  uint32_t length = 0;
  uint32_t msgIdInsertPos = 0;  ///< 1-based position where each message's serial goes
};

/// Everything one processFile call owns, from opening the text to its return.
struct FileRun {
  TextFile input;
  /// The packet being written: the run's first packet, held for the whole run,
  /// or a packet this file rolled over to, which it holds itself (packetOpen).
  FileHandle packet;
  bool packetOpen = false;
  bool begun = false;  ///< the file has readied its first packet
  bool inFirstPacket = false;
  PathText runPacketName;
  uint32_t packetSerial = 0;  ///< of the name of the packet rolled over to
  /// Where the first packet's terminator stood when the file began: its first
  /// message goes over it only once the whole file is written.
  uint32_t linkAt = 0;
  /// Where the first packet's new terminator stands once the file rolled over.
  uint32_t firstPacketEnd = 0;
  /// Serials of the names of the packets the file filled and left, in order.
  std::vector<uint32_t> rollovers;

  PacketHeader header = {};
  bool headerDated = false;  ///< the header has the date of the file's packets
  PackedMessageHeader messageHeader = {};
  ShortText headStrings;
  OpeningLines openingLines;
  ShortText seenByText;  ///< net/node of the sender (echomail)
  /// Linux: what the names, subject and origin hold, for each message's charset.
  bool headHighBytes = false;
  bool headNotUtf8 = false;

  uint32_t messageLimit = 0;
  /// The MessageBuffer: room for a packet header (kBatchHead), finished
  /// messages not yet written (pending bytes), then the message being built:
  /// its 14-byte header and its text. Room for a terminator and the record of
  /// a rolled-over packet's start stays behind them, so a batch goes out in one
  /// block, a new packet's header and end included.
  char* buffer = nullptr;
  uint32_t bufferSize = 0;
  uint32_t pending = 0;        ///< bytes of finished messages at the buffer's start
  uint32_t bufferFill = 0;     ///< bytes of message text
  uint32_t messageLength = 0;  ///< bytes of the current message, its header included
  uint32_t partNumber = 0;

  /// Where the packet's terminator will start once the pending messages are in;
  /// the file's terminator stands pending bytes before it.
  uint32_t packetEnd = 0;
  bool morePackets = false;
  int32_t lastResult = 0;
  int consoleFailure = 0;  ///< result code of a console write that failed
  /// Why the file was not posted, for its report: the file that failed and the
  /// result code, or a reason in words where there is no code.
  PathText failedPath;
  int failureCode = 0;
  const char* failureReason = nullptr;
};

/// Bytes the MessageBuffer holds beyond messageLimit: one more line, the longest
/// message head and closing lines, the message header and the terminator.
inline constexpr uint32_t kMessageBufferSlack = 2048;

/// Finished messages are gathered up to about this many bytes before they go
/// out: two writes per batch instead of two per message, and at the default
/// packet size about one batch a packet.
inline constexpr uint32_t kWriteBatchBytes = 256 * 1024;

/// Bytes the MessageBuffer keeps in front of the pending messages, where a
/// packet's header is put when they are the first of a packet rolled over to.
inline constexpr uint32_t kBatchHead = kPacketHeaderSize;

/// The start of the pending messages.
inline char* pendingMessages(FileRun& run) { return run.buffer + kBatchHead; }
/// The start of the message being built.
inline char* currentMessage(FileRun& run) { return pendingMessages(run) + run.pending; }
