#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// The matches of the running search, sorted, and the next one to deliver.
std::vector<std::string> matches;
size_t nextMatch = 0;

bool deliver(ShortText* name) {
  if (nextMatch >= matches.size()) {
    matches.clear();
    return false;
  }
  const std::string& found = matches[nextMatch++];
  *name = makeText(found.c_str(), found.size());
  return true;
}

}  // namespace

bool findFirst(const ShortText& mask, ShortText* name) {
  matches.clear();
  nextMatch = 0;
  std::string path(mask.chars, static_cast<size_t>(mask.length));
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  if (pattern.empty()) return false;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  while (const dirent* entry = readdir(dir)) {
    // As the shell matches: a name that starts with a dot is found only by a
    // mask that starts with one (".plan", ".*"), and the case of a letter counts.
    if (std::strlen(entry->d_name) > 255) continue;
    if (fnmatch(pattern.c_str(), entry->d_name, FNM_PERIOD) != 0) continue;
    // Folders never match (a link counts as what it leads to). Anything else
    // does, as on the other targets; one that cannot be read is then not posted.
    // The entry's type says so without a call, unless it is a link or unknown.
    if (entry->d_type == DT_DIR) continue;
    struct stat st {};
    if ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) && stat((prefix + entry->d_name).c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode)) {
      continue;
    }
    matches.emplace_back(entry->d_name);
  }
  closedir(dir);
  // In the order of the bytes of their names, the same on every machine.
  std::sort(matches.begin(), matches.end());
  return deliver(name);
}

bool findNext(ShortText* name) { return deliver(name); }
