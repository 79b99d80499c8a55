#pragma once
// Inside the DOS stand-in: its INT 21h groups and shared helpers.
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
