// The running program as the Windows layer sees it: the raw command line it
// splits (this file stands in for the layer's rawCommandLine, by linking), and
// the module's own file.
#include <windows.h>

#include "contract.h"
#include "platform/windows/raw_command_line.h"

namespace {
std::string testCommandLine = "prog";
}

const char* rawCommandLine() { return testCommandLine.c_str(); }

void startPlatformWith(const std::vector<std::string>& words) {
  // The words joined with one blank after a program word, as the stand-ins' hosts join them.
  testCommandLine = "prog";
  for (const std::string& word : words) testCommandLine += " " + word;
  startPlatform(0, nullptr);
}

std::string runningProgramPath() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, n);
}

bool opensRunningProgram(FileHandle file) {
  HANDLE running = CreateFileA(runningProgramPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (running == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  bool same = GetFileInformationByHandle(reinterpret_cast<HANDLE>(file.value), &a) &&
              GetFileInformationByHandle(running, &b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
              a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(running);
  return same;
}
