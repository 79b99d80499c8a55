#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

// Appends the components of path to full (which holds "/" and components,
// without a trailing slash), resolving "." and "..", skipping empty ones.
void appendComponents(std::string& full, const char* path) {
  const char* p = path;
  while (*p != '\0') {
    const char* end = std::strchr(p, '/');
    size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    std::string part(p, n);
    if (part == "..") {
      size_t slash = full.rfind('/');
      full.erase(slash == 0 ? 1 : slash);
    } else if (!part.empty() && part != ".") {
      if (full.back() != '/') full += '/';
      full += part;
    }
    p += n;
    if (*p == '/') ++p;
  }
}

// Makes the folder unless it is there; a result code.
int makeFolder(const std::string& path, mode_t mode) {
  if (mkdir(path.c_str(), mode) == 0) return 0;
  int code = errno;
  struct stat st {};
  if (code == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return code == EEXIST ? ENOTDIR : code;
}

// The base of the user's state folders: $XDG_STATE_HOME when it is an
// absolute path, else ~/.local/state; empty when neither is known.
std::string stateHome() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return std::string();
  std::string base = home;
  if (base.back() != '/') base += '/';
  return base + ".local/state";
}

}  // namespace

ShortText expandPath(const ShortText& path) {
  std::string given(path.chars, static_cast<size_t>(path.length));
  std::string full = "/";
  if (given.empty() || given[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    appendComponents(full, cwd);
  }
  appendComponents(full, given.c_str());
  // "dir/" names no file; the slash stays so that it still names none.
  if (!given.empty() && given.back() == '/' && full.back() != '/') full += '/';
  if (full.size() > 255) return path;
  return makeText(full.c_str(), full.size());
}

int userStateFolder(ShortText* folder) {
  std::string base = stateHome();
  if (base.empty()) {
    *folder = makeText("~/.local/state");
    return ENOENT;
  }
  // The folders above ours as the user's umask makes them; ours private.
  std::string sofar;
  for (size_t at = 1; at <= base.size(); ++at) {
    if (at == base.size() || base[at] == '/') {
      sofar = base.substr(0, at);
      int code = makeFolder(sofar, 0777);
      if (code != 0) return *folder = makeText(sofar.c_str(), sofar.size()), code;
    }
  }
  std::string ours = sofar + "/qlume";
  int code = makeFolder(ours, 0700);
  if (code != 0) return *folder = makeText(ours.c_str(), ours.size()), code;
  ours += '/';
  if (ours.size() > 245)
    return *folder = makeText(ours.c_str(), ours.size()), ENAMETOOLONG;  // room for the state file's name
  *folder = makeText(ours.c_str(), ours.size());
  return 0;
}
