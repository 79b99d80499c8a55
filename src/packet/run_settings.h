#pragma once
#include <cstdint>
#include <type_traits>

#include "base/short_text.h"
#include "platform/target.h"

/// Message size in kB: unsigned 16-bit on DOS, signed 32-bit elsewhere.
using MessageSizeKb = std::conditional_t<kTarget == Target::Dos, uint16_t, int32_t>;

/// Everything the command line sets, with its defaults; filled once, then only read.
struct RunSettings {
  ShortText inputMask;
  ShortText packetName;
  ShortText areaTag;
  ShortText packetDir;
  ShortText fromName;
  ShortText fromMsgIdAddress;
  ShortText fromAddress;
  ShortText toName;
  ShortText toAddress;
  ShortText packetDestination;
  ShortText subject;
  ShortText origin;
  MessageSizeKb messageSizeKb = 0;
  int32_t packetSizeLimit = 0;  ///< in kB while parsing, in bytes afterwards
  bool isNetmail = false;
};
