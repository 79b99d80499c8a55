#include <cstring>

#include "platform/linux_host/host_process.h"
#include "platform/platform.h"
#include "platform/shared/parameter_store.h"

/// Parameter 0 is the program file itself, as the system resolved it; the word
/// that started it where the system does not say.
static ShortText programPath(const char* word) {
  char path[4096];
  size_t n = readProgramPath(path, sizeof path);
  if (n == 0) return makeText(word != nullptr ? word : "");
  return makeText(path, n);
}

void startPlatform(int argc, char** argv) {
  // The shell has split and unquoted the words already: each one is a parameter as it stands.
  storedParamCount = 1;
  // A word longer than a text holds (a path may be) is kept whole beside it.
  for (int i = 1; i < argc && storedParamCount < kParamSlots; ++i) {
    if (std::strlen(argv[i]) > 255) storedParamWhole[storedParamCount] = argv[i];
    storedParams[storedParamCount++] = makeText(argv[i]);
  }
  storedParams[0] = programPath(argc > 0 ? argv[0] : nullptr);
  // A reader that went away is a failed write (EPIPE), reported like any other.
  ignoreBrokenPipe();
  ignoreFileSizeLimit();
  // A run asked to stop ends as a failed one does: the file it is writing
  // taken back, its packets named, its state file written.
  catchStopSignals();
}
