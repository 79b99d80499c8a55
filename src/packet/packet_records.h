#pragma once
#include <cstdint>

#include "text/address.h"

/// The packet type a header carries: type 2, the one qlume writes and appends to.
inline constexpr uint16_t kPacketType = 2;
inline constexpr uint32_t kPacketHeaderSize = 58;
inline constexpr uint32_t kMessageHeaderSize = 14;
/// The attribute word of a netmail message: Kill/Sent. Echomail carries 0.
inline constexpr uint16_t kKillSentAttribute = 0x0080;

/// The 58-byte header of a type 2+ packet, field by field.
struct PacketHeader {
  uint16_t origNode, destNode;
  uint16_t year, month, day, hour, minute, second;  ///< month counts from 0
  uint16_t baud, packetType;
  uint16_t origNet, destNet;
  uint8_t productCodeLow, revisionMajor;
  uint8_t password[8];
  uint16_t qmOrigZone, qmDestZone;
  uint16_t auxNet;
  uint16_t capabilityValidation;
  uint8_t productCodeHigh, revisionMinor;
  uint16_t capabilityWord;
  uint16_t origZone, destZone;
  uint16_t origPoint, destPoint;
  uint8_t productData[4];
};

/// The 14 bytes in front of every message.
struct PackedMessageHeader {
  uint16_t messageType, origNode, destNode, origNet, destNet, attribute, cost;
};

/// Header date and time from the local clock, packet type 2, baud 0.
void fillHeaderDate(PacketHeader& header);
/// Origin fields from the sender's address (origNet also in auxNet, zone in both places).
void fillHeaderOrigin(PacketHeader& header, const FidoAddress& from);
/// Destination fields from the packet destination.
void fillHeaderDestination(PacketHeader& header, const FidoAddress& destination);
/// Product data for the mode, empty password, version bytes and capability words.
void fillHeaderProduct(PacketHeader& header, bool isNetmail);
/// The message header every message of the packet carries.
PackedMessageHeader messageHeaderFor(const PacketHeader& header, bool isNetmail);

/// The little-endian bytes of a packet header.
void encodePacketHeader(const PacketHeader& header, uint8_t out[kPacketHeaderSize]);
/// The little-endian bytes of a packed message header.
void encodeMessageHeader(const PackedMessageHeader& header, uint8_t out[kMessageHeaderSize]);
