#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/long_text.h"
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

/// A path as the target takes one: as long as Linux allows (PATH_MAX less its
/// NUL), 255 bytes on Windows, OS/2 and DOS, whose programs keep a longer
/// path's first 255 bytes.
using PathText = std::conditional_t<kTarget == Target::Linux, LongText, ShortText>;
/// The most bytes a path holds.
inline constexpr uint32_t kPathRoom = kTextRoom<PathText>;
/// The path of n bytes, cut to what a path holds.
inline PathText makePath(const char* bytes, size_t n) { return textOf<PathText>(bytes, n); }
/// The path of a NUL-terminated string, cut to what a path holds.
inline PathText makePath(const char* s) { return textOf<PathText>(s, std::strlen(s)); }

/// What separates the folders of a path: '/' on Linux, '\\' elsewhere.
inline constexpr char kPathSeparator = kTarget == Target::Linux ? '/' : '\\';

/// What a target does its own way, each by name: portable code asks for the
/// behaviour it means, never for the target. The Windows, OS/2 and DOS
/// programs share one row; the Linux program follows its system's habits.
struct TargetBehaviours {
  const char* lineEnd;      ///< the console's line end
  bool utf8Marks;           ///< marks written as UTF-8 where the console shows UTF-8
  bool openLineHeldInPipe;  ///< the Writing line goes out once, whole, where no terminal shows it
  bool charsetKludge;       ///< CHRS for UTF-8 text, and -C to declare a charset
  bool zoneKludge;          ///< TZUTC with each message's offset from UTC
  bool utf8Cuts;            ///< names, subject and long lines cut between UTF-8 characters
  bool slashSwitches;       ///< "/" starts a switch (else it starts a path)
  bool driveColon;          ///< a ":" ends a drive in a path
  bool lowerCaseNames;      ///< names shown lower-cased on the console
  bool escapedNames;        ///< control bytes of a name shown escaped on the console
  bool infoOptions;         ///< --help, -h, -? and --version answer and end the run
  bool loudFailures;        ///< every failure named on standard error; exit 2 for a file not posted
  bool severalInputs;       ///< every word not a switch is an input, "-" is standard input
  bool valueInNextWord;     ///< a switch letter alone takes the next word as its value
  bool userStateFolder;     ///< the state file in the user's state folder, not beside the program
  bool utcStamps;           ///< stamps count UTC seconds, each message dated in the zone of its instant
  bool longPathsRefused;    ///< a path longer than a path text holds is refused by name, never cut
  /// A text named by a path is a regular file, so a read that gives less than
  /// asked is the last; where it may be a device (CON) reading goes on to the end.
  bool shortReadEndsText;
  /// Dates the state file stores ahead of the last one handed out, so that a
  /// burst of small files writes it once per this many dates rather than once
  /// per file; a run that ends as it should stores the last one itself.
  int32_t datesStoredAhead;
};

/// The row the Windows, OS/2 and DOS programs share.
inline constexpr TargetBehaviours kOemBehaviours{.lineEnd = "\r\n",
                                                 .utf8Marks = false,
                                                 .openLineHeldInPipe = false,
                                                 .charsetKludge = false,
                                                 .zoneKludge = false,
                                                 .utf8Cuts = false,
                                                 .slashSwitches = true,
                                                 .driveColon = true,
                                                 .lowerCaseNames = true,
                                                 .escapedNames = false,
                                                 .infoOptions = false,
                                                 .loudFailures = false,
                                                 .severalInputs = false,
                                                 .valueInNextWord = false,
                                                 .userStateFolder = false,
                                                 .utcStamps = false,
                                                 .longPathsRefused = false,
                                                 .shortReadEndsText = false,
                                                 .datesStoredAhead = 0};

/// The Linux program's row.
inline constexpr TargetBehaviours kLinuxBehaviours{.lineEnd = "\n",
                                                   .utf8Marks = true,
                                                   .openLineHeldInPipe = true,
                                                   .charsetKludge = true,
                                                   .zoneKludge = true,
                                                   .utf8Cuts = true,
                                                   .slashSwitches = false,
                                                   .driveColon = false,
                                                   .lowerCaseNames = false,
                                                   .escapedNames = true,
                                                   .infoOptions = true,
                                                   .loudFailures = true,
                                                   .severalInputs = true,
                                                   .valueInNextWord = true,
                                                   .userStateFolder = true,
                                                   .utcStamps = true,
                                                   .longPathsRefused = true,
                                                   .shortReadEndsText = true,
                                                   .datesStoredAhead = 60};

/// This build's behaviours.
inline constexpr TargetBehaviours kBehaviours = kTarget == Target::Linux ? kLinuxBehaviours : kOemBehaviours;

/// The program's name and version, as its identification texts show them.
inline constexpr const char* kProgramName = "Q-Lume";
inline constexpr const char* kVersion = "0.06";

/// "Q-Lume 0.06/Beta/" and the target's tag: the banner and the Via line.
inline ShortText releaseText() { return makeText(kProgramName) + " " + kVersion + "/Beta/" + kTargetTexts.platformTag; }

/// Integer width of date and time fields: unsigned 16-bit on DOS, signed 32-bit elsewhere.
using DateField = std::conditional_t<kTarget == Target::Dos, uint16_t, int32_t>;
