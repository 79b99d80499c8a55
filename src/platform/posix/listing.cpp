#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/shared/c_path.h"

namespace {

// The folder being listed; the names come straight from the directory stream.
DIR* listed = nullptr;

void endListing() {
  if (listed == nullptr) return;
  closedir(listed);
  listed = nullptr;
}

// A regular file, a link counted as what it leads to. The directory entry
// usually says; only where it does not is the file itself asked.
bool isRegularFile(const dirent* entry) {
  if (entry->d_type == DT_REG) return true;
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
  struct stat st {};
  return fstatat(dirfd(listed), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool listNext(ShortText* name) {
  if (listed == nullptr) return false;
  while (const dirent* entry = readdir(listed)) {
    // Names that start with a dot stay hidden, as a wildcard leaves them out.
    if (entry->d_name[0] == '.' || !isRegularFile(entry)) continue;
    size_t length = std::strlen(entry->d_name);
    if (length > 255) continue;
    *name = makeText(entry->d_name, length);
    return true;
  }
  endListing();
  return false;
}

bool listFirst(const PathText& folder, ShortText* name) {
  endListing();
  listed = opendir(folder.length == 0 ? "." : toCPath(folder).chars);
  return listNext(name);
}
