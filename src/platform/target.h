#pragma once
#include <cstdint>
#include <type_traits>

#include "base/short_text.h"

/// The targets one source tree builds for: Windows, OS/2, DOS and Linux.
enum class Target { Windows = 1, Os2 = 2, Dos = 3, Linux = 4 };

/// The target this build is for; the build sets QLUME_TARGET to 1, 2, 3 or 4.
inline constexpr Target kTarget = static_cast<Target>(QLUME_TARGET);

/// The target's identification texts, in one table.
struct TargetTexts {
  const char* platformTag;  ///< after "/Beta/" in the banner and the Via line
  const char* pidMark;      ///< after the program name in the PID line
};

inline constexpr TargetTexts kTargetTexts = kTarget == Target::Windows ? TargetTexts{"W32", "/W32"}
                                            : kTarget == Target::Os2   ? TargetTexts{"OS2", "/2"}
                                            : kTarget == Target::Dos   ? TargetTexts{"DOS", ""}
                                                                       : TargetTexts{"LNX", "/LNX"};

/// What separates the folders of a path: '/' on Linux, '\\' elsewhere.
inline constexpr char kPathSeparator = kTarget == Target::Linux ? '/' : '\\';

/// The program's name and version, as its identification texts show them.
inline constexpr const char* kProgramName = "Q-Lume";
inline constexpr const char* kVersion = "0.06";

/// "Q-Lume 0.06/Beta/" and the target's tag: the banner and the Via line.
inline ShortText releaseText() {
  return makeText(kProgramName) + " " + kVersion + "/Beta/" + kTargetTexts.platformTag;
}

/// Integer width of date and time fields: unsigned 16-bit on DOS, signed 32-bit elsewhere.
using DateField = std::conditional_t<kTarget == Target::Dos, uint16_t, int32_t>;
