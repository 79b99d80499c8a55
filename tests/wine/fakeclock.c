/* A frozen wall clock for Wine, loaded with LD_PRELOAD into the Wine loader
 * (built -m32 for the 32-bit loader, -m64 for wine64). Wine's GetLocalTime
 * reads the host's real-time clock; this library answers those reads with the
 * seconds since 1970 given in QLUME_TEST_CLOCK, so a run sees one fixed time.
 * Every other clock (monotonic, process time) keeps running, since Wine's waits
 * and timeouts depend on them. Without the variable the real clock answers.
 *
 * A 32-bit glibc has two entry points per clock call, one with 32-bit and one
 * with 64-bit seconds (Wine uses the latter); both are answered here, with the
 * structures spelled out so that no system header's redirection interferes.
 * The plain entry points take the C library's own layout, whose fields are
 * longs on both widths; a 64-bit glibc has no others. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

struct TimespecLong {
  long sec;
  long nsec;
};
struct Timespec64 {
  int64_t sec;
  int32_t nsec;
  int32_t padding;
};
struct TimevalLong {
  long sec;
  long usec;
};
struct Timeval64 {
  int64_t sec;
  int64_t usec;
};

enum { kClockRealtime = 0, kClockRealtimeCoarse = 5 };

/* The frozen time, or -1 when the variable is missing. */
static int64_t frozenSeconds(void) {
  static int64_t value = -2;
  if (value == -2) {
    const char* text = getenv("QLUME_TEST_CLOCK");
    value = text ? atoll(text) : -1;
  }
  return value;
}

/* True when a read of clock id is to be answered with the frozen time. */
static int frozen(int id) { return frozenSeconds() >= 0 && (id == kClockRealtime || id == kClockRealtimeCoarse); }

/* The next definition of name after this library. */
static void* realFunction(const char* name) { return dlsym(RTLD_NEXT, name); }

int __clock_gettime64(int id, struct Timespec64* ts) {
  static int (*real)(int, struct Timespec64*);
  if (frozen(id)) {
    ts->sec = frozenSeconds();
    ts->nsec = 0;
    return 0;
  }
  if (!real) real = (int (*)(int, struct Timespec64*))realFunction("__clock_gettime64");
  return real(id, ts);
}

int clock_gettime(int id, struct TimespecLong* ts) {
  static int (*real)(int, struct TimespecLong*);
  if (frozen(id)) {
    ts->sec = (long)frozenSeconds();
    ts->nsec = 0;
    return 0;
  }
  if (!real) real = (int (*)(int, struct TimespecLong*))realFunction("clock_gettime");
  return real(id, ts);
}

int __gettimeofday64(struct Timeval64* tv, void* tz) {
  static int (*real)(struct Timeval64*, void*);
  if (frozen(kClockRealtime)) {
    if (tv) {
      tv->sec = frozenSeconds();
      tv->usec = 0;
    }
    return 0;
  }
  if (!real) real = (int (*)(struct Timeval64*, void*))realFunction("__gettimeofday64");
  return real(tv, tz);
}

int gettimeofday(struct TimevalLong* tv, void* tz) {
  static int (*real)(struct TimevalLong*, void*);
  if (frozen(kClockRealtime)) {
    if (tv) {
      tv->sec = (long)frozenSeconds();
      tv->usec = 0;
    }
    return 0;
  }
  if (!real) real = (int (*)(struct TimevalLong*, void*))realFunction("gettimeofday");
  return real(tv, tz);
}

int64_t __time64(int64_t* out) {
  static int64_t (*real)(int64_t*);
  if (!frozen(kClockRealtime)) {
    if (!real) real = (int64_t(*)(int64_t*))realFunction("__time64");
    return real(out);
  }
  if (out) *out = frozenSeconds();
  return frozenSeconds();
}

long time(long* out) {
  static long (*real)(long*);
  if (!frozen(kClockRealtime)) {
    if (!real) real = (long (*)(long*))realFunction("time");
    return real(out);
  }
  if (out) *out = (long)frozenSeconds();
  return (long)frozenSeconds();
}
