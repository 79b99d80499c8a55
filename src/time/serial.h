#pragma once
#include <cstdint>

#include "text/short_text.h"

/// State of the generator behind MSGID serials and packet names.
extern uint32_t serialState;

/// Advances serialState (x * 134775813 + 1 mod 2^32) and returns it.
uint32_t nextSerial();
/// Replaces name with a fresh "XXXXXXXX.pkt" that differs from it exactly.
void newPacketName(ShortText& name);
