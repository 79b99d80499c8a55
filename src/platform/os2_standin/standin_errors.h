#pragma once
// Inside the OS/2 stand-in: OS/2 error numbers for the host's failures.
#include "platform/os2_standin/doscalls.h"
#include "platform/standin_host/host_paths.h"

/// The OS/2 error number for a host failure.
APIRET os2ErrorOf(HostError error);
