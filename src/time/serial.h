#pragma once
#include <cstdint>

#include "text/short_text.h"

/// State of the generator behind MSGID serials and packet names.
extern uint32_t serialState;

/// Advances serialState (x * 134775813 + 1 mod 2^32) and returns it.
uint32_t nextSerial();
/// The packet name "XXXXXXXX.pkt" made of a serial.
ShortText packetNameOf(uint32_t serial);
/// Replaces name with a fresh packet name that differs from it exactly, and
/// returns the serial it was made of.
uint32_t newPacketName(ShortText& name);
