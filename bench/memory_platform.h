#pragma once
// A platform held in memory for the micro-benchmarks: files are byte strings,
// the console is dropped, the clock stands still. What is measured is then the
// portable code alone, without system calls.
#include <string>

/// Puts a file with these bytes under path (replacing one that is there).
void putMemoryFile(const std::string& path, const std::string& bytes);
/// Forgets every file.
void clearMemoryFiles();
