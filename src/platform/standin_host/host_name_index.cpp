#include "platform/standin_host/host_name_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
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

/// The names of one watched directory, in listing order; for a large one only
/// the last answers, which any change in it takes back.
struct NameIndex {
  std::string hostDir;
  dev_t device = 0;
  ino_t inode = 0;
  int watch = -1;
  uint64_t lastUse = 0;
  bool large = false;
  std::vector<std::string> names;
  std::vector<Answer> answers;
};

int notifyFd = -2;  // -2: not opened yet; -1: inotify is not available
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
  std::vector<std::string>().swap(index.names);
  index.answers.clear();
}

void addName(NameIndex& index, const std::string& name) {
  if (index.large) return index.answers.clear();
  auto at = std::lower_bound(index.names.begin(), index.names.end(), name, nameBefore);
  if (at == index.names.end() || *at != name) index.names.insert(at, name);
}

void removeName(NameIndex& index, const std::string& name) {
  if (index.large) return index.answers.clear();
  auto at = std::lower_bound(index.names.begin(), index.names.end(), name, nameBefore);
  if (at != index.names.end() && *at == name) index.names.erase(at);
}

size_t keptNames() {
  size_t total = 0;
  for (const NameIndex& index : indexes) total += index.names.size() + index.answers.size();
  return total;
}

/// Applies every change inotify has reported since the last call.
void applyEvents() {
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    ssize_t got = read(notifyFd, buffer, sizeof buffer);
    if (got <= 0) return;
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
      if (index->names.size() > kKeptNames) makeLarge(*index);
    }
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
      if (!isDotName(e->d_name)) index.names.push_back(e->d_name);
      if (index.names.size() > kKeptNames) break;
    }
    closedir(d);
    if (index.names.size() > kKeptNames) makeLarge(index);
  }
  std::sort(index.names.begin(), index.names.end(), nameBefore);
  // The directories used longest ago make room.
  while (!indexes.empty() && (indexes.size() == kKeptDirectories || keptNames() + index.names.size() > kKeptNames)) {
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
  if (stat(hostDir.c_str(), &st) != 0) return nullptr;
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
  auto at = std::lower_bound(index->names.begin(), index->names.end(), name, foldedBefore);
  if (at == index->names.end() || !sameNameFolded(*at, name)) return false;
  *first = *at;
  return true;
}

void forgetNameIndexes() {
  while (!indexes.empty()) dropIndex(indexes.size() - 1, true);
}
