#pragma once
#include <cstdint>

#include "base/short_text.h"
#include "platform/target.h"
#include "time/timestamp.h"

/// State of the generator behind MSGID serials and packet names.
extern uint32_t serialState;

/// The seed of a run's serials: tick plus 18 for every second by which the
/// run's first message date (lastTimestamp + 1 at the earliest) lies ahead of
/// the clock's now. An ordinary run gets tick itself; a run in the same second
/// as the one before, or after the clock was set back, gets at least 18 more
/// than that run did. Wraps modulo 2^32.
uint32_t serialSeed(int32_t tick, Timestamp lastTimestamp, Timestamp now);
/// Advances serialState (x * 134775813 + 1 mod 2^32) and returns it.
uint32_t nextSerial();
/// The packet name "XXXXXXXX.pkt" made of a serial.
ShortText packetNameOf(uint32_t serial);
/// Replaces name with a fresh packet name that differs from it exactly, and
/// returns the serial it was made of.
uint32_t newPacketName(PathText& name);
