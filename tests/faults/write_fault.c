/* A disk that fills up, for the hosted builds: preloaded with LD_PRELOAD, it
 * makes write() and pwrite() on regular files fail with ENOSPC from the k-th
 * such call on. Standard input, output and error, pipes and terminals are not
 * counted; standard output fails only where stdout= asks. Only this library
 * reads its setting, from QLUME_WRITE_FAULT, a list of comma-separated words:
 *
 *   from=K      the K-th counted write (from 1) fails, and every later one
 *   count=N     only N writes fail, from the K-th on; then the disk has room again
 *   short       the first failing write stores part of its bytes (half, at least
 *               one) and returns that count, as a write that fills the disk does
 *   suffix=S    count only files whose name ends with S (case ignored), e.g. .pkt;
 *               alternatives are separated by "|": .qlw|.qlp
 *   tally=PATH  keep the number of counted writes, as a decimal text, in PATH
 *   kill=K      the process kills itself with SIGKILL instead of the K-th write
 *   term=K      the process sends itself SIGTERM before the K-th write, which
 *               it then makes (a stop asked for in the middle of a posting)
 *   stop=K      the process stops itself with SIGSTOP before the K-th write, which
 *               it makes once continued (a run held still at a known moment)
 *   stdout=K    the K-th write to standard output (from 1) fails with ENOSPC,
 *               that one alone: a console that refuses one write
 *
 * Without from= nothing fails and the library only counts. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static long failFrom;       /* 0: never */
static long failCount = -1; /* -1: for ever */
static long killAt;         /* 0: never */
static long stopAt;         /* 0: never */
static long termAt;         /* 0: never */
static long stdoutFailAt;   /* 0: never */
static long stdoutWrites;
static int shortFirst;
static char suffix[64];
static char tallyPath[4096];
static long counted;
static int configured;

static void configure(void) {
  configured = 1;
  const char* setting = getenv("QLUME_WRITE_FAULT");
  if (setting == NULL) return;
  char words[8192];
  snprintf(words, sizeof words, "%s", setting);
  for (char* word = strtok(words, ","); word != NULL; word = strtok(NULL, ",")) {
    if (strncmp(word, "from=", 5) == 0)
      failFrom = atol(word + 5);
    else if (strncmp(word, "count=", 6) == 0)
      failCount = atol(word + 6);
    else if (strncmp(word, "kill=", 5) == 0)
      killAt = atol(word + 5);
    else if (strncmp(word, "stop=", 5) == 0)
      stopAt = atol(word + 5);
    else if (strncmp(word, "term=", 5) == 0)
      termAt = atol(word + 5);
    else if (strncmp(word, "stdout=", 7) == 0)
      stdoutFailAt = atol(word + 7);
    else if (strcmp(word, "short") == 0)
      shortFirst = 1;
    else if (strncmp(word, "suffix=", 7) == 0)
      snprintf(suffix, sizeof suffix, "%s", word + 7);
    else if (strncmp(word, "tally=", 6) == 0)
      snprintf(tallyPath, sizeof tallyPath, "%s", word + 6);
  }
}

/* True when fd is a regular file whose name ends with the suffix asked for. */
static int counts(int fd) {
  if (fd <= 2) return 0;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (suffix[0] == '\0') return 1;
  char link[64];
  char name[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, name, sizeof name - 1);
  if (length < 0) return 0;
  name[length] = '\0';
  for (const char* wanted = suffix; *wanted != '\0';) {
    size_t size = strcspn(wanted, "|");
    if ((size_t)length >= size && strncasecmp(name + length - size, wanted, size) == 0) return 1;
    wanted += size;
    if (*wanted == '|') ++wanted;
  }
  return 0;
}

static void keepTally(void) {
  if (tallyPath[0] == '\0') return;
  int fd = open(tallyPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char text[32];
  int length = snprintf(text, sizeof text, "%ld\n", counted);
  if (syscall(SYS_write, fd, text, (size_t)length) < 0) {
    /* nothing to do: the tally only informs */
  }
  close(fd);
}

/* How many of count bytes this write may store: count, fewer, or -1 to fail it. */
static ssize_t allowance(int fd, size_t count) {
  if (!configured) configure();
  if (fd == 1 && stdoutFailAt > 0 && ++stdoutWrites == stdoutFailAt) return -1;
  if (!counts(fd)) return (ssize_t)count;
  ++counted;
  keepTally();
  if (counted == killAt) kill(getpid(), SIGKILL);
  if (counted == stopAt) kill(getpid(), SIGSTOP);
  if (counted == termAt) kill(getpid(), SIGTERM);
  if (failFrom <= 0 || counted < failFrom) return (ssize_t)count;
  if (failCount >= 0 && counted >= failFrom + failCount) return (ssize_t)count;
  if (shortFirst && counted == failFrom && count >= 2) return (ssize_t)(count / 2);
  return -1;
}

ssize_t write(int fd, const void* bytes, size_t count) {
  ssize_t allowed = allowance(fd, count);
  if (allowed < 0) {
    errno = ENOSPC;
    return -1;
  }
  return syscall(SYS_write, fd, bytes, (size_t)allowed);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  ssize_t allowed = allowance(fd, count);
  if (allowed < 0) {
    errno = ENOSPC;
    return -1;
  }
  return syscall(SYS_pwrite64, fd, bytes, (size_t)allowed, offset);
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) { return pwrite(fd, bytes, count, offset); }
