#include <cstring>

#include "platform/linux_host/host_process.h"
#include "platform/platform.h"
#include "platform/shared/parameter_store.h"

/// The program file itself, as the system resolved it.
static char programFile[4096];

/// Parameter 0 is the program file, kept whole where it is longer than a text
/// holds; the word that started it where the system does not say.
static void storeProgramPath(const char* word) {
  const char* path = readProgramPath(programFile, sizeof programFile) != 0 ? programFile : word;
  if (path == nullptr) path = "";
  storedParams[0] = makeText(path);
  if (std::strlen(path) > 255) storedParamWhole[0] = path;
}

void startPlatform(int argc, char** argv) {
  // The shell has split and unquoted the words already: each one is a parameter as it stands.
  storedParamCount = 1;
  // A word longer than a text holds (a path may be) is kept whole beside it.
  for (int i = 1; i < argc && storedParamCount < kParamSlots; ++i) {
    if (std::strlen(argv[i]) > 255) storedParamWhole[storedParamCount] = argv[i];
    storedParams[storedParamCount++] = makeText(argv[i]);
  }
  storeProgramPath(argc > 0 ? argv[0] : nullptr);
  // A reader that went away is a failed write (EPIPE), reported like any other.
  ignoreBrokenPipe();
  ignoreFileSizeLimit();
  // A run asked to stop ends as a failed one does: the file it is writing
  // taken back, its packets named, its state file written.
  catchStopSignals();
}
