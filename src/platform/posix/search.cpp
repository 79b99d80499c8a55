#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "posix_files.h"

size_t searchBatchNames = 4096;

namespace {

// The bytes a batch keeps its names in: the search's memory, whatever the
// number of files. Each name is kept as its length, its bytes and a NUL.
constexpr uint32_t kBatchBytes = 32 * 1024;
constexpr size_t kMostNames = 4096;
static_assert(kBatchBytes <= 65536, "a name's place in the batch fits 16 bits");

// The running search. Its matches come in the order of the bytes of their
// names, a batch at a time: each batch is the smallest matches after the last
// name handed out, read from the folder anew, so memory stays the same at any
// number of files. A name removed before its batch is read is not found; one
// added after the last name handed out is.
struct Search {
  std::string folder;
  std::string pattern;
  std::string prefix;         ///< what goes before a name to stat it
  bool plainPattern = false;  ///< only '*', '?' and bytes that stand for themselves
  char last[256] = {};        ///< the last name handed out; none before the first
  bool started = false;       ///< a name was handed out
  bool more = false;          ///< the folder held matches past the batch
  char cutoff[256] = {};      ///< with cut: every name kept sorts before it
  bool cut = false;           ///< names from cutoff on wait for a later batch
  char names[kBatchBytes];    ///< the batch's names, in the order they were read
  uint32_t used = 0;          ///< bytes of names in use
  uint16_t at[kMostNames];    ///< where each name starts; sorted once the batch is read
  size_t count = 0;           ///< names in the batch
  size_t next = 0;            ///< the next name of the batch to hand out
};

Search search;

const char* nameAt(uint16_t at) { return search.names + at + 1; }

bool sortsBefore(uint16_t a, uint16_t b) { return std::strcmp(nameAt(a), nameAt(b)) < 0; }

// Whether the entry is no folder (a link counts as what it leads to). Anything
// else matches, as on the other targets; one that cannot be read is then not
// posted. The entry's type says so without a call, unless it is a link or unknown.
bool notAFolder(const dirent* entry) {
  if (entry->d_type == DT_DIR) return false;
  if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return true;
  struct stat st {};
  return stat((search.prefix + entry->d_name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

// Names from name on wait for a later batch.
void cutAt(const char* name) {
  std::strcpy(search.cutoff, name);
  search.cut = true;
  search.more = true;
}

// Keeps the smaller half of the batch's names (two at least): the smallest one
// left out becomes the cutoff, and the names kept move together at the start.
void keepSmallerHalf() {
  size_t keep = search.count / 2;
  std::nth_element(search.at, search.at + keep, search.at + search.count, sortsBefore);
  cutAt(nameAt(search.at[keep]));
  uint32_t to = 0;
  search.count = 0;
  for (uint32_t from = 0; from < search.used;) {
    uint32_t size = static_cast<uint8_t>(search.names[from]) + 2u;
    if (std::strcmp(search.names + from + 1, search.cutoff) < 0) {
      std::memmove(search.names + to, search.names + from, size);
      search.at[search.count++] = static_cast<uint16_t>(to);
      to += size;
    }
    from += size;
  }
  search.used = to;
}

// Takes a match into the batch, which makes room by keeping its smaller half
// when it is full; a match from the cutoff on waits for a later batch.
void keepName(const char* name, size_t length, size_t limit) {
  while (search.count == limit || search.used + length + 2 > kBatchBytes) {
    if (search.count == 1) {
      // A batch of one name keeps the smaller of the two.
      if (std::strcmp(name, nameAt(search.at[0])) > 0) return cutAt(name);
      cutAt(nameAt(search.at[0]));
      search.count = 0;
      search.used = 0;
      break;
    }
    keepSmallerHalf();
    if (std::strcmp(name, search.cutoff) >= 0) return;
  }
  char* to = search.names + search.used;
  to[0] = static_cast<char>(length);
  std::memcpy(to + 1, name, length + 1);
  search.at[search.count++] = static_cast<uint16_t>(search.used);
  search.used += static_cast<uint32_t>(length + 2);
}

// Reads the next batch: the smallest matches after the last name handed out.
bool readBatch() {
  search.count = 0;
  search.used = 0;
  search.next = 0;
  search.more = false;
  search.cut = false;
  DIR* dir = opendir(search.folder.c_str());
  if (dir == nullptr) return false;
  const size_t limit = std::clamp<size_t>(searchBatchNames, 1, kMostNames);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    // Byte comparisons first: most entries of a large folder fall outside the batch.
    if (search.started && std::strcmp(name, search.last) <= 0) continue;
    if (search.cut && std::strcmp(name, search.cutoff) >= 0) continue;
    size_t length = std::strlen(name);
    if (length > 255) continue;
    if (!maskMatches(search.pattern.c_str(), name, search.plainPattern)) continue;
    if (!notAFolder(entry)) continue;
    keepName(name, length, limit);
  }
  closedir(dir);
  std::sort(search.at, search.at + search.count, sortsBefore);
  return search.count > 0;
}

bool deliver(ShortText* name) {
  if (search.next >= search.count && !(search.more && readBatch())) {
    search.count = 0;
    search.more = false;
    return false;
  }
  uint16_t at = search.at[search.next++];
  size_t length = static_cast<uint8_t>(search.names[at]);
  std::memcpy(search.last, nameAt(at), length + 1);
  search.started = true;
  *name = makeText(search.last, length);
  return true;
}

}  // namespace

bool plainMask(const char* pattern) { return std::strpbrk(pattern, "[\\") == nullptr; }

bool maskMatches(const char* pattern, const char* name, bool plain) {
  // As the shell matches: a name that starts with a dot is found only by a
  // mask that starts with one (".plan", ".*"), and the case of a letter counts.
  if (!plain) return fnmatch(pattern, name, FNM_PERIOD) == 0;
  if (name[0] == '.' && pattern[0] != '.') return false;
  // The most common mask, a '*' and an ending ("*.txt"): the name's end alone.
  if (pattern[0] == '*' && std::strpbrk(pattern + 1, "*?") == nullptr) {
    size_t ending = std::strlen(pattern + 1);
    size_t length = std::strlen(name);
    return length >= ending && std::memcmp(name + length - ending, pattern + 1, ending) == 0;
  }
  // A '*' takes as few bytes as it can, and one more each time what follows
  // it fails to match.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || (*pattern != '\0' && *pattern == *name)) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

bool findFirst(const PathText& mask, ShortText* name) {
  search.count = 0;
  search.next = 0;
  search.more = false;
  search.started = false;
  std::string path(mask.chars, static_cast<size_t>(mask.length));
  size_t slash = path.rfind('/');
  search.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  search.pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  search.prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (search.pattern.empty()) return false;
  search.plainPattern = plainMask(search.pattern.c_str());
  return readBatch() && deliver(name);
}

bool findNext(ShortText* name) { return deliver(name); }
