#pragma once
// The Linux host's memory, for the POSIX layer and the stand-ins' host.
#include <cstdint>

/// Bytes the host could still hand out: free memory and free swap; 0 when it
/// does not say.
uint64_t freeHostMemory();
