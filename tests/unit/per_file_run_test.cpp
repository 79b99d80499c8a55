#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "packet_support.h"

using namespace std::string_literals;

namespace {

constexpr unsigned char kMarks[8] = {0xFA, 0xFE, 0x23, 0xDB, 0xB1, 0x23, 0xFE, 0xFA};

/// Bytes of one packed message as it stands in the file.
size_t messageSize(const PackedMessage& m) {
  return 14 + m.date.size() + m.toName.size() + m.fromName.size() + m.subject.size() + m.text.size() + 5;
}

/// The MSGID serial of an echomail message from 2:5020/100.
std::string serialOf(const PackedMessage& m) {
  const std::string key = "\x01MSGID: 2:5020/100 ";
  size_t at = m.text.find(key);
  return at == std::string::npos ? "" : m.text.substr(at + key.size(), 8);
}

/// The packet name drawn right after the given serial.
std::string nameAfter(const std::string& serial) {
  uint32_t next = static_cast<uint32_t>(std::stoul(serial, nullptr, 16)) * 134775813u + 1u;
  char name[16];
  std::snprintf(name, sizeof name, "%08X.pkt", next);
  return name;
}

std::string asInput(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    text += line + std::string(99 - line.size(), '.') + "\r\n";
  }
  return text;
}

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

/// The header of a packet another program wrote: packet type 2 amid other bytes.
std::string foreignHeader() { return std::string(18, 'H') + "\x02\0"s + std::string(38, 'H'); }

/// A packet of another program of 60 + filler bytes: its header, one message of
/// filler bytes (none when filler is 0) and a terminator.
std::string foreignPacket(size_t filler) {
  std::string head = "\x02\0"s + std::string(8, 'h') + "\x01\x01\0\0"s + "05 Jan 00  09:07:03\0Sysop\0Bob\0Hi\0"s;
  std::string message = filler == 0 ? "" : head + std::string(filler - head.size() - 1, 't') + "\0"s;
  return foreignHeader() + message + "\0\0"s;
}

class PerFileRunTest : public PacketFixture {
 protected:
  /// The messages of a 1 kB split of the 30-line text, written with no packet limit.
  std::vector<size_t> referenceSizes() {
    settings.messageSizeKb = 1;
    post(asInput(30), "reference.pkt");
    std::vector<size_t> sizes;
    for (const PackedMessage& m : packet("reference.pkt").messages) sizes.push_back(messageSize(m));
    fake.files.erase(dir + "reference.pkt");
    lastTimestamp = 0;
    serialState = 0;
    spinnerCounter = 0;
    fake.console.clear();
    return sizes;
  }

  /// Reads the packets of one run in the order they were written, from the named
  /// one on, each next name following from the last serial of the packet before.
  std::vector<std::pair<std::string, Packet>> packetsInOrder(std::string name, size_t messages) {
    std::vector<std::pair<std::string, Packet>> packets;
    size_t seen = 0;
    while (seen < messages) {
      Packet p = packet(name);
      if (!p.problem.empty() || p.messages.empty()) {
        ADD_FAILURE() << name << ": " << p.problem;
        break;
      }
      packets.emplace_back(name, p);
      seen += p.messages.size();
      name = nameAfter(serialOf(p.messages.back()));
    }
    return packets;
  }
};

TEST_F(PerFileRunTest, NewPacketIsHeaderMessagesTerminator) {
  int32_t result = post("Hello\r\n");
  std::string bytes = packetBytes("out.pkt");
  EXPECT_EQ(packetNames(), std::vector<std::string>{"out.pkt"});
  Packet p = readPacket(bytes);
  EXPECT_EQ(p.problem, "");
  EXPECT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\0\0"s);
  EXPECT_EQ(result, static_cast<int32_t>(bytes.size() - 2));
}

struct ConsoleCase {
  const char* name;
  bool netmail;
  const char* packetName;
  const char* packetDestination;
  std::string console;
};

TEST_F(PerFileRunTest, AreaAndWritingLines) {
  const std::string daily = shownName("DAILY.PKT", "daily.pkt");
  const std::string cyrillic = shownName("\x80\x9F.PKT", "\xA0\xEF.pkt");
  const ConsoleCase cases[] = {
      {"destination apart", false, "out.pkt", "1:234/5.6",
       "[\xFB] Area: ECHO\r\n[\xFA] Writing: out.pkt (2:5020/100 -> 2:5020/100 via 1:234/5.6)\r[\xFB\r\n"},
      {"destination the recipient", false, "out.pkt", "2:5020/100",
       "[\xFB] Area: ECHO\r\n[\xFA] Writing: out.pkt (2:5020/100 -> 2:5020/100)\r[\xFB\r\n"},
      {"empty destination", false, "out.pkt", "",
       "[\xFB] Area: ECHO\r\n[\xFA] Writing: out.pkt (2:5020/100 -> 2:5020/100 via )\r[\xFB\r\n"},
      {"names compared as texts", false, "out.pkt", "2:5020/100.0",
       "[\xFB] Area: ECHO\r\n[\xFA] Writing: out.pkt (2:5020/100 -> 2:5020/100 via 2:5020/100.0)\r[\xFB\r\n"},
      {"packet name lower-cased", false, "DAILY.PKT", "2:5020/100",
       "[\xFB] Area: ECHO\r\n[\xFA] Writing: " + daily + " (2:5020/100 -> 2:5020/100)\r[\xFB\r\n"},
      {"Cyrillic packet name lower-cased", false, "\x80\x9F.PKT", "2:5020/100",
       "[\xFB] Area: ECHO\r\n[\xFA] Writing: " + cyrillic + " (2:5020/100 -> 2:5020/100)\r[\xFB\r\n"},
      {"netmail", true, "out.pkt", "1:234/5",
       "[\xFB] Area: NETMAIL\r\n[\xFA] Writing: out.pkt (2:5020/100.3 -> 1:234/5)\r[\xFB\r\n"},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    if (c.netmail) useNetmail();
    settings.packetDestination = makeText(c.packetDestination);
    EXPECT_NE(post("Hello\r\n", c.packetName), 0);
    EXPECT_EQ(testing::PrintToString(fake.console), testing::PrintToString(onConsole(c.console)));
  }
}

TEST_F(PerFileRunTest, SpinnerMarksCycleAcrossPacketsAndFiles) {
  std::vector<size_t> sizes = referenceSizes();
  settings.packetSizeBytes = static_cast<int32_t>(58 + sizes[0] - 1);
  post(asInput(30));  // several packets
  for (int i = 0; i < 9; ++i) post("x\r\n", "single" + std::to_string(i) + ".pkt");
  std::vector<unsigned char> marks;
  for (size_t at = fake.console.find("] Writing: "); at != std::string::npos;
       at = fake.console.find("] Writing: ", at + 1)) {
    marks.push_back(static_cast<unsigned char>(fake.console[at - 1]));
  }
  ASSERT_GT(marks.size(), 10u);
  for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i], kMarks[i % 8]) << "packet " << i;

  // The counter is one byte: after 255 comes 0.
  fake.console.clear();
  spinnerCounter = 254;
  for (int i = 0; i < 3; ++i) post("x\r\n", "wrap" + std::to_string(i) + ".pkt");
  EXPECT_EQ(fake.console.substr(fake.console.find("Writing: wrap0") - 4, 2), "[\xFE");
  EXPECT_EQ(fake.console.substr(fake.console.find("Writing: wrap1") - 4, 2), "[\xFA");
  EXPECT_EQ(fake.console.substr(fake.console.find("Writing: wrap2") - 4, 2), "[\xFA");
}

TEST_F(PerFileRunTest, AppendsOverTheTerminatorAndKeepsTheHeader) {
  if (!targetAnswers().appendsToPackets) GTEST_SKIP() << "Linux appends to no file under the packet name";
  post("First\r\n");
  std::string before = packetBytes("out.pkt");
  // A header of another day and product: appending must not touch it.
  before.replace(4, 12, hexBytes("CF07 0B00 1F00 1700 3B00 3B00"));
  before.replace(54, 4, "ABCD");
  putFakeFile(dir + "out.pkt", before);

  int32_t result = post("Second\r\n");
  std::string after = packetBytes("out.pkt");
  ASSERT_GT(after.size(), before.size());
  EXPECT_EQ(after.substr(0, before.size() - 2), before.substr(0, before.size() - 2));
  Packet p = readPacket(after);
  EXPECT_EQ(p.problem, "");
  ASSERT_EQ(p.messages.size(), 2u);
  EXPECT_NE(p.messages[0].text.find("\rFirst\r"), std::string::npos);
  EXPECT_NE(p.messages[1].text.find("\rSecond\r"), std::string::npos);
  // The new message begins where the terminator was.
  EXPECT_EQ(after.substr(before.size() - 2, 2), "\x02\x00"s);
  EXPECT_EQ(result, static_cast<int32_t>(after.size() - 2));
}

struct RolloverCase {
  const char* name;
  int limitChange;  ///< added to the size of the named packet after its first message
  size_t messagesInFirst;
  const char* secondName;
};

TEST_F(PerFileRunTest, RollsOverOncePastTheLimit) {
  const RolloverCase cases[] = {
      {"one byte past the limit is full", -1, 1, "08088406.pkt"},
      {"equal to the limit is not full", 0, 2, "DC6DAC1F.pkt"},
  };
  for (const RolloverCase& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    std::vector<size_t> sizes = referenceSizes();
    const uint32_t limit = static_cast<uint32_t>(58 + sizes[0] + c.limitChange);
    settings.packetSizeBytes = static_cast<int32_t>(limit);
    int32_t result = post(asInput(30));

    auto packets = packetsInOrder("out.pkt", sizes.size());
    ASSERT_GE(packets.size(), 2u);
    EXPECT_EQ(packets[0].second.messages.size(), c.messagesInFirst);
    EXPECT_EQ(packets[1].first, c.secondName);
    std::set<std::string> written;
    int64_t total = 0;
    std::string console = "[\xFB] Area: ECHO\r\n";
    size_t part = 0;
    for (size_t i = 0; i < packets.size(); ++i) {
      SCOPED_TRACE(packets[i].first);
      const Packet& p = packets[i].second;
      written.insert(packets[i].first);
      uint32_t size = static_cast<uint32_t>(packetBytes(packets[i].first).size() - 2);
      total += size;
      EXPECT_EQ(p.header, packets[0].second.header);
      // Full only when past the limit, and only by its last message.
      if (i + 1 < packets.size()) {
        EXPECT_GT(size, limit);
      }
      EXPECT_LE(size - messageSize(p.messages.back()), limit);
      for (const PackedMessage& m : p.messages) {
        ++part;
        std::string note = "\x10 Continue (Part " + std::to_string(part) + ") \x11\r";
        EXPECT_EQ(m.text.find(note) != std::string::npos, part > 1) << "part " << part;
      }
      console += "["s + static_cast<char>(kMarks[i % 8]) +
                 "] Writing: " + shownName(packets[i].first, lowered(packets[i].first)) +
                 " (2:5020/100 -> 2:5020/100 via 1:234/5.6)\r";
    }
    console += "[\xFB\r\n";  // the file's result, over the last Writing line
    EXPECT_EQ(part, sizes.size());
    std::vector<std::string> names = packetNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), written);
    EXPECT_EQ(result, total);
    EXPECT_EQ(testing::PrintToString(fake.console), testing::PrintToString(onConsole(console)));
  }
}

TEST_F(PerFileRunTest, TextEndingWithAFullPacketOpensNoOther) {
  std::vector<size_t> sizes = referenceSizes();
  settings.packetSizeBytes = static_cast<int32_t>(58 + sizes[0]);
  post(asInput(12));  // two parts: the second makes the packet full
  EXPECT_EQ(packetNames(), std::vector<std::string>{"out.pkt"});
  EXPECT_EQ(packet("out.pkt").messages.size(), 2u);
  EXPECT_EQ(fake.console.find("Writing", fake.console.find("Writing") + 1), std::string::npos);
}

TEST_F(PerFileRunTest, NextInputFileGoesBackToTheNamedPacket) {
  if (!targetAnswers().appendsToPackets) GTEST_SKIP() << "Linux appends to no file under the packet name";
  std::vector<size_t> sizes = referenceSizes();
  settings.packetSizeBytes = static_cast<int32_t>(58 + sizes[0] - 1);
  post(asInput(30));
  std::string first = packetBytes("out.pkt");
  ASSERT_EQ(readPacket(first).messages.size(), 1u);

  // Already past the limit: the named packet takes one message, then the run rolls over.
  size_t packetsBefore = packetNames().size();
  EXPECT_NE(post(asInput(30)), 0);
  std::string second = packetBytes("out.pkt");
  EXPECT_EQ(second.substr(0, first.size() - 2), first.substr(0, first.size() - 2));
  Packet p = readPacket(second);
  EXPECT_EQ(p.problem, "");
  ASSERT_EQ(p.messages.size(), 2u);
  EXPECT_NE(p.messages[1].text.find("0.06\r" + expectedZoneLine() + "line 1 "), std::string::npos);
  EXPECT_GT(packetNames().size(), packetsBefore);
}

// A packet a file rolls over to is always new: a file that stands under its
// name (a packet of another run, or anything else) stays as it is, and the
// rolled-over packet gets a fresh name, which the console shows.
TEST_F(PerFileRunTest, AFileUnderARolloverNameIsLeftAlone) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a packet", foreignPacket(0)},
      {"no packet", "junk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    std::vector<size_t> sizes = referenceSizes();
    settings.packetSizeBytes = static_cast<int32_t>(58 + sizes[0] - 1);
    putFakeFile(dir + "08088406.pkt", c.bytes);
    EXPECT_NE(post(asInput(30)), 0);
    EXPECT_EQ(testing::PrintToString(packetBytes("08088406.pkt")), testing::PrintToString(c.bytes));
    const std::string report = "Name taken meanwhile, packet named: ";
    size_t at = fake.console.find(report);
    ASSERT_NE(at, std::string::npos) << fake.console;
    std::string fresh = fake.console.substr(at + report.size(), 12);
    Packet p;
    for (const std::string& name : packetNames()) {
      if (shownName(name, lowered(name)) == fresh) p = packet(name);
    }
    EXPECT_EQ(p.problem, "");
    ASSERT_FALSE(p.messages.empty());
    EXPECT_NE(p.messages[0].text.find("\x10 Continue (Part 2) \x11\r"), std::string::npos);
  }
}

/// 5,000 bytes of other data whose bytes 58 and 59 are zero, as a packet's terminator would be.
std::string otherDataWithZerosAt58() {
  std::mt19937 random(58);
  std::string bytes(5000, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  bytes[18] = 'A';
  bytes[58] = bytes[59] = '\0';
  return bytes;
}

struct ForeignFileCase {
  const char* name;
  std::string bytes;
  /// Bytes of it that stay in front of the new message: those up to its
  /// terminator. None: the file is left untouched.
  std::optional<size_t> kept;
};

TEST_F(PerFileRunTest, OnlyAPacketIsAppendedTo) {
  // A message as this program writes it, for what a stopped append leaves.
  post("Torn\r\n", "own.pkt");
  const std::string own = packetBytes("own.pkt").substr(58, packetBytes("own.pkt").size() - 60);
  // Written behind the terminator first, without the type word that goes over it last.
  const std::string torn = own.substr(2) + "\0\0"s;
  const std::string packet = foreignPacket(100);
  const std::string emptyPacket = foreignPacket(0);
  const ForeignFileCase cases[] = {
      {"a few bytes", "abc", std::nullopt},
      {"59 bytes ending in 00 00", foreignHeader().substr(0, 57) + "\0\0"s, std::nullopt},
      {"no terminator at the end", foreignHeader() + std::string(40, 'x') + "\0\x01"s, std::nullopt},
      {"01 00 at the end", foreignHeader() + std::string(40, 'x') + "\x01\0"s, std::nullopt},
      {"another packet type", std::string(58, 'H') + "\0\0"s, std::nullopt},
      {"other data with zero bytes at 58 and 59", otherDataWithZerosAt58(), std::nullopt},
      {"a packet with other bytes behind its terminator", packet + "other data\r\n"s, std::nullopt},
      {"a packet with a whole message behind its terminator", packet + own + "\0\0"s, std::nullopt},
      {"an empty packet of another program", emptyPacket, 58},
      {"a packet of another program", packet, packet.size() - 2},
      {"a packet with zero bytes behind its terminator", packet + std::string(100, '\0'), packet.size() - 2},
      {"a stopped append", packet + torn, packet.size() - 2},
      {"a stopped append cut short", packet + torn.substr(0, torn.size() / 2), packet.size() - 2},
      {"a stopped append cut short in its header", emptyPacket + torn.substr(0, 5), 58},
  };
  for (const ForeignFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    settings.packetDestination = settings.toAddress;
    putFakeFile(dir + "Junk.PKT", c.bytes);
    int32_t result = post("Hello\r\n", "Junk.PKT");
    std::string after = packetBytes("Junk.PKT");
    if (!targetAnswers().appendsToPackets) {
      // Whatever stands under the name stays as it is; the message goes into
      // a packet of a fresh name, which the console shows.
      EXPECT_EQ(testing::PrintToString(after), testing::PrintToString(c.bytes));
      EXPECT_EQ(packetNames(), (std::vector<std::string>{"00000001.pkt", "Junk.PKT"}));
      EXPECT_EQ(result, static_cast<int32_t>(packetBytes("00000001.pkt").size() - 2));
      EXPECT_NE(fake.console.find("Name in use, writing: 00000001.pkt"), std::string::npos) << fake.console;
      continue;
    }
    EXPECT_EQ(packetNames(), std::vector<std::string>{"Junk.PKT"});
    if (!c.kept) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(testing::PrintToString(after), testing::PrintToString(c.bytes));
      // The Writing line is ended; the report takes the file's result "[-".
      const std::string junk = shownName("Junk.PKT", "junk.pkt");
      EXPECT_EQ(fake.console, onConsole("[\xFB] Area: ECHO\r\n[\xFA] Writing: " + junk +
                                        " (2:5020/100 -> 2:5020/100)\r\n"
                                        "[-] Not a packet, left untouched: " +
                                        shownName(dir, lowered(dir)) + junk + "\r[-\r\n"));
      continue;
    }
    EXPECT_EQ(result, static_cast<int32_t>(after.size() - 2));
    EXPECT_EQ(testing::PrintToString(after.substr(0, *c.kept)), testing::PrintToString(c.bytes.substr(0, *c.kept)));
    // What stands behind the packet's messages is the new one and a terminator.
    Packet p = readPacket(c.bytes.substr(0, 58) + after.substr(*c.kept));
    EXPECT_EQ(p.problem, "");
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_NE(p.messages[0].text.find("\rHello\r"), std::string::npos);
  }
}

TEST_F(PerFileRunTest, AnEmptyFileBecomesThePacket) {
  if (!targetAnswers().appendsToPackets) GTEST_SKIP() << "Linux appends to no file under the packet name";
  putFakeFile(dir + "out.pkt", "");
  int32_t result = post("Hello\r\n");
  Packet p = packet("out.pkt");
  EXPECT_EQ(p.problem, "");
  EXPECT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(result, static_cast<int32_t>(packetBytes("out.pkt").size() - 2));
}

TEST_F(PerFileRunTest, InputThatCannotBeOpenedTouchesNoPacket) {
  int32_t result = processFile(pathText(inputDir + "missing.txt"), pathText("out.pkt"), settings);
  EXPECT_EQ(result, 0);
  consoleFlush();
  EXPECT_EQ(fake.console, onConsole("[-\r\n"));  // the result mark alone
  EXPECT_TRUE(packetNames().empty());

  putFakeFile(dir + "out.pkt", foreignPacket(100));
  result = processFile(pathText(inputDir + "missing.txt"), pathText("out.pkt"), settings);
  EXPECT_EQ(result, 0);
  consoleFlush();
  EXPECT_EQ(fake.console, onConsole("[-\r\n[-\r\n"));
  EXPECT_EQ(testing::PrintToString(packetBytes("out.pkt")), testing::PrintToString(foreignPacket(100)));
}

// A packet folder and an input path as long as a path holds (4 KB on Linux,
// 255 bytes elsewhere) reach the platform whole: the text is read, its packets
// are written and rolled over in that folder, and a text that is not there is
// named whole in the report.
TEST_F(PerFileRunTest, PathsAsLongAsAPathHoldsReachThePlatformWhole) {
  const size_t parts = referenceSizes().size();
  // Room for the longest name behind each: a rolled-over packet's 12 bytes.
  const std::string packetDir = folderFilling(dir, 12, 'd');
  const std::string textDir = folderFilling(inputDir, 12, 't');
  fake.folders.insert(packetDir);
  fake.folders.insert(textDir);
  settings.packetDir = pathText(packetDir);
  settings.packetSizeBytes = 3000;
  putFakeFile(textDir + "in.txt", asInput(30));
  EXPECT_NE(processFile(pathText(textDir + "in.txt"), pathText("out.pkt"), settings), 0);
  publishPackets(settings);
  size_t messages = 0;
  size_t packets = 0;
  for (const auto& [path, bytes] : fake.files) {
    if (path.compare(0, packetDir.size(), packetDir) != 0) continue;
    SCOPED_TRACE(path.substr(packetDir.size()));
    EXPECT_LE(path.size(), targetAnswers().pathRoom);
    Packet p = readPacket(bytes);
    EXPECT_EQ(p.problem, "");
    messages += p.messages.size();
    ++packets;
  }
  EXPECT_GT(packets, 1u);
  EXPECT_EQ(messages, parts);

  fake.errors.clear();
  const std::string gone = textDir + "gone.txt";
  EXPECT_EQ(processFile(pathText(gone), pathText("out.pkt"), settings), 0);
  EXPECT_EQ(fake.errors, kBehaviours.loudFailures ? "qlume: " + gone + ": error " + std::to_string(ENOENT) + "\n" : "");
}

struct MemoryCase {
  int kb;
  int32_t freeMemory;
  bool posted;
};

// The run needs more than messageSizeKb * 1024 - 58 + 512 + 999 bytes free.
TEST_F(PerFileRunTest, TooLittleMemoryPostsNothing) {
  const MemoryCase cases[] = {
      {1, 2477, false},
      {1, 2478, true},
      {60, 62893, false},
      {60, 62894, true},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.kb) + " kB with " + std::to_string(c.freeMemory) + " bytes free");
    startOver();
    settings.messageSizeKb = static_cast<MessageSizeKb>(c.kb);
    fake.freeMemory = c.freeMemory;
    int32_t result = post("Hello\r\n");
    EXPECT_EQ(result != 0, c.posted);
    EXPECT_EQ(packetNames().size(), c.posted ? 1u : 0u);
    consoleFlush();
    if (!c.posted) {
      EXPECT_EQ(fake.console, onConsole("[-\r\n"));
    }
  }
}

struct FullDiskCase {
  const char* name;
  std::optional<std::string> namedPacket;  ///< the file under the packet name before the run
  std::string rolloverPacket;
  int32_t packetLimit;
  int64_t fileSizeLimit;
  int64_t diskRoom = -1;
};

// A full disk is a file that cannot grow past a size: the run is then undone as
// a whole, and every packet is as it was before.
TEST_F(PerFileRunTest, FailedWriteUndoesTheWholeRun) {
  const FullDiskCase cases[] = {
      {"header cannot be written", std::nullopt, "", 262144, 30},
      {"message cannot be written", std::nullopt, "", 262144, 200},
      {"header cannot be written into an empty file", "", "", 262144, 30},
      {"message cannot be written into an empty file", "", "", 262144, 200},
      {"appending fails", foreignPacket(300), "", 262144, 400},
      {"the packet after a rollover fails", std::nullopt, foreignPacket(2000), 100, -1, 3000},
      {"a packet after a rollover into an existing packet fails", foreignPacket(300), "", 100, -1, 3000},
  };
  for (const FullDiskCase& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    settings.messageSizeKb = 1;
    settings.packetSizeBytes = c.packetLimit;
    if (c.namedPacket) putFakeFile(dir + "out.pkt", *c.namedPacket);
    if (!c.rolloverPacket.empty()) putFakeFile(dir + "08088406.pkt", c.rolloverPacket);
    PathText text = input("in.txt", asInput(30));
    fake.fileSizeLimit = c.fileSizeLimit;
    fake.diskRoom = c.diskRoom;
    EXPECT_EQ(processFile(text, pathText("out.pkt"), settings), 0);
    publishPackets(settings);
    fake.fileSizeLimit = -1;
    fake.diskRoom = -1;
    std::vector<std::string> expected;
    if (!c.rolloverPacket.empty()) expected.push_back("08088406.pkt");
    if (c.namedPacket) expected.push_back("out.pkt");
    EXPECT_EQ(packetNames(), expected);
    if (c.namedPacket) {
      EXPECT_EQ(testing::PrintToString(packetBytes("out.pkt")), testing::PrintToString(*c.namedPacket));
    }
    if (!c.rolloverPacket.empty()) {
      EXPECT_EQ(testing::PrintToString(packetBytes("08088406.pkt")), testing::PrintToString(c.rolloverPacket));
    }
  }
}

}  // namespace
