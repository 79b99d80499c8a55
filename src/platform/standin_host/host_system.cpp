#include "platform/standin_host/host_system.h"

#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/linux_host/host_memory.h"
#include "platform/linux_host/host_process.h"
#include "platform/linux_host/local_time.h"
#include "platform/platform.h"

namespace {

constexpr uint64_t kTimerHz = 1193180;
constexpr uint64_t kTimerDivisor = 65536;
// The heap a run needs: the text's read buffer and the message buffer with a
// batch of 256 KiB at 60 kB messages, and room for what grows per packet.
constexpr size_t kRunHeap = 640 * 1024;

}  // namespace

void hostPrepareHeap() {
  // No block of a run is near 4 MiB, so none gets a mapping of its own that
  // would be made and dropped again for every input file; the heap is never
  // given back, and grows by what is asked, not by a pad beyond it.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_TOP_PAD, 0);
  // The memory a run works in is taken at the start, as a target program gets
  // its memory when it is loaded: the buffers of each input file and the lists
  // that grow with the packets of a long text then lie in pages the process
  // holds from the start, so its size does not depend on the text.
  static void* volatile reserve = nullptr;
  reserve = std::malloc(kRunHeap);
  if (reserve == nullptr) return;
  // One call makes the pages present, without a fault for each page.
  auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  auto from = (reinterpret_cast<uintptr_t>(reserve) + page - 1) & ~(page - 1);
  auto to = (reinterpret_cast<uintptr_t>(reserve) + kRunHeap) & ~(page - 1);
  if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0) {
    std::memset(reserve, 0, kRunHeap);
  }
  std::free(reserve);
  reserve = nullptr;
}

HostLocalTime hostLocalTime() {
  timespec now{};
  const tm& local = localTimeNow(&now);
  HostLocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.weekday = local.tm_wday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.hundredths = static_cast<int>(now.tv_nsec / 10000000);
  return t;
}

FatStamp hostFatStamp(int64_t seconds) {
  const tm& local = localTimeAt(static_cast<time_t>(seconds));
  int year = local.tm_year + 1900 - 1980;
  FatStamp s;
  s.date = static_cast<uint16_t>((year < 0 ? 0 : year) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  s.time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return s;
}

uint32_t hostTicksSinceMidnight() {
  timespec now{};
  const tm& local = localTimeNow(&now);
  uint64_t seconds = static_cast<uint64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec;
  return timerTicksAt(seconds * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000);
}

uint32_t timerTicksAt(uint64_t microseconds) {
  uint64_t ticks = microseconds * kTimerHz / (kTimerDivisor * 1000000);
  // The last moments of the day (and a leap second) must not reach the count at
  // which the BIOS starts a new day.
  constexpr uint64_t kDayTicks = kDosTicksPerDay;
  return static_cast<uint32_t>(ticks >= kDayTicks ? kDayTicks - 1 : ticks);
}

uint64_t hostAvailableMemory() {
  // Asked once or twice per input file; a figure of the last few milliseconds
  // is as good, and the coarse clock costs no system call.
  constexpr int64_t kFreshNanoseconds = 10'000'000;
  static uint64_t known = 0;
  static int64_t knownAt = -kFreshNanoseconds;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  int64_t at = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  if (at - knownAt < kFreshNanoseconds) return known;
  known = freeHostMemory();
  knownAt = at;
  return known;
}

std::string hostProgramPath() {
  char buffer[4096];
  return std::string(buffer, readProgramPath(buffer, sizeof buffer));
}

std::string hostCommandText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

void hostIgnoreBrokenPipe() {
  ignoreBrokenPipe();
  // A write past ulimit -f fails as a full disk does, and is taken back.
  ignoreFileSizeLimit();
}

void hostYield() { sched_yield(); }

void hostSleepMilliseconds(uint64_t milliseconds) { sleepMilliseconds(milliseconds); }

void hostExit(int code) { std::exit(code); }
