#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "posix_files.h"

size_t searchBatchNames = 1024;

namespace {

// The running search. Its matches come in the order of the bytes of their
// names, a batch at a time: each batch is the smallest matches after the last
// name handed out, read from the folder anew, so memory stays the same at any
// number of files. A name removed before its batch is read is not found; one
// added after the last name handed out is.
struct Search {
  std::string folder;
  std::string pattern;
  std::string prefix;              ///< what goes before a name to stat it
  std::string last;                ///< the last name handed out; none before the first
  bool started = false;            ///< a name was handed out
  bool more = false;               ///< the folder held matches past the batch
  std::vector<std::string> batch;  ///< a max-heap while read, then sorted
  size_t next = 0;                 ///< the next name of the batch to hand out
};

Search search;

// Whether the entry is no folder (a link counts as what it leads to). Anything
// else matches, as on the other targets; one that cannot be read is then not
// posted. The entry's type says so without a call, unless it is a link or unknown.
bool notAFolder(const dirent* entry) {
  if (entry->d_type == DT_DIR) return false;
  if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return true;
  struct stat st {};
  return stat((search.prefix + entry->d_name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

// Reads the next batch: the smallest matches after the last name handed out.
bool readBatch() {
  search.batch.clear();
  search.next = 0;
  search.more = false;
  DIR* dir = opendir(search.folder.c_str());
  if (dir == nullptr) return false;
  const size_t limit = std::max<size_t>(searchBatchNames, 1);
  std::vector<std::string>& kept = search.batch;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    // Byte comparisons first: most entries of a large folder fall outside the batch.
    if (search.started && std::strcmp(name, search.last.c_str()) <= 0) continue;
    if (kept.size() == limit && std::strcmp(name, kept.front().c_str()) >= 0) {
      search.more = true;
      continue;
    }
    // As the shell matches: a name that starts with a dot is found only by a
    // mask that starts with one (".plan", ".*"), and the case of a letter counts.
    if (std::strlen(name) > 255) continue;
    if (fnmatch(search.pattern.c_str(), name, FNM_PERIOD) != 0) continue;
    if (!notAFolder(entry)) continue;
    if (kept.size() == limit) {
      // The largest kept name makes room; it comes in a later batch.
      std::pop_heap(kept.begin(), kept.end());
      kept.back().assign(name);
      search.more = true;
    } else {
      kept.emplace_back(name);
    }
    std::push_heap(kept.begin(), kept.end());
  }
  closedir(dir);
  std::sort_heap(kept.begin(), kept.end());
  return !kept.empty();
}

bool deliver(ShortText* name) {
  if (search.next >= search.batch.size() && !(search.more && readBatch())) {
    search.batch.clear();
    search.more = false;
    return false;
  }
  search.last.swap(search.batch[search.next++]);
  search.started = true;
  *name = makeText(search.last.c_str(), search.last.size());
  return true;
}

}  // namespace

bool findFirst(const ShortText& mask, ShortText* name) {
  search.batch.clear();
  search.next = 0;
  search.more = false;
  search.started = false;
  std::string path(mask.chars, static_cast<size_t>(mask.length));
  size_t slash = path.rfind('/');
  search.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  search.pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  search.prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (search.pattern.empty()) return false;
  return readBatch() && deliver(name);
}

bool findNext(ShortText* name) { return deliver(name); }
