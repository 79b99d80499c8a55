// What a Windows program's host limits for the tests. Windows has no
// per-process file size limit: the driver that starts the program under Wine
// may set one on the Wine process (RLIMIT_FSIZE, which Wine's writes meet) and
// name it in QLUME_FILE_SIZE_LIMIT. A read-only file keeps writers out, except
// under Wine run by root, whose opening the host's permissions never refuse.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "temp_dir.h"

int runWithFileSizeLimit(uint64_t sizeLimit, const std::function<int()>& body) {
  const char* given = std::getenv("QLUME_FILE_SIZE_LIMIT");
  if (given == nullptr || std::to_string(sizeLimit) != given) return kNoFileSizeLimit;
  return body();
}

bool readOnlyKeepsWritersOut() {
  const char* probe = "qlume-read-only.probe";
  HANDLE made = CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_READONLY, nullptr);
  if (made == INVALID_HANDLE_VALUE) return true;
  CloseHandle(made);
  HANDLE writer = CreateFileA(probe, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool keptOut = writer == INVALID_HANDLE_VALUE;
  if (!keptOut) CloseHandle(writer);
  SetFileAttributesA(probe, FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(probe);
  return keptOut;
}
