#pragma once
// The platform the unit tests, the fuzz targets and the benchmarks run the
// portable code on, held in memory: parameters from a list, the console
// captured, files as byte strings on a disk that can run full (a held file
// keeps every other opener out, as another run's would), a search that matches
// every mask by one rule, and a clock, ticks and free memory set by hand. Its
// separator, case rule, result codes, state folder and clock are those of the
// target it stands in for (Linux: the user's state folder, a UTC clock shown
// in the zone set by hand): the fake is built once per target.
// exitProcess jumps back to the caller when asked to, else it shows the
// console on standard error (as death tests read it) and ends the process.
#include <csetjmp>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text_support.h"

/// One opening of a record file: which, how large it was then, whether created.
struct FakeOpen {
  std::string path;
  uint32_t sizeAtOpen = 0;
  bool created = false;
};

/// Everything the fake platform serves and records.
struct FakePlatform {
  std::vector<std::string> params;           ///< [0] is the program's path
  std::string console;                       ///< what was written, up to consoleCap bytes
  size_t consoleCap = SIZE_MAX;              ///< how much of the console is kept
  std::string errors;                        ///< what was written to standard error
  std::map<std::string, std::string> files;  ///< path as given -> bytes
  /// The folders that exist; a file can be created only in one of them. Empty: every folder exists.
  std::set<std::string> folders;
  std::vector<FakeOpen> recordFilesOpened;  ///< record files opened or created, in order
  int64_t diskRoom = -1;                    ///< bytes the files may still grow by; -1 no limit
  int64_t fileSizeLimit = -1;               ///< bytes no file grows past; -1 no limit
  int fullDiskCode = 0;                     ///< result of a write the full disk cut short (the target's)
  int32_t date[3] = {2000, 1, 5};           ///< year, month, day
  int32_t time[3] = {9, 7, 3};              ///< hour, minute, second
  int32_t utcOffsetMinutes = 0;             ///< how far local time lies ahead of UTC (Linux)
  int32_t tick = 0;
  std::deque<int32_t> tickQueue;  ///< tick readings handed out one by one, in order, before tick
  int32_t freeMemory = 16 * 1024 * 1024;
  int timeSliceReleases = 0;
  int pauses = 0;                      ///< pauseMilliseconds calls (no real wait)
  int32_t pausedMilliseconds = 0;      ///< the milliseconds they asked for
  std::function<void(int)> pauseHook;  ///< called at every pause with the pauses so far
  std::jmp_buf* exitJump = nullptr;    ///< where exitProcess goes; null: the process ends
  int exitCode = -1;                   ///< the code exitProcess was given
};

/// Where the fake keeps the state file on Linux: the user's state folder.
inline constexpr const char* kFakeLinuxStateFolder = "/home/user/.local/state/qlume/";

/// The one fake platform of the process.
extern FakePlatform fake;

/// Puts the platform back to its start: no files, no parameters but [0], no limits.
void resetFakePlatform();
/// How many files are open now.
int openFileCount();
/// A fresh empty folder, in the target's form with a trailing separator.
std::string makeFakeDir();
/// The bytes of a file ("" when there is none).
std::string fakeFileBytes(const std::string& path);
/// Puts a file with these bytes under path, replacing one that is there.
void putFakeFile(const std::string& path, const std::string& bytes);
bool fakeFileExists(const std::string& path);
