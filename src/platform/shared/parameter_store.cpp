#include "platform/shared/parameter_store.h"

#include "platform/platform.h"

ShortText storedParams[kParamSlots];
int storedParamCount = 1;
const char* storedParamWhole[kParamSlots] = {};

int paramCount() { return storedParamCount - 1; }

ShortText paramStr(int n) {
  if (n < 0 || n >= storedParamCount) return ShortText{};
  return storedParams[n];
}

const char* paramWhole(int n) {
  if (n < 0 || n >= storedParamCount) return nullptr;
  return storedParamWhole[n];
}
