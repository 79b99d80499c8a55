#include "platform/standin_host/host_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/standin_host/host_aliases.h"

namespace {

/// Characters a DOS 8.3 name may hold once upper-cased.
bool isShortNameChar(char c) {
  auto code = static_cast<uint8_t>(c);
  if (code >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("$%'-_@~`!(){}^#&", c) != nullptr;
}

/// Gives every entry its DOS name: an 8.3 name shows as itself when it is the
/// first spelling of that name in listing order, every other name under its alias.
void assignShortNames(const std::string& hostDir, std::vector<HostEntry>* entries) {
  std::vector<std::string> aliased;
  for (size_t k = 0; k < entries->size(); ++k) {
    HostEntry& e = (*entries)[k];
    if (isShortName(e.hostName) && (k == 0 || !sameNameFolded((*entries)[k - 1].hostName, e.hostName))) {
      e.shownName = upperName(e.hostName);
    } else {
      aliased.push_back(e.hostName);
      e.shownName.clear();
    }
  }
  std::vector<std::string> aliases;
  aliasesInFolder(hostDir, aliased, &aliases);
  size_t next = 0;
  for (HostEntry& e : *entries) {
    if (e.shownName.empty()) e.shownName = aliases[next++];
  }
}

/// Fills e from the entry name of the directory open as dirFd (AT_FDCWD for a
/// path): a link as what it leads to, a dangling link as an entry of its own.
/// The link itself is looked at first, so a name that is not there costs one call.
bool fillEntry(int dirFd, const char* path, const std::string& name, HostEntry* e) {
  struct stat st {};
  if (fstatat(dirFd, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  struct stat target {};
  if (S_ISLNK(st.st_mode) && fstatat(dirFd, path, &target, 0) == 0) st = target;
  e->hostName = name;
  e->shownName = name;
  e->attributes = attributesOf(name, st.st_mode);
  e->size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  e->modified = st.st_mtime;
  return true;
}

}  // namespace

bool sameNameFolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldChar(a[i]) != foldChar(b[i])) return false;
  }
  return true;
}

bool foldedBefore(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<uint8_t>(foldChar(a[i]));
    auto y = static_cast<uint8_t>(foldChar(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool nameBefore(const std::string& a, const std::string& b) {
  if (foldedBefore(a, b)) return true;
  if (foldedBefore(b, a)) return false;
  return a < b;
}

std::string upperName(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = foldChar(c);
  return out;
}

bool isShortName(const std::string& name) {
  size_t dot = name.find('.');
  size_t baseLength = dot == std::string::npos ? name.size() : dot;
  if (baseLength == 0 || baseLength > 8) return false;
  for (size_t i = 0; i < baseLength; ++i) {
    if (!isShortNameChar(name[i])) return false;
  }
  if (dot == std::string::npos) return true;
  size_t extLength = name.size() - dot - 1;
  if (extLength == 0 || extLength > 3) return false;
  for (size_t i = dot + 1; i < name.size(); ++i) {
    if (!isShortNameChar(name[i])) return false;
  }
  return true;
}

AliasKey aliasKeyOf(const std::string& hostName) {
  AliasKey key;
  size_t first = hostName.find_first_not_of('.');
  if (first != std::string::npos) {
    size_t dot = hostName.rfind('.');
    if (dot < first) dot = std::string::npos;
    // Blanks and dots go, other characters no 8.3 name holds become "_".
    auto take = [&](size_t from, size_t to, size_t most, std::string* part) {
      for (size_t i = from; i < to && part->size() < most; ++i) {
        char c = hostName[i];
        if (c == ' ' || c == '.') continue;
        part->push_back(isShortNameChar(c) ? foldChar(c) : '_');
      }
    };
    take(first, dot == std::string::npos ? hostName.size() : dot, kAliasBaseKept, &key.base);
    if (dot != std::string::npos) take(dot + 1, hostName.size(), 3, &key.ext);
  }
  if (key.base.empty()) key.base.push_back('_');
  return key;
}

std::string aliasName(const AliasKey& key, int number) {
  std::string tail(1, '~');
  tail += std::to_string(number);
  std::string alias = key.base.substr(0, tail.size() < 8 ? 8 - tail.size() : 1) + tail;
  return key.ext.empty() ? alias : alias + "." + key.ext;
}

std::string dosNameOf(const std::string& name) {
  if (name == "." || name == "..") return name;
  // The base up to the first dot, cut to 8; the extension up to the next, cut to 3.
  size_t dot = name.find('.');
  size_t baseLength = std::min(dot == std::string::npos ? name.size() : dot, size_t{8});
  std::string shortName;
  shortName.reserve(12);
  for (size_t i = 0; i < baseLength; ++i) shortName.push_back(foldChar(name[i]));
  if (dot == std::string::npos) return shortName;
  size_t end = std::min(name.find('.', dot + 1), name.size());
  size_t extLength = std::min(end - dot - 1, size_t{3});
  if (extLength == 0) return shortName;
  shortName.push_back('.');
  for (size_t i = 0; i < extLength; ++i) shortName.push_back(foldChar(name[dot + 1 + i]));
  return shortName;
}

uint8_t attributesOf(const std::string& hostName, uint32_t mode) {
  uint8_t attributes = 0;
  if (!hostName.empty() && hostName[0] == '.') attributes |= kAttrHidden;
  if (S_ISDIR(mode)) return attributes | kAttrDirectory;
  // Root may write anything; the permission bits are what marks a file read-only.
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttrReadOnly;
  return attributes | kAttrArchive;
}

std::string joinHostPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

bool readHostEntry(const std::string& hostDir, const std::string& hostName, HostEntry* entry) {
  if (hostName.empty() || hostName == "." || hostName == ".." || hostName.find('/') != std::string::npos) return false;
  return fillEntry(AT_FDCWD, joinHostPath(hostDir, hostName).c_str(), hostName, entry);
}

bool listHostDirectory(const std::string& hostDir, NameStyle style, std::vector<HostEntry>* entries) {
  entries->clear();
  DIR* dir = opendir(hostDir.c_str());
  if (dir == nullptr) return false;
  while (const dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    HostEntry e;
    if (fillEntry(dirfd(dir), d->d_name, name, &e)) entries->push_back(e);
  }
  closedir(dir);
  std::sort(entries->begin(), entries->end(),
            [](const HostEntry& a, const HostEntry& b) { return nameBefore(a.hostName, b.hostName); });
  if (style == NameStyle::Short83) assignShortNames(hostDir, entries);
  return true;
}

char foldChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }
