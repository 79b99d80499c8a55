#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/platform.h"

static int writeAll(int fd, const char* bytes, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return kShortWrite;
    done += static_cast<uint32_t>(n);
  }
  return 0;
}

int consoleWriteBytes(const char* bytes, uint32_t count) { return writeAll(STDOUT_FILENO, bytes, count); }

int errorWriteBytes(const char* bytes, uint32_t count) { return writeAll(STDERR_FILENO, bytes, count); }

ShortText systemErrorText(int code) {
  // The "C" locale's words: a log reads the same on every machine.
  return makeText(strerror(code));
}

bool consoleIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool consoleShowsUtf8() {
  // The user's locale is asked once and put back to "C" at once: every other
  // byte of the program (names, masks, texts) stays free of it.
  setlocale(LC_CTYPE, "");
  const char* charset = nl_langinfo(CODESET);
  bool utf8 = charset != nullptr && (std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "utf8") == 0);
  setlocale(LC_CTYPE, "C");
  return utf8;
}
