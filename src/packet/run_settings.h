#pragma once
#include <cstdint>
#include <type_traits>

#include "base/short_text.h"
#include "platform/target.h"
#include "text/charset_names.h"

/// Message size in kB: unsigned 16-bit on DOS, signed 32-bit elsewhere.
using MessageSizeKb = std::conditional_t<kTarget == Target::Dos, uint16_t, int32_t>;

/// Everything the command line sets, with its defaults; filled once, then only read.
struct RunSettings {
  PathText inputMask;
  PathText packetName;
  ShortText areaTag;
  PathText packetDir;
  ShortText fromName;
  ShortText fromMsgIdAddress;
  ShortText fromAddress;
  ShortText toName;
  ShortText toAddress;
  ShortText packetDestination;
  ShortText subject;
  ShortText origin;
  MessageSizeKb messageSizeKb = 0;
  int32_t packetSizeKb = 0;     ///< as the command line gives it
  int32_t packetSizeBytes = 0;  ///< the limit a packet is held to
  bool isNetmail = false;
  /// The parameters that name input files or masks, in order: parameter 1
  /// alone, or on Linux every word that is not a switch, its value or the
  /// packet name ("-" among them for standard input).
  uint8_t inputParams[255] = {};
  int inputCount = 0;
  const CharsetName* charset = nullptr;  ///< Linux, -C: the declared charset; none when not given
};
