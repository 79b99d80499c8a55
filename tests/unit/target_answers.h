#pragma once
// What each target's program shows and writes where the targets differ,
// written out by hand so that the tests hold the target table to it.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/target.h"

/// One target's answers.
struct TargetAnswers {
  Target target;
  const char* pidMark;  ///< after the program name in the PID line
  const char* viaTag;   ///< after "0.06/Beta/" in the Via line
  const char* lineEnd;  ///< the console's line end
  bool lowerCaseNames;  ///< names shown lower-cased on the console
  char separator;       ///< what separates the folders of a path
  int heldCode;         ///< the result code of a file another opener holds
  const char* program;  ///< the program's name in the fake's parameter 0
  /// A file under the packet name is appended to when it is a packet; Linux
  /// leaves it as it is and writes a packet of a fresh name.
  bool appendsToPackets;
  unsigned pathRoom;  ///< the most bytes a path holds: a Linux path's, else 255
};

inline constexpr TargetAnswers kTargetAnswers[] = {
    {Target::Windows, "/W32", "W32", "\r\n", true, '\\', 32, "QLUME.EXE", true, 255},
    {Target::Os2, "/2", "OS2", "\r\n", true, '\\', 32, "QLUME.EXE", true, 255},
    {Target::Dos, "", "DOS", "\r\n", true, '\\', 32, "QLUME.EXE", true, 255},
    {Target::Linux, "/LNX", "LNX", "\n", false, '/', EWOULDBLOCK, "qlume", false, 4095},
};

/// This build's row.
inline const TargetAnswers& targetAnswers() {
  for (const TargetAnswers& t : kTargetAnswers) {
    if (t.target == kTarget) return t;
  }
  std::abort();
}

/// A console text written with CR LF line ends, as this target writes it.
inline std::string onConsole(const std::string& crLfText) {
  std::string out;
  for (size_t i = 0; i < crLfText.size(); ++i) {
    if (crLfText.compare(i, 2, "\r\n") == 0) {
      out += targetAnswers().lineEnd;
      ++i;
    } else {
      out += crLfText[i];
    }
  }
  return out;
}

/// A name as the console shows it: given is the name as the run had it, lower
/// as the targets that lower-case names show it.
inline std::string shownName(const std::string& given, const std::string& lower) {
  return targetAnswers().lowerCaseNames ? lower : given;
}

/// A folder below the fake folder dir (given with its trailing separator) whose
/// path leaves room for a name of nameRoom bytes and no more in a path.
inline std::string folderFilling(const std::string& dir, size_t nameRoom, char fill) {
  return dir + std::string(targetAnswers().pathRoom - dir.size() - nameRoom - 1, fill) + targetAnswers().separator;
}

/// A path written with backslashes in this target's form.
inline std::string native(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = targetAnswers().separator;
  }
  return path;
}
