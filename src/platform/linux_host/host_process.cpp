#include "platform/linux_host/host_process.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

size_t readProgramPath(char* buffer, size_t size) {
  if (size == 0) return 0;
  ssize_t n = readlink("/proc/self/exe", buffer, size);
  // A path that fills the buffer may have been cut short.
  if (n <= 0 || static_cast<size_t>(n) >= size) {
    buffer[0] = '\0';
    return 0;
  }
  buffer[n] = '\0';
  return static_cast<size_t>(n);
}

void ignoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

void ignoreFileSizeLimit() { signal(SIGXFSZ, SIG_IGN); }

static volatile sig_atomic_t stopSignal = 0;

// Async-signal-safe: it only notes the signal; the run looks at it where it
// can take back what it is writing.
static void noteStopSignal(int number) { stopSignal = number; }

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read that waits on a pipe returns, so the run can stop.
  // Every other call that may wait goes on by itself after EINTR.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

int caughtStopSignal() { return stopSignal; }

void sleepMilliseconds(uint64_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
