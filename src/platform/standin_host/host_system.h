#pragma once
// The Linux host's clock, memory, process and command line, for the OS/2 and
// DOS stand-ins.
#include <cstdint>
#include <string>

/// The host's local date and time.
struct HostLocalTime {
  int year = 0, month = 0, day = 0, weekday = 0;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

/// Reads the host's local clock.
HostLocalTime hostLocalTime();
/// A file's time stamp as FAT directories keep it, in the local time: the date
/// as years since 1980 (none before) << 9 | month << 5 | day, the time as
/// hours << 11 | minutes << 5 | seconds / 2.
struct FatStamp {
  uint16_t date = 0;
  uint16_t time = 0;
};
/// The FAT stamp of a host time in seconds since 1970.
FatStamp hostFatStamp(int64_t seconds);
/// Makes the host's heap behave as a target program's heap: what it has grown
/// to stays, so the blocks each input file allocates and releases come back
/// from the same memory, without asking the host again.
void hostPrepareHeap();
/// PC timer ticks (1193180/65536 per second) since local midnight, below one
/// day's count of 1573040.
uint32_t hostTicksSinceMidnight();
/// The timer ticks of that many microseconds after midnight, held below 1573040.
uint32_t timerTicksAt(uint64_t microseconds);
/// Bytes of memory the host has available, physical and swap, as of the last
/// ten milliseconds.
uint64_t hostAvailableMemory();
/// The running program's host path.
std::string hostProgramPath();
/// The host arguments 1 to argc - 1 joined by one blank.
std::string hostCommandText(int argc, char** argv);
/// Makes a write to a pipe that nobody reads fail with EPIPE, as OS/2 and DOS
/// report a failed write, instead of ending the process by SIGPIPE.
void hostIgnoreBrokenPipe();
/// Gives the processor to other processes.
void hostYield();
/// Sleeps about that many milliseconds.
void hostSleepMilliseconds(uint64_t milliseconds);
/// Ends the process with the exit code.
[[noreturn]] void hostExit(int code);
