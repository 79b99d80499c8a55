#pragma once
// Inside the DOS stand-in: its INT 21h groups and the helpers they share.
#include <cstdint>

#include "platform/dos_standin/dos_services.h"
#include "platform/standin_host/host_paths.h"

/// Sets CF and the error in AX.
void failCall(Registers& r, uint16_t error);
/// Clears CF; with an error, sets it as failCall does. True when the call succeeded.
bool finishCall(Registers& r, HostError error);
/// The DOS error number for a host failure.
uint16_t dosErrorOf(HostError error);

/// File functions 3Ch to 42h; false when AH is none of them.
bool fileFunction(Registers& r);
/// Functions 1Ah, 4Eh and 4Fh; false when AH is none of them.
bool searchFunction(Registers& r);
/// Drive, directory, clock, version, memory, exit and title functions; false
/// when AH is none of them.
bool systemFunction(Registers& r);

/// What the machine the stand-in plays answers beyond the INT 21h rules.
struct DosMachine {
  uint16_t version;      ///< the version query's AX: major in AL, minor in AH
  bool showsTitleCalls;  ///< window title calls are shown on standard error
};
/// The shipped stand-in is plain DOS 7.10 (dos_machine.cpp); a test build links
/// a file of its own that answers as a DOS window of OS/2 does.
DosMachine dosMachine();
