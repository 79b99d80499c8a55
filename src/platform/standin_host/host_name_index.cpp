#include "platform/standin_host/host_name_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/standin_host/host_names.h"

namespace {

constexpr size_t kKeptDirectories = 16;
// Names kept over all directories: a directory of more is not kept.
constexpr size_t kKeptNames = 4096;
constexpr uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// File systems that do not report changes made by other machines to inotify.
constexpr long kRemoteFileSystems[] = {0x6969 /* NFS */,      0x517B /* SMB */,      0xFF534D42 /* CIFS */,
                                       0xFE534D42 /* SMB2 */, 0x65735546 /* FUSE */, 0x01021997 /* 9P */};

// Answers kept for a directory of more names than are kept.
constexpr size_t kKeptAnswers = 16;

/// One lookup's answer in a large directory: the name upper-cased, and the
/// first host name that folds so; found is false when none does.
struct Answer {
  std::string folded;
  std::string first;
  bool found = false;
};

/// The names of one directory, in places found by the hash of the name folded
/// to upper case, so that names equal without regard to case lie in one run of
/// places: a packet created or renamed costs a few places, not a shift of all
/// the names that sort after it. An empty place is free (no name is empty).
struct NameTable {
  std::vector<std::string> places;
  size_t count = 0;
};

/// The names of one watched directory; for a large one only the last answers,
/// which any change in it takes back.
struct NameIndex {
  std::string hostDir;
  dev_t device = 0;
  ino_t inode = 0;
  int watch = -1;
  uint64_t lastUse = 0;
  bool large = false;
  NameTable names;
  std::vector<Answer> answers;
};

size_t foldedHash(const char* name, size_t length) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < length; ++i) {
    hash ^= static_cast<uint8_t>(foldChar(name[i]));
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash ^ (hash >> 29));
}

size_t homeOf(const NameTable& table, const std::string& name) {
  return foldedHash(name.data(), name.size()) & (table.places.size() - 1);
}

/// The place of name spelled so, or of the free place that ends its run.
size_t placeOf(const NameTable& table, const std::string& name) {
  size_t mask = table.places.size() - 1;
  size_t at = homeOf(table, name);
  while (!table.places[at].empty() && table.places[at] != name) at = (at + 1) & mask;
  return at;
}

void insertName(NameTable& table, std::string name);

/// Twice the places (at least 16), every name moved to its place there.
void growTable(NameTable& table) {
  std::vector<std::string> old;
  old.swap(table.places);
  table.places.resize(old.empty() ? 16 : old.size() * 2);
  table.count = 0;
  for (std::string& name : old) {
    if (!name.empty()) insertName(table, std::move(name));
  }
}

void insertName(NameTable& table, std::string name) {
  // At most three places in four taken, so a run of places stays short.
  if ((table.count + 1) * 4 > table.places.size() * 3) growTable(table);
  std::string& place = table.places[placeOf(table, name)];
  if (!place.empty()) return;
  place = std::move(name);
  ++table.count;
}

void eraseName(NameTable& table, const std::string& name) {
  if (table.count == 0) return;
  size_t mask = table.places.size() - 1;
  size_t gap = placeOf(table, name);
  if (table.places[gap].empty()) return;
  // The names after the gap in its run move up into it where their own
  // place lies at or before the gap, so no run is broken by a free place.
  for (size_t at = (gap + 1) & mask; !table.places[at].empty(); at = (at + 1) & mask) {
    size_t home = homeOf(table, table.places[at]);
    if (((at - home) & mask) >= ((at - gap) & mask)) {
      table.places[gap] = std::move(table.places[at]);
      gap = at;
    }
  }
  table.places[gap].clear();
  --table.count;
}

/// The first name in listing order that equals name without regard to case:
/// of the spellings, the one first in byte order.
const std::string* firstFolded(const NameTable& table, const std::string& name) {
  if (table.count == 0) return nullptr;
  size_t mask = table.places.size() - 1;
  const std::string* first = nullptr;
  for (size_t at = homeOf(table, name); !table.places[at].empty(); at = (at + 1) & mask) {
    const std::string& held = table.places[at];
    if (sameNameFolded(held, name) && (first == nullptr || held < *first)) first = &held;
  }
  return first;
}

void clearTable(NameTable& table) {
  std::vector<std::string>().swap(table.places);
  table.count = 0;
}

int notifyFd = -2;  // -2: not opened yet; -1: inotify is not available
// The look a resolution under way took at a folder.
const std::string* lentDir = nullptr;
const struct stat* lentLook = nullptr;
std::vector<NameIndex> indexes;
uint64_t useClock = 0;

bool isDotName(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

/// Reads the first name that folds like name straight from the directory.
bool scanForFolded(const std::string& hostDir, const std::string& name, std::string* first) {
  DIR* d = opendir(hostDir.c_str());
  if (d == nullptr) return false;
  bool found = false;
  while (const dirent* e = readdir(d)) {
    if (std::strlen(e->d_name) != name.size() || !sameNameFolded(e->d_name, name) || isDotName(e->d_name)) continue;
    if (!found || *first > e->d_name) *first = e->d_name;
    found = true;
  }
  closedir(d);
  return found;
}

// A name of at most so many letters is looked for in a large directory by
// trying each spelling of it (64 looks), not by reading the directory.
constexpr size_t kSpelledLetters = 6;

/// The first spelling of name in byte order that hostDir holds, tried one by
/// one: capitals sort first, so the spellings go as a count with a capital for
/// 0 and the first letter the highest digit. False when none is there, or when
/// name has too many letters to try (*tried false).
bool spellingsOf(const std::string& hostDir, const std::string& name, std::string* first, bool* tried) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i) {
    if (foldChar(name[i]) >= 'A' && foldChar(name[i]) <= 'Z') letters.push_back(i);
  }
  *tried = letters.size() <= kSpelledLetters && !isDotName(name.c_str()) && name.find('/') == std::string::npos;
  if (!*tried) return false;
  std::string spelling = upperName(name);
  std::string base = hostDir == "/" ? "/" : hostDir + "/";
  for (uint32_t count = 0; count < (1u << letters.size()); ++count) {
    for (size_t k = 0; k < letters.size(); ++k) {
      bool small = (count >> (letters.size() - 1 - k) & 1u) != 0;
      char c = foldChar(name[letters[k]]);
      spelling[letters[k]] = small ? static_cast<char>(c + 0x20) : c;
    }
    struct stat st {};
    if (fstatat(AT_FDCWD, (base + spelling).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      *first = spelling;
      return true;
    }
  }
  return false;
}

void dropIndex(size_t k, bool unwatch) {
  if (unwatch && notifyFd >= 0) inotify_rm_watch(notifyFd, indexes[k].watch);
  indexes.erase(indexes.begin() + static_cast<std::ptrdiff_t>(k));
}

NameIndex* indexOfWatch(int watch) {
  for (NameIndex& index : indexes) {
    if (index.watch == watch) return &index;
  }
  return nullptr;
}

/// Keeps only the last answers of a directory that holds too many names to keep.
void makeLarge(NameIndex& index) {
  index.large = true;
  clearTable(index.names);
  index.answers.clear();
}

void addName(NameIndex& index, const std::string& name) {
  if (index.large) return index.answers.clear();
  insertName(index.names, name);
}

void removeName(NameIndex& index, const std::string& name) {
  if (index.large) return index.answers.clear();
  eraseName(index.names, name);
}

size_t keptNames() {
  size_t total = 0;
  for (const NameIndex& index : indexes) total += index.names.count + index.answers.size();
  return total;
}

/// Applies every change inotify has reported since the last call.
void applyEvents() {
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    ssize_t got = read(notifyFd, buffer, sizeof buffer);
    if (got <= 0) return;
    // A read gives every event that fits; one that left room for the largest
    // has taken all there were, and a later one is a later change.
    bool drained = static_cast<size_t>(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        forgetNameIndexes();
        continue;
      }
      NameIndex* index = indexOfWatch(event->wd);
      if (index == nullptr) continue;
      if ((event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
        dropIndex(static_cast<size_t>(index - indexes.data()), (event->mask & IN_IGNORED) == 0);
        continue;
      }
      std::string name = event->name;  // the name is NUL-padded within len
      if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) addName(*index, name);
      if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0) removeName(*index, name);
      // A directory that has grown past what is kept is read at each new lookup.
      if (index->names.count > kKeptNames) makeLarge(*index);
    }
    if (drained) return;
  }
}

bool watchable(const std::string& hostDir) {
  struct statfs fs {};
  if (statfs(hostDir.c_str(), &fs) != 0) return false;
  for (long type : kRemoteFileSystems) {
    if (static_cast<long>(fs.f_type) == type) return false;
  }
  return true;
}

/// Starts watching hostDir and reads its names; null when it cannot be watched.
NameIndex* startIndex(const std::string& hostDir, const struct stat& st) {
  if (!watchable(hostDir)) return nullptr;
  // The watch comes first: a change made while the names are read is then
  // reported as well, and applying it again does no harm.
  int watch = inotify_add_watch(notifyFd, hostDir.c_str(), kWatchedEvents);
  if (watch < 0) return nullptr;
  // The same directory under another path shares the watch.
  if (NameIndex* other = indexOfWatch(watch)) dropIndex(static_cast<size_t>(other - indexes.data()), false);
  NameIndex index;
  index.hostDir = hostDir;
  index.device = st.st_dev;
  index.inode = st.st_ino;
  index.watch = watch;
  // A directory's size grows with its entries (on tmpfs 20 bytes each, on
  // ext4 at least 12); one whose size shows far more names than are kept is not
  // read for them.
  if (st.st_size / 32 > static_cast<off_t>(kKeptNames)) {
    makeLarge(index);
  } else {
    DIR* d = opendir(hostDir.c_str());
    if (d == nullptr) {
      inotify_rm_watch(notifyFd, watch);
      return nullptr;
    }
    while (const dirent* e = readdir(d)) {
      if (!isDotName(e->d_name)) insertName(index.names, e->d_name);
      if (index.names.count > kKeptNames) break;
    }
    closedir(d);
    if (index.names.count > kKeptNames) makeLarge(index);
  }
  // The directories used longest ago make room.
  while (!indexes.empty() && (indexes.size() == kKeptDirectories || keptNames() + index.names.count > kKeptNames)) {
    auto oldest = std::min_element(indexes.begin(), indexes.end(),
                                   [](const NameIndex& a, const NameIndex& b) { return a.lastUse < b.lastUse; });
    dropIndex(static_cast<size_t>(oldest - indexes.begin()), true);
  }
  indexes.push_back(std::move(index));
  return &indexes.back();
}

/// The current index of hostDir, started when there is none; null without inotify.
NameIndex* indexFor(const std::string& hostDir) {
  if (notifyFd == -2) notifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notifyFd < 0) return nullptr;
  applyEvents();
  struct stat st {};
  if (lentLook != nullptr && *lentDir == hostDir) {
    st = *lentLook;
  } else if (stat(hostDir.c_str(), &st) != 0) {
    return nullptr;
  }
  for (size_t k = 0; k < indexes.size(); ++k) {
    if (indexes[k].hostDir != hostDir) continue;
    // The path may now lead to another directory (one above it was renamed).
    if (indexes[k].device == st.st_dev && indexes[k].inode == st.st_ino) return &indexes[k];
    dropIndex(k, true);
    break;
  }
  return startIndex(hostDir, st);
}

}  // namespace

bool firstFoldedName(const std::string& hostDir, const std::string& name, std::string* first) {
  NameIndex* index = indexFor(hostDir);
  if (index == nullptr) return scanForFolded(hostDir, name, first);
  index->lastUse = ++useClock;
  if (index->large) {
    std::string folded = upperName(name);
    for (const Answer& answer : index->answers) {
      if (answer.folded != folded) continue;
      if (answer.found) *first = answer.first;
      return answer.found;
    }
    Answer answer;
    answer.folded = folded;
    bool tried = false;
    answer.found = spellingsOf(hostDir, name, &answer.first, &tried);
    if (!tried) answer.found = scanForFolded(hostDir, name, &answer.first);
    if (index->answers.size() == kKeptAnswers) index->answers.erase(index->answers.begin());
    index->answers.push_back(answer);
    if (answer.found) *first = answer.first;
    return answer.found;
  }
  const std::string* found = firstFolded(index->names, name);
  if (found == nullptr) return false;
  *first = *found;
  return true;
}

void forgetNameIndexes() {
  while (!indexes.empty()) dropIndex(indexes.size() - 1, true);
}

void lendFolderLook(const std::string& hostDir, const struct stat* looked) {
  lentDir = looked != nullptr ? &hostDir : nullptr;
  lentLook = looked;
}
