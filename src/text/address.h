#pragma once
#include <cstdint>

#include "base/short_text.h"

/// A FidoNet address; negative components are wildcards or missing values.
struct FidoAddress {
  int16_t zone = 0;
  int16_t net = 0;
  int16_t node = 0;
  int16_t point = 0;
};

/// Parses zone:net/node[.point] into *address; returns the flags byte
/// (0x80 zone, 0x40 net, 0x20 node, 0x10 point negative), 0 for a complete address.
uint8_t parseAddress(const ShortText& text, FidoAddress* address);
/// The canonical text of an address, with the special names for 0:0/0, -1:0/0, -2:0/0.
ShortText formatAddress(const FidoAddress& address);
/// -9, -99, -999, -9999 or -32767 for a wildcard token, -1 for anything else.
int16_t wildcardValue(const ShortText& token);
/// Decimal text of a component, or the wildcard text of a negative one.
ShortText componentText(int16_t value);
