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
/// Makes a write past the file size limit (ulimit -f) fail with EFBIG, so the
/// run takes back what it wrote, instead of ending the process by SIGXFSZ.
void ignoreFileSizeLimit();
/// From now on SIGINT, SIGTERM and SIGHUP are noted rather than ending the
/// process at once; caughtStopSignal tells which came.
void catchStopSignals();
/// The stop signal that came since catchStopSignals, 0 when none did.
int caughtStopSignal();
/// Sleeps that many milliseconds; a signal does not cut the sleep short.
void sleepMilliseconds(uint64_t milliseconds);
