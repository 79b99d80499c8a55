#pragma once
// The parameters as the target's splitting rule delivered them at start-up;
// paramCount and paramStr of platform.h read them.
#include "platform/platform.h"

/// Parameter 0 and up to kMaxParamCount parameters after it; more are ignored.
inline constexpr int kParamSlots = kMaxParamCount + 1;

/// Slot n holds parameter n; the target's startPlatform fills them.
extern ShortText storedParams[kParamSlots];
/// How many slots hold a parameter, parameter 0 included.
extern int storedParamCount;
/// Slot n holds parameter n whole where the slot's text could not (Linux).
extern const char* storedParamWhole[kParamSlots];
