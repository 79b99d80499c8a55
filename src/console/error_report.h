#pragma once
#include <cstdint>

#include "base/long_text.h"
#include "base/short_text.h"

// The Linux program names every failure on standard error as well, in the
// form scripts and cron mails expect: "qlume: <path>: <reason>". The other
// targets report on the console alone; there these write nothing.

/// "qlume: " + name + ": " + the system's words for code.
void reportFailure(const ShortText& name, int code);
/// "qlume: " + name + ": " + reason; without a name, "qlume: " + reason.
void reportFailure(const ShortText& name, const char* reason);
void reportFailure(const ShortText& name, const ShortText& reason);
/// The same of a path as long as Linux takes.
void reportFailure(const LongText& name, int code);
void reportFailure(const LongText& name, const char* reason);
/// reportFailure of a name longer than a text holds (a path on Linux).
void reportFailure(const char* name, uint32_t nameLength, const ShortText& reason);
/// The words reportFailure gives a result code: the system's, or for the
/// program's own codes (a short read or write, too little memory) its own.
ShortText failureText(int code);
