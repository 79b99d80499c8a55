#include "text/address.h"

#include "text/char_set.h"
#include "text/numbers.h"
#include "text/scan.h"

int16_t wildcardValue(const ShortText& token) {
  int32_t v = 1;
  for (int pos = 1; pos <= token.length; ++pos) {
    uint8_t c = byteAt(token, pos);
    if (c == '?' && v < 10000) {
      v *= 10;
    } else if (c == '*') {
      v = 10001;
    } else {
      v = 1;
      break;
    }
  }
  if (v > 1) --v;
  if (v == 10000) v = 32767;
  return static_cast<int16_t>(-v);
}

static int16_t componentValue(const ShortText& token) {
  int16_t v = wildcardValue(token);
  if (v != -1) return v;
  return static_cast<int16_t>(static_cast<uint16_t>(textToInt(token)));
}

uint8_t parseAddress(const ShortText& text, FidoAddress* address) {
  ShortText t = text;
  bool hasDot = false;
  for (int pos = 1; pos <= t.length; ++pos) hasDot = hasDot || byteAt(t, pos) == '.';
  if (!hasDot) appendText(t, ".0");
  int pos = 1;
  address->zone = componentValue(scanToken(t, pos, kZoneDelimiters));
  address->net = componentValue(scanToken(t, pos, kNetDelimiters));
  address->node = componentValue(scanToken(t, pos, kNodeDelimiters));
  address->point = componentValue(scanToken(t, pos, kPointDelimiters));
  uint8_t flags = 0;
  if (address->zone < 0) flags |= 0x80;
  if (address->net < 0) flags |= 0x40;
  if (address->node < 0) flags |= 0x20;
  if (address->point < 0) flags |= 0x10;
  return flags;
}

ShortText componentText(int16_t value) {
  if (value >= 0) return padNumber(value, 1);
  if (value >= -9) return makeText("?");
  if (value >= -99) return makeText("??");
  if (value >= -999) return makeText("???");
  if (value >= -9999) return makeText("????");
  return makeText("*");
}

ShortText formatAddress(const FidoAddress& a) {
  bool restZero = a.net == 0 && a.node == 0 && a.point == 0;
  if (restZero && a.zone == 0) return makeText("Failure");
  if (restZero && a.zone == -1) return makeText("External");
  if (restZero && a.zone == -2) return makeText("Human");
  ShortText t = componentText(a.zone) + ":" + componentText(a.net) + "/" + componentText(a.node);
  if (a.point != 0) t = t + "." + componentText(a.point);
  return t;
}
