// The host's seams for a layer over this host: the running program (the host's
// words handed to startPlatform, and the host file /proc/self/exe names), and
// who is kept from writing a read-only file.
#include <sys/stat.h>
#include <unistd.h>

#include "contract.h"
#include "temp_dir.h"

void startPlatformWith(const std::vector<std::string>& words) {
  HostArgs args(words);
  startPlatform(args.argc(), args.argv());
}

std::string runningProgramPath() {
  char host[4096];
  ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
  return n > 0 ? std::string(host, static_cast<size_t>(n)) : std::string();
}

bool opensRunningProgram(FileHandle file) {
  struct stat opened {};
  struct stat running {};
  // A stand-in's handle is the host's descriptor.
  if (fstat(static_cast<int>(file.value), &opened) != 0 || stat("/proc/self/exe", &running) != 0) return false;
  return opened.st_ino == running.st_ino && opened.st_dev == running.st_dev;
}

bool readOnlyKeepsWritersOut() {
  // The stand-ins check the mode themselves, so even root is kept out; the POSIX
  // layer leaves it to the system, which lets root write.
  return kTarget != Target::Linux || geteuid() != 0;
}
