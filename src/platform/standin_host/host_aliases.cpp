#include "platform/standin_host/host_aliases.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/standin_host/host_names.h"

namespace {

// The names that can take the same alias form a family: the same extension and
// the same first `level` characters of the base. Numbers 1 to 9 keep six
// characters of the base, 10 to 99 five and so on, so a family of level q
// decides the numbers up to largestNumber(q) among its own names; a name that
// finds none free there goes on in the family one level down, which holds its
// own family and those beside it.
constexpr size_t kTopLevel = kAliasBaseKept;
// Aliases shown are kept for so many names; the oldest are forgotten first.
constexpr size_t kKeptAliases = 4096;

struct Family {
  size_t level = 0;
  std::string ext;
  std::string prefix;              ///< the first `level` characters of its names' bases
  std::vector<std::string> names;  ///< the folder's names that concern it, as read
  std::vector<size_t> asked;       ///< which of the asked names belong to it
};

std::unordered_map<std::string, std::string> keptAliases;  // host path -> alias
std::unordered_map<std::string, std::string> keptHosts;    // alias path -> host name, "" for two
std::deque<std::string> keptOrder;

int largestNumber(size_t level) {
  int n = 9;
  for (size_t q = level; q < kTopLevel; ++q) n = n * 10 + 9;
  return n;
}

std::string familyKey(size_t level, const std::string& ext, const std::string& base) {
  std::string key(1, static_cast<char>('0' + level));
  key += ext;
  key += '/';
  key.append(base, 0, level);
  return key;
}

/// The number of an alias "X~N.EXT" and its X and extension; false when it is
/// no alias form (N from 1 to 999999, without leading zero).
bool aliasParts(const std::string& alias, std::string* x, int* number, std::string* ext) {
  size_t dot = alias.find('.');
  std::string base = alias.substr(0, dot);
  *ext = dot == std::string::npos ? std::string() : alias.substr(dot + 1);
  size_t tilde = base.rfind('~');
  if (tilde == std::string::npos || tilde + 1 >= base.size() || base.size() - tilde - 1 > 6) return false;
  if (base[tilde + 1] == '0') return false;
  int n = 0;
  for (size_t i = tilde + 1; i < base.size(); ++i) {
    if (base[i] < '0' || base[i] > '9') return false;
    n = n * 10 + (base[i] - '0');
  }
  *x = base.substr(0, tilde);
  *number = n;
  return true;
}

/// Takes back the reverse entry of the alias that hostDir/name was kept under.
void forgetHostOf(const std::string& hostDir, const std::string& name, const std::string& alias) {
  auto at = keptHosts.find(joinHostPath(hostDir, alias));
  if (at != keptHosts.end() && at->second == name) keptHosts.erase(at);
}

void keep(const std::string& hostDir, const std::string& name, const std::string& alias) {
  std::string path = joinHostPath(hostDir, name);
  auto at = keptAliases.find(path);
  if (at != keptAliases.end() && at->second == alias) return;
  if (at != keptAliases.end()) {
    forgetHostOf(hostDir, name, at->second);
    at->second = alias;
  } else {
    keptAliases.emplace(path, alias);
    keptOrder.push_back(path);
  }
  // Two names kept under one alias (one came back after the other took it):
  // the numbering decides between them.
  auto [host, added] = keptHosts.emplace(joinHostPath(hostDir, alias), name);
  if (!added && host->second != name) host->second.clear();
  if (keptOrder.size() <= kKeptAliases) return;
  const std::string& oldest = keptOrder.front();
  size_t slash = oldest.rfind('/');
  auto gone = keptAliases.find(oldest);
  if (gone != keptAliases.end()) {
    forgetHostOf(slash == 0 ? "/" : oldest.substr(0, slash), oldest.substr(slash + 1), gone->second);
    keptAliases.erase(gone);
  }
  keptOrder.pop_front();
}

/// Reads hostDir once and gives each family the names that concern it: those
/// of its extension whose base starts with its prefix, and the 8.3 names of the
/// alias form that could stand where its aliases go.
bool collectFamilies(const std::string& hostDir, std::vector<Family>* families) {
  std::unordered_map<std::string, size_t> byKey;
  std::set<size_t> levels;
  for (size_t k = 0; k < families->size(); ++k) {
    const Family& f = (*families)[k];
    byKey.emplace(familyKey(f.level, f.ext, f.prefix), k);
    levels.insert(f.level);
  }
  DIR* dir = opendir(hostDir.c_str());
  if (dir == nullptr) return false;
  auto add = [&](size_t level, const std::string& ext, const std::string& base, const std::string& name) {
    auto at = byKey.find(familyKey(level, ext, base));
    if (at == byKey.end()) return;
    std::vector<std::string>& names = (*families)[at->second].names;
    if (names.empty() || names.back() != name) names.push_back(name);
  };
  while (const dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    std::string name = d->d_name;
    AliasKey key = aliasKeyOf(name);
    for (size_t level : levels) add(level, key.ext, key.base, name);
    std::string x;
    std::string ext;
    int number = 0;
    if (name.find('~') == std::string::npos || !isShortName(name)) continue;
    if (!aliasParts(upperName(name), &x, &number, &ext)) continue;
    for (size_t level : levels) add(level, ext, x, name);
  }
  closedir(dir);
  return true;
}

/// Numbers the family's names as far as its level goes: an alias shown before
/// stays where it is still free; every other name, in listing order, takes the
/// first number no 8.3 name and no alias before has taken. aliases[k] is the
/// alias of f.names[k] (sorted), empty for a name that has none at this level.
void numberFamily(const std::string& hostDir, Family* f, std::vector<std::string>* aliases) {
  std::sort(f->names.begin(), f->names.end(), nameBefore);
  const std::vector<std::string>& names = f->names;
  aliases->assign(names.size(), std::string());
  std::set<std::string> taken;
  std::vector<size_t> members;
  std::vector<AliasKey> keys;
  for (size_t k = 0; k < names.size(); ++k) {
    if (isShortName(names[k]) && (k == 0 || !sameNameFolded(names[k - 1], names[k]))) {
      std::string upper = upperName(names[k]);
      if (upper.find('~') != std::string::npos) taken.insert(upper);
      continue;
    }
    AliasKey key = aliasKeyOf(names[k]);
    if (key.ext != f->ext || key.base.compare(0, f->level, f->prefix) != 0) continue;
    members.push_back(k);
    keys.push_back(std::move(key));
  }
  const int largest = largestNumber(f->level);
  std::vector<bool> settled(members.size(), false);
  for (size_t m = 0; m < members.size(); ++m) {
    auto kept = keptAliases.find(joinHostPath(hostDir, names[members[m]]));
    std::string x;
    std::string ext;
    int number = 0;
    if (kept == keptAliases.end() || !aliasParts(kept->second, &x, &number, &ext)) continue;
    if (aliasName(keys[m], number) != kept->second) continue;
    // Shown under a number of a lower level: it is numbered there.
    if (number > largest) {
      settled[m] = true;
      continue;
    }
    if (!taken.insert(kept->second).second) continue;
    (*aliases)[members[m]] = kept->second;
    settled[m] = true;
  }
  // Names of one row (the same six characters) try the same aliases, so each
  // row goes on from where it is taken to: no count from ~1 for every name.
  std::map<std::string, int> rowTakenTo;
  for (size_t m = 0; m < members.size(); ++m) {
    if (settled[m]) continue;
    int& n = rowTakenTo.try_emplace(aliasName(keys[m], 1), 1).first->second;
    while (n <= largest && taken.count(aliasName(keys[m], n)) != 0) ++n;
    if (n > largest) continue;
    (*aliases)[members[m]] = aliasName(keys[m], n);
    taken.insert((*aliases)[members[m]]);
  }
}

/// Where name stands among the family's sorted names, or npos.
size_t indexIn(const Family& f, const std::string& name) {
  auto at = std::lower_bound(f.names.begin(), f.names.end(), name, nameBefore);
  return at != f.names.end() && *at == name ? static_cast<size_t>(at - f.names.begin()) : std::string::npos;
}

}  // namespace

void aliasesInFolder(const std::string& hostDir, const std::vector<std::string>& names,
                     std::vector<std::string>* aliases) {
  aliases->assign(names.size(), std::string());
  std::vector<AliasKey> keys;
  std::vector<size_t> levels;
  std::vector<size_t> pending;
  for (size_t k = 0; k < names.size(); ++k) {
    keys.push_back(aliasKeyOf(names[k]));
    levels.push_back(std::min(kTopLevel, keys[k].base.size()));
    pending.push_back(k);
  }
  while (!pending.empty()) {
    std::vector<Family> families;
    std::unordered_map<std::string, size_t> byKey;
    for (size_t k : pending) {
      std::string key = familyKey(levels[k], keys[k].ext, keys[k].base);
      auto [at, added] = byKey.emplace(key, families.size());
      if (added) {
        families.emplace_back();
        families.back().level = levels[k];
        families.back().ext = keys[k].ext;
        families.back().prefix = keys[k].base.substr(0, levels[k]);
      }
      families[at->second].asked.push_back(k);
    }
    pending.clear();
    bool read = collectFamilies(hostDir, &families);
    for (Family& f : families) {
      std::vector<std::string> numbered;
      numberFamily(hostDir, &f, &numbered);
      for (size_t k : f.asked) {
        size_t at = read ? indexIn(f, names[k]) : std::string::npos;
        if (at != std::string::npos && !numbered[at].empty()) {
          (*aliases)[k] = numbered[at];
          keep(hostDir, names[k], numbered[at]);
        } else if (at != std::string::npos && levels[k] > 1) {
          --levels[k];
          pending.push_back(k);
        } else {
          (*aliases)[k] = aliasName(keys[k], 1);
        }
      }
    }
  }
}

bool hostNameOfAlias(const std::string& hostDir, const std::string& alias, std::string* hostName) {
  std::string x;
  std::string ext;
  int number = 0;
  if (!aliasParts(alias, &x, &number, &ext) || x.empty() || x.size() > kTopLevel) return false;
  // Only the family whose level is the length of X gives that number so.
  std::vector<Family> families(1);
  families[0].level = x.size();
  families[0].ext = ext;
  families[0].prefix = x;
  if (!collectFamilies(hostDir, &families)) return false;
  std::vector<std::string> numbered;
  numberFamily(hostDir, &families[0], &numbered);
  for (size_t k = 0; k < numbered.size(); ++k) {
    if (numbered[k] != alias) continue;
    *hostName = families[0].names[k];
    keep(hostDir, *hostName, alias);
    return true;
  }
  return false;
}

bool keptAliasOf(const std::string& hostDir, const std::string& hostName, std::string* alias) {
  auto at = keptAliases.find(joinHostPath(hostDir, hostName));
  if (at == keptAliases.end()) return false;
  auto host = keptHosts.find(joinHostPath(hostDir, at->second));
  if (host == keptHosts.end() || host->second != hostName) return false;
  *alias = at->second;
  return true;
}

bool keptHostOf(const std::string& hostDir, const std::string& alias, std::string* hostName) {
  auto host = keptHosts.find(joinHostPath(hostDir, alias));
  if (host == keptHosts.end() || host->second.empty()) return false;
  *hostName = host->second;
  return true;
}

void forgetAliases() {
  keptAliases.clear();
  keptHosts.clear();
  keptOrder.clear();
}
