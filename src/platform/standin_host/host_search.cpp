#include "platform/standin_host/host_search.h"

#include <cstring>
#include <vector>

#include "platform/standin_host/host_name_index.h"
#include "platform/standin_host/host_names.h"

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
  ResolvedPath where;
  HostError error = resolveTargetPath(dir + ".", style, &where);
  if (error != HostError::None) return error;
  bool dosNames = style == NameStyle::Short83;
  auto take = [&](const std::string& hostName, const std::string& seen) {
    if (!(dosNames ? shortNameMatches(pattern, seen) : longNameMatches(pattern, seen))) return;
    search->names.append(hostName).push_back('\0');
    search->names.append(seen).push_back('\0');
  };
  // The names kept for lookups serve, so the folder's names are not held twice.
  if (!forEachKeptName(where.hostPath, dosNames, take)) {
    std::vector<std::string> names;
    if (!listHostNames(where.hostPath, &names)) return HostError::PathNotFound;
    // DOS names number their aliases over the whole folder; they are made once.
    std::vector<std::string> shown;
    if (dosNames) shown = shortNamesOf(names);
    for (size_t k = 0; k < names.size(); ++k) take(names[k], dosNames ? shown[k] : names[k]);
  }
  search->hostDir = where.hostPath;
  search->allowed = allowed;
  search->selecting = selecting;
  HostEntry first;
  return peekHostMatch(search, &first) ? HostError::None : HostError::NoMoreFiles;
}

bool peekHostMatch(HostSearch* search, HostEntry* entry) {
  while (!search->hasAhead && search->next < search->names.size()) {
    const char* hostName = search->names.c_str() + search->next;
    const char* shownName = hostName + std::strlen(hostName) + 1;
    search->next = static_cast<size_t>(shownName - search->names.c_str()) + std::strlen(shownName) + 1;
    HostEntry& e = search->ahead;
    if (!readHostEntry(search->hostDir, hostName, &e)) continue;  // gone meanwhile
    if ((e.attributes & search->selecting & ~search->allowed) != 0) continue;
    e.shownName = shownName;
    search->hasAhead = true;
  }
  if (search->hasAhead) *entry = search->ahead;
  return search->hasAhead;
}

bool nextHostMatch(HostSearch* search, HostEntry* entry) {
  if (!peekHostMatch(search, entry)) return false;
  search->hasAhead = false;
  return true;
}
