#pragma once
// What the contract tests share. A contract test holds what every layer of
// platform.h must do; its file is built into the test program of each stand-in
// layer (see CMakeLists.txt), and where the layers differ a table gives each
// layer's answer: the test takes the column of the layer it is built over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/standin_host/host_names.h"
#include "platform/target.h"
#include "text_support.h"

static_assert(kTarget != Target::Windows, "the contract tests run over the OS/2 and DOS stand-ins and POSIX");

/// What each layer answers. The POSIX layer (the Linux program's) runs the
/// contracts whose tables name its answer; its files, search and paths have
/// tests of their own (posix_layer_test.cpp).
template <typename T>
struct PerLayer {
  T os2;
  T dos;
  T posix = T{};
};

/// The answer of the layer this program is built over.
template <typename T>
const T& thisLayer(const PerLayer<T>& answers) {
  return kTarget == Target::Os2 ? answers.os2 : kTarget == Target::Dos ? answers.dos : answers.posix;
}

/// What openTextFile and readFile give of the file at path (at most 64 bytes);
/// "<open failed N>" when it does not open.
inline std::string contentOf(const ShortText& path) {
  FileHandle file;
  int result = openTextFile(path, &file);
  if (result != 0) return "<open failed " + std::to_string(result) + ">";
  char buffer[64];
  uint32_t got = 0;
  readFile(file, buffer, sizeof buffer, &got);
  closeFile(file);
  return std::string(buffer, got);
}

/// Expects path to name the host path hostPath in the target's form: POSIX writes
/// it as it is; OS/2 writes the host's spelling with "C:" in front; DOS writes every part as an 8.3 name
/// in upper case (which host name an alias stands for, only a lookup tells).
inline void expectTargetForm(const std::string& path, const std::string& hostPath) {
  if (kTarget == Target::Linux) {
    EXPECT_EQ(path, hostPath);
    return;
  }
  if (kTarget == Target::Os2) {
    std::string expected = "C:" + hostPath;
    for (char& c : expected) c = c == '/' ? '\\' : c;
    EXPECT_EQ(path, expected);
    return;
  }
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
