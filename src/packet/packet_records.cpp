#include "packet/packet_records.h"

#include <cstring>
#include <initializer_list>

#include "time/timestamp.h"

void fillHeaderDate(PacketHeader& h) {
  DateTimeParts now = localDateTime();
  h.year = static_cast<uint16_t>(now.year);
  h.month = static_cast<uint16_t>(now.month - 1);
  h.day = static_cast<uint16_t>(now.day);
  h.hour = static_cast<uint16_t>(now.hour);
  h.minute = static_cast<uint16_t>(now.minute);
  h.second = static_cast<uint16_t>(now.second);
  h.baud = 0;
  h.packetType = kPacketType;
}

void fillHeaderOrigin(PacketHeader& h, const FidoAddress& from) {
  h.origNode = static_cast<uint16_t>(from.node);
  h.origNet = static_cast<uint16_t>(from.net);
  h.auxNet = static_cast<uint16_t>(from.net);
  h.qmOrigZone = static_cast<uint16_t>(from.zone);
  h.origZone = static_cast<uint16_t>(from.zone);
  h.origPoint = static_cast<uint16_t>(from.point);
}

void fillHeaderDestination(PacketHeader& h, const FidoAddress& destination) {
  h.destNode = static_cast<uint16_t>(destination.node);
  h.destNet = static_cast<uint16_t>(destination.net);
  h.qmDestZone = static_cast<uint16_t>(destination.zone);
  h.destZone = static_cast<uint16_t>(destination.zone);
  h.destPoint = static_cast<uint16_t>(destination.point);
}

void fillHeaderProduct(PacketHeader& h, bool isNetmail) {
  static constexpr uint8_t kEchomailData[4] = {'X', 'P', 'K', 'T'};
  static constexpr uint8_t kNetmailData[4] = {0x80, 0, 0, 0};
  std::memcpy(h.productData, isNetmail ? kNetmailData : kEchomailData, 4);
  std::memset(h.password, 0, sizeof h.password);
  // Version "0.06": the digit before the point, then the two after it.
  h.productCodeLow = 0;
  h.revisionMajor = 0;
  h.productCodeHigh = 0;
  h.revisionMinor = 6;
  h.capabilityWord = 0x0001;
  h.capabilityValidation = static_cast<uint16_t>((h.capabilityWord & 0xFF) << 8 | h.capabilityWord >> 8);
}

PackedMessageHeader messageHeaderFor(const PacketHeader& h, bool isNetmail) {
  uint16_t attribute = isNetmail ? kKillSentAttribute : 0;
  return PackedMessageHeader{h.packetType, h.origNode, h.destNode, h.origNet, h.destNet, attribute, 0};
}

namespace {

struct ByteWriter {
  uint8_t* out;
  void word(uint16_t v) {
    *out++ = static_cast<uint8_t>(v);
    *out++ = static_cast<uint8_t>(v >> 8);
  }
  void byte(uint8_t v) { *out++ = v; }
  void bytes(const uint8_t* v, int n) {
    std::memcpy(out, v, n);
    out += n;
  }
};

}  // namespace

void encodePacketHeader(const PacketHeader& h, uint8_t out[kPacketHeaderSize]) {
  ByteWriter w{out};
  for (uint16_t v : {h.origNode, h.destNode, h.year, h.month, h.day, h.hour, h.minute, h.second, h.baud, h.packetType,
                     h.origNet, h.destNet}) {
    w.word(v);
  }
  w.byte(h.productCodeLow);
  w.byte(h.revisionMajor);
  w.bytes(h.password, 8);
  for (uint16_t v : {h.qmOrigZone, h.qmDestZone, h.auxNet, h.capabilityValidation}) w.word(v);
  w.byte(h.productCodeHigh);
  w.byte(h.revisionMinor);
  for (uint16_t v : {h.capabilityWord, h.origZone, h.destZone, h.origPoint, h.destPoint}) w.word(v);
  w.bytes(h.productData, 4);
}

void encodeMessageHeader(const PackedMessageHeader& m, uint8_t out[kMessageHeaderSize]) {
  ByteWriter w{out};
  for (uint16_t v : {m.messageType, m.origNode, m.destNode, m.origNet, m.destNet, m.attribute, m.cost}) w.word(v);
}
