#pragma once
// What the contract tests share. A contract test holds what every layer of
// platform.h must do; its file is built into the test program of each layer
// (the stand-in layers and the POSIX layer here, the Windows layer under Wine;
// see CMakeLists.txt), and where the layers differ a table gives each layer's
// answer: the test takes the column of the layer it is built over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/standin_host/host_names.h"
#include "platform/target.h"
#include "text_support.h"

/// What each layer answers. Every row of a contract the POSIX layer (the Linux
/// program's) runs names its answer: a row that leaves it out gives it T{}.
template <typename T>
struct PerLayer {
  T os2;
  T dos;
  T windows = T{};
  T posix = T{};
};

/// The Windows layer's result codes, winerror.h's numbers (its names would clash
/// with the OS/2 stand-in's).
inline constexpr int kWinFileNotFound = 2;
inline constexpr int kWinPathNotFound = 3;
inline constexpr int kWinAccessDenied = 5;
inline constexpr int kWinInvalidHandle = 6;
inline constexpr int kWinGenFailure = 31;

/// The answer of the layer this program is built over.
template <typename T>
const T& thisLayer(const PerLayer<T>& answers) {
  switch (kTarget) {
    case Target::Os2:
      return answers.os2;
    case Target::Dos:
      return answers.dos;
    case Target::Windows:
      return answers.windows;
    default:
      return answers.posix;
  }
}

/// A path of a table, written with the backslashes of OS/2, DOS and Windows, in
/// the layer's form: POSIX separates with '/'.
inline PathText targetPath(const char* path) {
  std::string inTargetForm = path;
  std::replace(inTargetForm.begin(), inTargetForm.end(), '\\', kPathSeparator);
  return pathText(inTargetForm);
}

/// What openTextFile and readFile give of the file at path (at most 64 bytes);
/// "<open failed N>" when it does not open.
inline std::string contentOf(const PathText& path) {
  FileHandle file;
  int result = openTextFile(path, &file);
  if (result != 0) return "<open failed " + std::to_string(result) + ">";
  char buffer[64];
  uint32_t got = 0;
  readFile(file, buffer, sizeof buffer, &got);
  closeFile(file);
  return std::string(buffer, got);
}

/// Starts the platform as if the program had been started with these words
/// (joined with one blank after a program word); a file per host gives the way.
void startPlatformWith(const std::vector<std::string>& words);
/// The running program's file, as the host names it.
std::string runningProgramPath();
/// True when file is open on the running program's file.
bool opensRunningProgram(FileHandle file);

/// Expects path to name the host path hostPath in the target's form: POSIX writes
/// it as it is; OS/2 writes the host's spelling with "C:" in front, Windows the
/// host's own (which has its drive); DOS writes every part as an 8.3 name in upper case (which host name
/// an alias stands for, only a lookup tells).
inline void expectTargetForm(const std::string& path, const std::string& hostPath) {
  // Only the DOS column asks the stand-ins' name rules, which a Windows build has not.
  if constexpr (kTarget == Target::Linux) {
    EXPECT_EQ(path, hostPath);
  } else if constexpr (kTarget != Target::Dos) {
    std::string expected = thisLayer<std::string>({"C:", "", ""}) + hostPath;
    for (char& c : expected) c = c == '/' ? '\\' : c;
    EXPECT_EQ(path, expected);
  } else {
    ASSERT_EQ(path.substr(0, 3), "C:\\");
    size_t parts = 0;
    for (size_t start = 3; start < path.size(); ++parts) {
      size_t end = path.find('\\', start);
      if (end == std::string::npos) end = path.size();
      std::string part = path.substr(start, end - start);
      EXPECT_TRUE(isShortName(part) && part == upperName(part)) << part << " in " << path;
      start = end + 1;
    }
    EXPECT_EQ(parts, static_cast<size_t>(std::count(hostPath.begin(), hostPath.end(), '/'))) << path;
  }
}
