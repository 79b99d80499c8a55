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
 * longs on both widths; a 64-bit glibc has no others.
 *
 * QLUME_TEST_SLEEP_RATE=N makes every plain wait N times shorter: Wine's Sleep
 * waits in a select() on no files, whose timeout is divided by N here. A test
 * of a program that waits a long time for another run lets it wait so. */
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

/* The divisor of plain waits: 1 unless QLUME_TEST_SLEEP_RATE names a larger one. */
static long sleepRate(void) {
  static long value = 0;
  if (value == 0) {
    const char* text = getenv("QLUME_TEST_SLEEP_RATE");
    value = text ? atol(text) : 1;
    if (value < 1) value = 1;
  }
  return value;
}

/* A timeout of sec and usec divided by the sleep rate. */
static void shortened(int64_t* sec, int64_t* usec) {
  int64_t total = (*sec * 1000000 + *usec) / sleepRate();
  *sec = total / 1000000;
  *usec = total % 1000000;
}

int __select64(int n, void* r, void* w, void* e, struct Timeval64* tv) {
  static int (*real)(int, void*, void*, void*, struct Timeval64*);
  if (!real) real = (int (*)(int, void*, void*, void*, struct Timeval64*))realFunction("__select64");
  if (n == 0 && !r && !w && !e && tv) {
    struct Timeval64 wait = *tv;
    shortened(&wait.sec, &wait.usec);
    return real(n, r, w, e, &wait);
  }
  return real(n, r, w, e, tv);
}

/* Declared as the C library declares it; built without 64-bit time on 32-bit
 * hosts, its timeval holds two longs. */
int select(int n, fd_set* r, fd_set* w, fd_set* e, struct timeval* given) {
  static int (*real)(int, fd_set*, fd_set*, fd_set*, struct timeval*);
  if (!real) real = (int (*)(int, fd_set*, fd_set*, fd_set*, struct timeval*))realFunction("select");
  struct TimevalLong* tv = (struct TimevalLong*)given;
  if (n == 0 && !r && !w && !e && tv) {
    int64_t sec = tv->sec, usec = tv->usec;
    shortened(&sec, &usec);
    struct TimevalLong wait = {(long)sec, (long)usec};
    return real(n, r, w, e, (struct timeval*)&wait);
  }
  return real(n, r, w, e, given);
}
