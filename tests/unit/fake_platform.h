#pragma once
// A fake platform for the portable subsystems' unit tests: console captured,
// parameters, clock, ticks and memory set by the test; files are host files
// ("\" in a path becomes "/"); a held file holds an exclusive flock.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

extern std::string fakeConsole;
extern std::vector<std::string> fakeParams;  ///< [0] is the program's path
extern std::vector<std::string> fakeFoundNames;
extern int32_t fakeDate[3];  ///< year, month, day
extern int32_t fakeTime[3];  ///< hour, minute, second
extern int32_t fakeTick;
/// Tick readings handed out one by one, in order, before fakeTick.
extern std::deque<int32_t> fakeTickQueue;
extern int32_t fakeFreeMemory;
extern int fakeTimeSliceReleases;
/// pauseMilliseconds calls, and the milliseconds they asked for (no real wait).
extern int fakePauses;
extern int32_t fakePausedMilliseconds;
/// Called at every pause with the number of pauses so far; empty after a reset.
extern std::function<void(int)> fakePauseHook;

/// Puts every fake back to its start value.
void resetFakePlatform();
/// The bytes of a host file ("" when it does not exist).
std::string readHostFile(const std::string& path);
void writeHostFile(const std::string& path, const std::string& bytes);
/// A fresh empty directory for one test, with a trailing "/".
std::string makeTempDir();
