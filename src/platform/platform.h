#pragma once
// The one interface between qlume and the operating system. Every target folder
// (windows/, os2/, dos/, posix/) defines exactly these names; nothing here names an OS type.
//
// Result codes: 0 is success; otherwise the system's error code, 100 for a read
// that delivered fewer bytes than one record, 101 for a write that stored fewer.
#include <cstdint>

#include "base/short_text.h"
#include "platform/target.h"

/// Result code of a read that delivered fewer bytes than one record.
inline constexpr int kShortRead = 100;
/// Result code of a write that stored fewer bytes than it was given.
inline constexpr int kShortWrite = 101;
/// Result code of an allocation that found too little memory, as the systems number it.
inline constexpr int kNotEnoughMemory = 8;

// ---- start -----------------------------------------------------------------

/// Called first by main. The host's arguments matter only to the stand-in layers,
/// which build the target's raw command text from them; Windows reads its own.
void startPlatform(int argc, char** argv);

// ---- console -------------------------------------------------------------

/// Writes the bytes unchanged to standard output, at once; returns a result code.
int consoleWriteBytes(const char* bytes, uint32_t count);
/// True when standard output is a terminal, where a line can be overwritten
/// (Linux only; the other targets answer true, as their console always allows it).
bool consoleIsTerminal();
/// True when the console shows UTF-8 (the locale's character set, Linux only);
/// false where it shows the OEM code page's bytes.
bool consoleShowsUtf8();
/// Writes the bytes unchanged to standard error, at once; a result code. Linux
/// only, where every failure is named there too; the other targets write nothing.
int errorWriteBytes(const char* bytes, uint32_t count);
/// The system's own words for a result code (Linux: strerror), empty where the
/// target has none.
ShortText systemErrorText(int code);

// ---- command line ----------------------------------------------------------

/// The most parameters after parameter 0 that are looked at (as many as an 8-bit
/// index counts); the rest are ignored.
inline constexpr int kMaxParamCount = 255;
/// Number of parameters after parameter 0, by the target's splitting rule.
int paramCount();
/// Parameter n; parameter 0 is the running program's path. Empty past the last.
ShortText paramStr(int n);
/// Parameter n whole, NUL-terminated, where it is longer than paramStr holds
/// (Linux only, whose words may be as long as a path); nullptr where paramStr
/// gave all of it.
const char* paramWhole(int n);

// ---- files -----------------------------------------------------------------
// Paths are PathTexts (platform/target.h): as long as the system takes them on
// Linux, 255 bytes on the other targets.

/// An open file; the value means something to the platform only.
struct FileHandle {
  intptr_t value = -1;
};

/// Open mode for existing record files: 2 is reading and writing.
inline constexpr int kStateFileMode = 2;
/// Sets the mode in which openExistingFile opens files for the rest of the run.
void setFileOpenMode(int mode);
/// Opens an existing file with the mode set by setFileOpenMode.
int openExistingFile(const PathText& path, FileHandle* file);
/// Creates a file for reading and writing; an existing one is emptied.
int createFile(const PathText& path, FileHandle* file);
/// Opens a text for reading, with the target's sharing rules for input texts.
int openTextFile(const PathText& path, FileHandle* file);
/// Opens standard input for reading as a text, read as it comes (Linux only:
/// the other targets answer with a code that it cannot be opened).
int openStandardInput(FileHandle* file);
/// Reads up to count bytes; *got is the number read (0 at the end). A regular
/// file gives fewer than count only where it ends; a pipe whenever its writer
/// is slower. On Linux a read that waits (standard input) gives up when the
/// run is asked to stop.
int readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* got);
/// Writes count bytes at the current position; *written is the number stored.
/// A full disk shows as *written < count, with or without a non-zero result.
int writeFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* written);
/// Writes count bytes at an absolute byte position, as writeFile does; the
/// position afterwards is the target's (one positioned call where the system
/// has it, else a move and a write).
int writeFileAt(FileHandle file, uint32_t position, const void* bytes, uint32_t count, uint32_t* written);
/// Moves to an absolute byte position.
int seekFile(FileHandle file, uint32_t position);
/// The file's size in bytes; the position is then the file's end.
int fileSize(FileHandle file, uint32_t* size);
/// Cuts the file (or extends it) to size bytes; the position is then size.
int truncateFile(FileHandle file, uint32_t size);
int closeFile(FileHandle file);
int deleteFile(const PathText& path);

/// What a failed opening, creation or renaming ran into, read from the target's result code.
enum class FileFault { Other, Missing, Exists, Held, NotAFile };
/// Classifies a result code of createNewFile, openHeldFile or renameFile.
FileFault fileFault(int code);

/// Creates a file for reading and writing and holds it (no other opener gets it while it is open);
/// fails, leaving the existing file untouched, when the name exists.
int createNewFile(const PathText& path, FileHandle* file);
/// Opens an existing file for reading and writing and holds it: fails (FileFault::Held) while another
/// process holds it, and keeps every other opener out until it is closed.
int openHeldFile(const PathText& path, FileHandle* file);
/// Gives a file a new name; fails when `to` exists (never replaces a file) or `from` is gone.
int renameFile(const PathText& from, const PathText& to);
/// Closes a file the caller holds (createNewFile, openHeldFile), open as
/// `from`, and gives it the name `to` as renameFile does; the renaming's result
/// code. Where the system renames an open file (Linux), it is renamed while
/// still held, which spares holding it once more; elsewhere it is closed first.
int renameHeldFile(FileHandle file, const PathText& from, const PathText& to);
/// Renames like renameFile a file that no other process may have open: fails
/// (FileFault::Held) while another opener has it. On Linux, where a tosser
/// that listed the folder and will delete the name it listed cannot be seen,
/// it renames nothing: a file under the name is always held (FileFault::Held),
/// and a missing one is FileFault::Missing.
int claimFile(const PathText& from, const PathText& to);

// ---- directory search ------------------------------------------------------

/// Starts a search over mask (wildcards in the last component) with the target's
/// attribute set (a name found is at most 255 bytes on every target, as
/// NAME_MAX is on Linux); hidden files and directories never match (on Linux a name
/// that starts with a dot is found by a mask that starts with one, as a
/// shell's wildcard finds it). True with *name set
/// (no directory) when a match was found.
bool findFirst(const PathText& mask, ShortText* name);
/// The next match of the search findFirst started; false when none is left.
bool findNext(ShortText* name);
/// Starts a listing of every file of folder (given with its trailing separator;
/// empty for the current folder): the names the target's search finds with its
/// attribute set (no directories, no hidden files), in the folder's own order,
/// one at a time, so the caller decides which names count. True with *name set
/// when the folder holds a file. A listing runs beside a search; a new listing
/// ends the running one. Files renamed while it runs may be missed or repeated.
bool listFirst(const PathText& folder, ShortText* name);
/// The next file of the listing listFirst started; false when none is left.
bool listNext(ShortText* name);

// ---- paths -----------------------------------------------------------------

/// The full path of a relative path or mask, in the target's form.
PathText expandPath(const PathText& path);
/// The folder that keeps the state file, with its trailing separator: on
/// Windows, OS/2 and DOS the running program's folder (from parameter 0); on
/// Linux the user's state folder ($XDG_STATE_HOME/qlume/, else
/// ~/.local/state/qlume/), made private when missing. A result code; *folder
/// names the folder also when the code is not 0.
int stateFolder(PathText* folder);
/// 0 when the folder belongs to the user and no one else may write to it, else
/// the code that says why not. Linux only: on the other targets every folder
/// is the user's and the answer is 0.
int checkPrivateFolder(const PathText& folder);

// ---- clock and idle --------------------------------------------------------

/// Local date as the system clock shows it.
void readLocalDate(int32_t* year, int32_t* month, int32_t* day);
/// Local time of day as the system clock shows it.
void readLocalTime(int32_t* hour, int32_t* minute, int32_t* second);
/// A signed 32-bit clock in ticks of about 1/18 second: DOS counts the timer ticks
/// since midnight, the other targets 18 ticks to each second since 1995.
int32_t tickCount();
/// Ticks in one day of the DOS tick count, which starts again from 0 at midnight
/// (1193180 / 65536 ticks a second).
inline constexpr int32_t kDosTicksPerDay = 0x1800B0;
/// Gives up the current time slice count times; true when a host took the last call.
bool releaseTimeSlice(int count);
/// Waits about the given number of milliseconds (the state file's poll); no busy loop.
void pauseMilliseconds(int32_t milliseconds);
/// The system clock in whole seconds since 1970-01-01 00:00:00 UTC. Linux
/// only: the other targets know local time alone and answer 0.
int64_t utcClockSeconds();
/// A local date and time, and by how many minutes it lies ahead of UTC
/// (daylight saving time counted, negative west of UTC).
struct LocalTime {
  int32_t year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int32_t utcOffsetMinutes = 0;
};
/// The local date and time of a second since 1970-01-01 00:00:00 UTC. Linux
/// only: the other targets know no time zone and answer LocalTime{}.
LocalTime localTimeOf(int64_t utcSecond);

// ---- memory and process ----------------------------------------------------

/// Free memory in bytes as the target counts it, at most 2147483647.
int32_t freeMemory();
/// The signal that asked the run to stop (Linux: SIGINT, SIGTERM, SIGHUP), 0
/// while none did; the other targets answer 0.
int stopSignal();

/// A value that tells the runs of two users apart, who each have a state file
/// of their own: on Linux a mix of the user id. 0 on the other targets, whose
/// runs share the program's state file and are told apart by the clock alone.
uint32_t runMark();
/// Ends the process with the exit code.
[[noreturn]] void exitProcess(int code);

// ---- DOS window of OS/2 (meaningful on the DOS target only) -----------------

/// True when the program runs in a DOS window of OS/2 (DOS version 20.00 or 20.30).
bool inOs2DosSession();
/// Sets the window title to the program's name and version, with a "b" for beta.
void setWindowTitle();
/// Gives the window its usual title back.
void restoreWindowTitle();
