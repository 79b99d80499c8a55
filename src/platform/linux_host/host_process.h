#pragma once
// The Linux host's process: its program file, its signals, its sleep; for the
// POSIX layer and the stand-ins' host.
#include <cstddef>
#include <cstdint>

/// Writes the running program's file path (the host resolved it) into buffer,
/// NUL-terminated; its length, 0 when the host does not say or it does not fit.
size_t readProgramPath(char* buffer, size_t size);
/// Makes a write to a pipe that nobody reads fail with EPIPE, reported like any
/// other failed write, instead of ending the process by SIGPIPE.
void ignoreBrokenPipe();
/// Sleeps that many milliseconds; a signal does not cut the sleep short.
void sleepMilliseconds(uint64_t milliseconds);
