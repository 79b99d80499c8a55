#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

// A path holds what the system takes, its NUL aside.
static_assert(kPathRoom == PATH_MAX - 1);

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

PathText expandPath(const PathText& path) {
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
  if (full.size() > kPathRoom) return path;
  return makePath(full.c_str(), full.size());
}

int stateFolder(PathText* folder) {
  folder->length = 0;
  std::string base = stateHome();
  if (base.empty()) return ENOENT;
  std::string ours = base + "/qlume/";
  // Room behind it for the state file's name, ten bytes.
  constexpr size_t room = kPathRoom - 10;
  if (ours.size() <= room) *folder = makePath(ours.c_str(), ours.size());
  // The folders above ours as the user's umask makes them; ours private.
  for (size_t at = 1; at <= base.size(); ++at) {
    if (at == base.size() || base[at] == '/') {
      int code = makeFolder(base.substr(0, at), 0777);
      if (code != 0) return code;
    }
  }
  int code = makeFolder(base + "/qlume", 0700);
  if (code != 0) return code;
  return ours.size() > room ? ENAMETOOLONG : 0;
}

int checkPrivateFolder(const PathText& folder) {
  // As ssh checks its folder: another user who may write here could put a
  // link in place of the state file, or take it away.
  struct stat st {};
  if (stat(std::string(folder.chars, folder.length).c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return EACCES;
  return 0;
}
