#include "platform/standin_host/host_search.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/standin_host/host_aliases.h"
#include "platform/standin_host/host_names.h"

size_t hostSearchBatchNames = 4096;

namespace {

bool globMatches(const char* p, const char* n) {
  for (; *p != '\0'; ++p, ++n) {
    if (*p == '*') {
      for (const char* rest = n;; ++rest) {
        if (globMatches(p + 1, rest)) return true;
        if (*rest == '\0') return false;
      }
    }
    // ".*" at the end also matches where the name has ended.
    if (*n == '\0') return p[0] == '.' && p[1] == '*' && p[2] == '\0';
    if (*p != '?' && foldChar(*p) != foldChar(*n)) return false;
  }
  return *n == '\0';
}

/// One name field of an 11-character DOS name: width characters, "*" filling
/// the rest with "?", padded with blanks.
std::string nameField(const std::string& part, size_t width) {
  std::string field;
  for (char c : part) {
    if (field.size() == width) break;
    if (c == '*') {
      field.resize(width, '?');
      break;
    }
    field += foldChar(c);
  }
  field.resize(width, ' ');
  return field;
}

std::string fcbForm(const std::string& name) {
  size_t dot = name.find('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  return nameField(name.substr(0, dot), 8) + nameField(ext, 3);
}

/// Splits a mask at its last separator (or drive colon) into directory and pattern.
void splitMask(const std::string& mask, std::string* dir, std::string* pattern) {
  size_t cut = mask.find_last_of("\\/:");
  *dir = cut == std::string::npos ? std::string() : mask.substr(0, cut + 1);
  *pattern = cut == std::string::npos ? mask : mask.substr(cut + 1);
}

/// The 11 characters of the DOS name fields of an 8.3 name, into have.
void fieldsOf(const std::string& name, char* have) {
  size_t dot = name.find('.');
  size_t baseLength = dot == std::string::npos ? name.size() : dot;
  for (size_t i = 0; i < 8; ++i) have[i] = i < baseLength ? foldChar(name[i]) : ' ';
  for (size_t i = 0; i < 3; ++i) {
    size_t at = dot + 1 + i;
    have[8 + i] = dot != std::string::npos && at < name.size() ? foldChar(name[at]) : ' ';
  }
}

bool fieldsMatch(const std::string& want, const char* have) {
  for (size_t i = 0; i < 11; ++i) {
    if (want[i] != '?' && want[i] != have[i]) return false;
  }
  return true;
}

/// True when an alias of a name with this key could match the pattern's fields
/// want: "X~N" and the extension, X the base cut so that both fit eight
/// characters, N from 1 to 999999.
bool aliasMayMatch(const std::string& want, const AliasKey& key) {
  for (size_t i = 0; i < 3; ++i) {
    char c = i < key.ext.size() ? key.ext[i] : ' ';
    if (want[8 + i] != '?' && want[8 + i] != c) return false;
  }
  for (size_t digits = 1; digits <= 6; ++digits) {
    size_t cut = std::min(key.base.size(), 7 - digits);
    bool fits = true;
    for (size_t i = 0; i < 8 && fits; ++i) {
      char w = want[i];
      if (w == '?') continue;
      if (i < cut) {
        fits = w == key.base[i];
      } else if (i == cut) {
        fits = w == '~';
      } else if (i <= cut + digits) {
        fits = w >= '0' && w <= '9' && !(i == cut + 1 && w == '0');
      } else {
        fits = w == ' ';
      }
    }
    if (fits) return true;
  }
  return false;
}

/// True when the name could show as a match of the pattern's fields want: as
/// itself or under an alias. Names that fold alike answer alike, so a batch
/// that holds one spelling of a name holds every spelling before it.
bool mayShowAsMatch(const std::string& want, const std::string& name) {
  if (isShortName(name)) {
    char have[11];
    fieldsOf(name, have);
    if (fieldsMatch(want, have)) return true;
  }
  return aliasMayMatch(want, aliasKeyOf(name));
}

bool matchBefore(const HostMatch& a, const HostMatch& b) { return nameBefore(a.hostName, b.hostName); }

/// Gives the batch's names, in listing order, the names DOS shows: an 8.3 name
/// as itself when no spelling of it comes before, every other name under its
/// alias. previous is the name before the batch, if any.
void showDosNames(const HostSearch& search, HostMatch* batch, size_t count, const std::string* previous) {
  std::vector<std::string> aliased;
  for (size_t k = 0; k < count; ++k) {
    const std::string* before = k > 0 ? &batch[k - 1].hostName : previous;
    HostMatch& m = batch[k];
    if (isShortName(m.hostName) && (before == nullptr || !sameNameFolded(*before, m.hostName))) {
      m.shownName = upperName(m.hostName);
    } else {
      m.shownName.clear();
      aliased.push_back(m.hostName);
    }
  }
  if (aliased.empty()) return;
  std::vector<std::string> aliases;
  aliasesInFolder(search.folder.hostPath, aliased, &aliases);
  size_t next = 0;
  for (size_t k = 0; k < count; ++k) {
    if (batch[k].shownName.empty()) batch[k].shownName.swap(aliases[next++]);
  }
}

/// Reads the next batch: the smallest names after the last one taken that may
/// match, and of them those that do, with the names the target sees. False
/// when the folder cannot be read.
bool readBatch(HostSearch* search) {
  search->count = 0;
  search->next = 0;
  search->more = false;
  DIR* dir = opendir(search->folder.hostPath.c_str());
  if (dir == nullptr) return false;
  const bool dosNames = search->style == NameStyle::Short83;
  const std::string want = dosNames ? fcbForm(search->pattern) : std::string();
  const size_t limit = search->batch.size();
  HostMatch* batch = search->batch.data();
  size_t count = 0;  // a max-heap in listing order while read
  std::string name;
  while (const dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    name.assign(d->d_name);
    if (search->started && !nameBefore(search->last, name)) continue;
    if (count == limit && !nameBefore(name, batch[0].hostName)) {
      search->more = true;
      continue;
    }
    if (!(dosNames ? mayShowAsMatch(want, name) : longNameMatches(search->pattern, name))) continue;
    if (count == limit) {
      // The last kept name makes room; it comes in a later batch.
      std::pop_heap(batch, batch + count, matchBefore);
      batch[count - 1].hostName.swap(name);
      search->more = true;
    } else {
      batch[count++].hostName.swap(name);
    }
    std::push_heap(batch, batch + count, matchBefore);
  }
  closedir(dir);
  if (count == 0) return true;
  std::sort_heap(batch, batch + count, matchBefore);
  if (dosNames) showDosNames(*search, batch, count, search->started ? &search->last : nullptr);
  search->last = batch[count - 1].hostName;
  search->started = true;
  for (size_t k = 0; k < count; ++k) {
    HostMatch& m = batch[k];
    if (!dosNames) {
      m.shownName = m.hostName;
    } else if (!shortNameMatches(search->pattern, m.shownName)) {
      continue;
    }
    if (search->count != k) std::swap(batch[search->count], m);
    ++search->count;
  }
  return true;
}

}  // namespace

bool longNameMatches(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*") return true;
  if (pattern.size() > 1 && pattern.back() == '.' && pattern[pattern.size() - 2] != '.') {
    return name.find('.') == std::string::npos &&
           globMatches(pattern.substr(0, pattern.size() - 1).c_str(), name.c_str());
  }
  return globMatches(pattern.c_str(), name.c_str());
}

bool shortNameMatches(const std::string& pattern, const std::string& name) {
  std::string want = fcbForm(pattern);
  std::string have = fcbForm(name);
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] != '?' && want[i] != have[i]) return false;
  }
  return true;
}

HostError startHostSearch(const std::string& targetMask, NameStyle style, uint8_t allowed, uint8_t selecting,
                          HostSearch* search) {
  *search = HostSearch{};
  std::string dir;
  std::string pattern;
  splitMask(targetMask, &dir, &pattern);
  HostError error = resolveTargetPath(dir + ".", style, &search->folder);
  if (error != HostError::None) return error;
  search->pattern = pattern;
  search->style = style;
  search->allowed = allowed;
  search->selecting = selecting;
  search->batch.resize(std::max<size_t>(hostSearchBatchNames, 1));
  if (!readBatch(search)) return HostError::PathNotFound;
  HostEntry first;
  return peekHostMatch(search, &first) ? HostError::None : HostError::NoMoreFiles;
}

bool peekHostMatch(HostSearch* search, HostEntry* entry) {
  while (!search->hasAhead) {
    if (search->next >= search->count) {
      if (!search->more || !readBatch(search)) break;
      continue;
    }
    HostMatch& m = search->batch[search->next++];
    HostEntry& e = search->ahead;
    if (!readHostEntry(search->folder.hostPath, m.hostName, &e)) continue;  // gone meanwhile
    if ((e.attributes & search->selecting & ~search->allowed) != 0) continue;
    e.shownName.swap(m.shownName);
    search->hasAhead = true;
  }
  if (!search->hasAhead) {
    // The search has ended: its memory goes back.
    std::vector<HostMatch>().swap(search->batch);
    search->count = 0;
    search->more = false;
    return false;
  }
  *entry = search->ahead;
  return true;
}

bool nextHostMatch(HostSearch* search, HostEntry* entry) {
  if (!peekHostMatch(search, entry)) return false;
  search->hasAhead = false;
  // The target opens what it has just been given: this look at the host serves.
  rememberFoundEntry(search->folder, search->style, *entry);
  return true;
}
