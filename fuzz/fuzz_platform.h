#pragma once
// The platform the fuzz targets run the portable core on: parameters served
// from a list, the console kept in memory, files held in memory on a disk that
// can run full, and an exit that jumps back into the fuzz target.
#include <csetjmp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/short_text.h"

/// One opening of a record file: which, how large it was then, whether created.
struct FuzzOpen {
  std::string path;
  uint32_t sizeAtOpen = 0;
  bool created = false;
};

/// Everything the fuzz platform serves and records; reset before every input.
struct FuzzPlatform {
  std::vector<ShortText> params;             ///< [0] is the program's path
  std::string console;                       ///< what was written, up to a cap
  std::map<std::string, std::string> files;  ///< path as given -> bytes
  std::vector<FuzzOpen> recordFilesOpened;   ///< record files opened or created, in order
  int64_t diskRoom = -1;                     ///< bytes the files may still grow by; -1 no limit
  int fullDiskCode = 0;                      ///< result of a write the full disk cut short
  uint32_t readChunk = 0;                    ///< most bytes one read of a text delivers; 0 no limit
  int32_t freeMemory = 16 * 1024 * 1024;
  std::jmp_buf* exitJump = nullptr;  ///< where exitProcess goes; abort when null
  int exitCode = -1;                 ///< the code exitProcess was given
};

/// The one fuzz platform of the process.
extern FuzzPlatform fuzz;

/// Puts the platform back to its start: no files, no parameters but [0], no limits.
void resetFuzzPlatform();
/// How many files are open now.
int openFileCount();
/// std::string of a text's bytes.
std::string str(const ShortText& text);
/// A text of a string's bytes, cut to 255.
ShortText text(const std::string& bytes);
