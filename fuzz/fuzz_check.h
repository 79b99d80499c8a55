#pragma once
// The fuzz targets' one check: a failed condition is a finding, reported with
// its place and text, and ends the run as a crash the fuzzer keeps.
#include <cstdio>
#include <cstdlib>

#define FUZZ_REQUIRE(condition)                                                          \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

#include "fake_platform.h"

/// Puts the fake platform back to its start before an input. Only the start of
/// the console is kept: the checks look at its first lines.
inline void startFuzzInput() {
  resetFakePlatform();
  fake.consoleCap = 4096;
}
