#pragma once
// The parameters as the target's splitting rule delivered them at start-up;
// paramCount and paramStr of platform.h read them.
#include "base/short_text.h"

/// Parameter 0 and up to 255 parameters after it; more are ignored.
inline constexpr int kMaxParams = 256;

/// Slot n holds parameter n; the target's startPlatform fills them.
extern ShortText storedParams[kMaxParams];
/// How many slots hold a parameter, parameter 0 included.
extern int storedParamCount;
