#include <gtest/gtest.h>

#include <string>

#include "packet_support.h"

using namespace std::string_literals;

namespace {

class PacketRecordsTest : public PacketFixture {};

struct HeaderField {
  const char* name;
  int offset;
  int size;
};

// The packet header's fields in file order.
constexpr HeaderField kHeaderLayout[] = {
    {"origNode", 0, 2},
    {"destNode", 2, 2},
    {"year", 4, 2},
    {"month", 6, 2},
    {"day", 8, 2},
    {"hour", 10, 2},
    {"minute", 12, 2},
    {"second", 14, 2},
    {"baud", 16, 2},
    {"packetType", 18, 2},
    {"origNet", 20, 2},
    {"destNet", 22, 2},
    {"productLow", 24, 1},
    {"revisionMajor", 25, 1},
    {"password", 26, 8},
    {"qmOrigZone", 34, 2},
    {"qmDestZone", 36, 2},
    {"auxNet", 38, 2},
    {"capValidation", 40, 2},
    {"productHigh", 42, 1},
    {"revisionMinor", 43, 1},
    {"capWord", 44, 2},
    {"origZone", 46, 2},
    {"destZone", 48, 2},
    {"origPoint", 50, 2},
    {"destPoint", 52, 2},
    {"productData", 54, 4},
};

struct HeaderCase {
  const char* name;
  bool netmail;
  const char* fromAddress;
  const char* packetDestination;
  int32_t date[6];
  const char* header;   ///< the 58 bytes in hex, field by field
  const char* message;  ///< the 14 bytes of every packed message header
};

void expectFieldByField(const std::string& actual, const std::string& expected) {
  ASSERT_EQ(actual.size(), 58u);
  ASSERT_EQ(expected.size(), 58u);
  for (const HeaderField& f : kHeaderLayout) {
    EXPECT_EQ(testing::PrintToString(actual.substr(f.offset, f.size)),
              testing::PrintToString(expected.substr(f.offset, f.size)))
        << "field " << f.name << " at offset " << f.offset;
  }
}

TEST_F(PacketRecordsTest, HeaderFieldByField) {
  const HeaderCase cases[] = {
      {"echomail, destination apart from the recipient",
       false,
       "2:5020/100",
       "1:234/5.6",
       {2000, 1, 5, 9, 7, 3},
       "6400 0500 D007 0000 0500 0900 0700 0300 0000 0200 9C13 EA00 00 00 0000000000000000"
       "0200 0100 9C13 0001 00 06 0100 0200 0100 0000 0600 58504B54",
       "0200 6400 0500 9C13 EA00 0000 0000"},
      {"netmail from a point",
       true,
       "2:5020/100.3",
       "1:234/5",
       {1999, 12, 31, 23, 59, 59},
       "6400 0500 CF07 0B00 1F00 1700 3B00 3B00 0000 0200 9C13 EA00 00 00 0000000000000000"
       "0200 0100 9C13 0001 00 06 0100 0200 0100 0300 0000 80000000",
       "0200 6400 0500 9C13 EA00 8000 0000"},
      {"empty destination",
       false,
       "1:2/3",
       "",
       {2000, 1, 5, 9, 7, 3},
       "0300 FFFF D007 0000 0500 0900 0700 0300 0000 0200 0200 FFFF 00 00 0000000000000000"
       "0100 FFFF 0200 0001 00 06 0100 0100 FFFF 0000 FFFF 58504B54",
       "0200 0300 FFFF 0200 FFFF 0000 0000"},
      {"largest numbers and wildcards",
       false,
       "32767:32767/32767.32767",
       "3:*/?",
       {2024, 2, 29, 12, 0, 0},
       "FF7F F7FF E807 0100 1D00 0C00 0000 0000 0000 0200 FF7F 0180 00 00 0000000000000000"
       "FF7F 0300 FF7F 0001 00 06 0100 FF7F 0300 FF7F 0000 58504B54",
       "0200 FF7F F7FF FF7F 0180 0000 0000"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    if (c.netmail) useNetmail();
    settings.fromAddress = settings.fromMsgIdAddress = makeText(c.fromAddress);
    settings.packetDestination = makeText(c.packetDestination);
    for (int i = 0; i < 3; ++i) fake.date[i] = c.date[i], fake.time[i] = c.date[3 + i];
    ASSERT_NE(post("Hello\r\n"), 0);
    Packet p = packet("out.pkt");
    ASSERT_EQ(p.problem, "");
    expectFieldByField(p.header, hexBytes(c.header));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(testing::PrintToString(p.messages[0].header), testing::PrintToString(hexBytes(c.message)));
  }
}

TEST_F(PacketRecordsTest, WholeEchomailPacket) {
  ASSERT_NE(post("Hello\r\nWorld\r\n"), 0);
  std::string expected = hexBytes(
                             "6400 0500 D007 0000 0500 0900 0700 0300 0000 0200 9C13 EA00 00 00 0000000000000000"
                             "0200 0100 9C13 0001 00 06 0100 0200 0100 0000 0600 58504B54") +
                         hexBytes("0200 6400 0500 9C13 EA00 0000 0000") + "05 Jan 00  09:07:03\0All\0John\0Hi\0"s +
                         "AREA:ECHO\r"
                         "\x01MSGID: 2:5020/100 00000001\r" +
                         expectedPidLines() +
                         "Hello\r"
                         "World\r"
                         "\r"
                         "---\r"
                         " * Origin: Home (2:5020/100)\r"
                         "SEEN-BY: 5020/100\r" +
                         "\0\0\0"s;
  EXPECT_EQ(testing::PrintToString(packetBytes("out.pkt")), testing::PrintToString(expected));
}

TEST_F(PacketRecordsTest, WholeNetmailPacket) {
  useNetmail();
  ASSERT_NE(post("Hello\r\n"), 0);
  std::string expected = hexBytes(
                             "6400 0500 D007 0000 0500 0900 0700 0300 0000 0200 9C13 EA00 00 00 0000000000000000"
                             "0200 0100 9C13 0001 00 06 0100 0200 0100 0300 0000 80000000") +
                         hexBytes("0200 6400 0500 9C13 EA00 8000 0000") +
                         "05 Jan 00  09:07:03\0SysOp\0Q-Lume\0Something\0"s +
                         "\x01INTL 1:234/5 2:5020/100\r"
                         "\001FMPT 3\r"
                         "\x01MSGID: 2:5020/100.3 00000001\r" +
                         expectedPidLines() +
                         "Hello\r"
                         "\r"
                         "---\r"
                         "\x01Via Q-Lume 0.06/Beta/" +
                         expectedViaTag() + " 2:5020/100.3, 05 Jan 00  09:07:04\r" + "\0\0\0"s;
  EXPECT_EQ(testing::PrintToString(packetBytes("out.pkt")), testing::PrintToString(expected));
}

struct SizeCase {
  const char* toName;
  const char* fromName;
  const char* subject;
  const char* input;
  size_t bodyBytes;  ///< the body lines with their CRs
};

// A packet with one message is 58 + 14 + 20 + the three lengths + 3 + the text + 1 + 2 bytes.
TEST_F(PacketRecordsTest, OneMessagePacketSize) {
  const SizeCase cases[] = {
      {"All", "John", "Hi", "Hello\r\n", 6},
      {"A", "B", "C", "", 0},
      {"Somebody Else", "Somebody", "A longer subject line", "x\r\n\r\nyz\r\n", 6},
  };
  // AREA:ECHO, MSGID, PID and its kludges; then the empty line, tearline, origin and SEEN-BY lines.
  const size_t opening = 10 + 28 + expectedPidLines().size();
  const size_t closing = 1 + 4 + 29 + 18;
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.toName);
    startOver();
    settings.toName = makeText(c.toName);
    settings.fromName = makeText(c.fromName);
    settings.subject = makeText(c.subject);
    int32_t result = post(c.input);
    size_t text = opening + c.bodyBytes + closing;
    size_t size = 58 + 14 + 20 + strlen(c.toName) + strlen(c.fromName) + strlen(c.subject) + 3 + text + 1 + 2;
    EXPECT_EQ(packetBytes("out.pkt").size(), size);
    EXPECT_EQ(result, static_cast<int32_t>(size - 2));
  }
}

}  // namespace
