#pragma once
// Shared by the packet writer's tests: a reader that splits packet bytes into
// their records and strings, the target's identification texts written out by
// hand, and a fixture that posts texts into a temporary packet directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "fake_platform.h"
#include "packet/packet_file.h"
#include "packet/per_file_run.h"
#include "platform/target.h"
#include "run/command_line.h"
#include "target_answers.h"
#include "text/idle.h"
#include "time/serial.h"
#include "time/timestamp.h"

/// One packed message: its 14 header bytes and its five strings without their NULs.
struct PackedMessage {
  std::string header;
  std::string date, toName, fromName, subject, text;
};

/// A packet split into its records; problem is empty when the bytes form a whole packet.
struct Packet {
  std::string header;
  std::vector<PackedMessage> messages;
  std::string problem;
};

/// Splits packet bytes into header, messages and terminator.
inline Packet readPacket(const std::string& bytes) {
  Packet p;
  if (bytes.size() < 58) {
    p.problem = "shorter than a packet header";
    return p;
  }
  p.header = bytes.substr(0, 58);
  size_t at = 58;
  for (;;) {
    if (at + 2 > bytes.size()) {
      p.problem = "no terminator";
      return p;
    }
    if (bytes[at] == 0 && bytes[at + 1] == 0) {
      if (at + 2 != bytes.size()) p.problem = "bytes behind the terminator";
      return p;
    }
    if (at + 14 > bytes.size() || bytes[at] != 2 || bytes[at + 1] != 0) {
      p.problem = "bad message header at " + std::to_string(at);
      return p;
    }
    PackedMessage m;
    m.header = bytes.substr(at, 14);
    at += 14;
    for (std::string* field : {&m.date, &m.toName, &m.fromName, &m.subject, &m.text}) {
      size_t nul = bytes.find('\0', at);
      if (nul == std::string::npos) {
        p.problem = "unterminated string at " + std::to_string(at);
        return p;
      }
      *field = bytes.substr(at, nul - at);
      at = nul + 1;
    }
    p.messages.push_back(m);
  }
}

/// The bytes of a hex listing such as "64 00 05 00"; blanks are ignored.
inline std::string hexBytes(const std::string& listing) {
  std::string out;
  std::string digits;
  for (char c : listing) {
    if (c == ' ') continue;
    digits += c;
    if (digits.size() == 2) {
      out += static_cast<char>(std::stoi(digits, nullptr, 16));
      digits.clear();
    }
  }
  return out;
}

/// The text split at CR; a final CR gives no empty last piece.
inline std::vector<std::string> crLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t cr = text.find('\r', start);
    if (cr == std::string::npos) cr = text.size();
    lines.push_back(text.substr(start, cr - start));
    start = cr + 1;
  }
  return lines;
}

/// The PID line's mark of this build's target.
inline std::string expectedPidMark() { return targetAnswers().pidMark; }

/// The target tag that follows "0.06/Beta/" in the Via line.
inline std::string expectedViaTag() { return targetAnswers().viaTag; }

/// The zone line where the target writes one: the fake's clock is in UTC.
inline std::string expectedZoneLine() { return kBehaviours.zoneKludge ? "\x01TZUTC: 0000\r" : ""; }

/// The PID line and the kludge lines behind it, the last of every message's opening.
inline std::string expectedPidLines() { return "\x01PID: Q-Lume" + expectedPidMark() + " 0.06\r" + expectedZoneLine(); }

/// Posts texts into packets in a fresh directory, from settings set up by hand.
class PacketFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakePlatform();
    lastTimestamp = 0;
    serialState = 0;
    spinnerCounter = 0;
    lastIdleTick = 0;
    dir = makeFakeDir();
    inputDir = makeFakeDir();
    useEchomail();
  }

  /// What a test leaves on the console goes out before the next test starts.
  void TearDown() override { consoleFlush(); }

  /// A fresh directory and fresh settings for the next case of a table.
  void startOver() { SetUp(); }

  /// Echomail into area Echo from 2:5020/100 to the packet destination 1:234/5.6.
  void useEchomail() {
    usePosting({"Echo", "John", "2:5020/100", "All", "2:5020/100", "1:234/5.6", "Hi", "Home", false});
  }

  /// Netmail from the point 2:5020/100.3 to 1:234/5, also the packet destination.
  void useNetmail() {
    usePosting({"netmail", "Q-Lume", "2:5020/100.3", "SysOp", "1:234/5", "1:234/5", "Something",
                "-=( Automatically posted message )=-", true});
  }

  /// What sets the two kinds of posting apart.
  struct Posting {
    const char* areaTag;
    const char* fromName;
    const char* from;  ///< also the MSGID address
    const char* toName;
    const char* to;
    const char* packetDestination;
    const char* subject;
    const char* origin;
    bool isNetmail;
  };

  /// Fresh settings for a posting into dir, with the default sizes.
  void usePosting(const Posting& p) {
    settings = RunSettings{};
    settings.areaTag = makeText(p.areaTag);
    settings.packetDir = pathText(dir);
    settings.fromName = makeText(p.fromName);
    settings.fromMsgIdAddress = makeText(p.from);
    settings.fromAddress = makeText(p.from);
    settings.toName = makeText(p.toName);
    settings.toAddress = makeText(p.to);
    settings.packetDestination = makeText(p.packetDestination);
    settings.subject = makeText(p.subject);
    settings.origin = makeText(p.origin);
    settings.messageSizeKb = 8;
    settings.packetSizeBytes = 262144;
    settings.isNetmail = p.isNetmail;
  }

  /// Writes an input text and returns its path.
  PathText input(const std::string& name, const std::string& text) {
    putFakeFile(inputDir + name, text);
    return pathText(inputDir + name);
  }

  /// Posts text as one input file into the named packet.
  int32_t post(const std::string& text, const std::string& packetName = "out.pkt") {
    int32_t result = processFile(input("in.txt", text), pathText(packetName), settings);
    // The run is done with its packets: they get their names.
    publishPackets(settings);
    consoleFlush();  // the console as it stands when the driver takes over again
    return result;
  }

  std::string packetBytes(const std::string& name) { return fakeFileBytes(dir + name); }
  Packet packet(const std::string& name) { return readPacket(packetBytes(name)); }

  /// Names of the files in the packet directory, sorted.
  std::vector<std::string> packetNames() {
    std::vector<std::string> names;
    for (const auto& [path, bytes] : fake.files) {
      if (path.compare(0, dir.size(), dir) == 0) names.push_back(path.substr(dir.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir;
  std::string inputDir;
};
