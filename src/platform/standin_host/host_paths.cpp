#include "platform/standin_host/host_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/standin_host/host_aliases.h"
#include "platform/standin_host/host_name_index.h"

namespace {

/// A folder that a walk resolved: a run looks into the same few folders again
/// and again (the input folder for every file of a mask, the packet folder for
/// every packet), and on DOS each folder on the way costs a lookup by its 8.3
/// name. What the walk found is kept for the run, and taken again while the
/// host path still leads to the same folder.
struct KnownFolder {
  std::string way;  ///< where the walk started, the style and the folders as the target spelled them
  std::string hostDir;
  dev_t device = 0;
  ino_t inode = 0;
};

constexpr size_t kKnownFolders = 8;
std::vector<KnownFolder> knownFolders;
size_t nextKnownFolder = 0;

std::string wayOf(const std::string& start, NameStyle style, const std::vector<std::string>& parts) {
  std::string way = start;
  way += style == NameStyle::Long ? '<' : '>';
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    way += '\\';
    way += parts[k];
  }
  return way;
}

/// The host folder of a way walked before, when it is still the same folder;
/// *looked is what the look at it saw.
bool knownFolder(const std::string& way, std::string* hostDir, struct stat* looked) {
  for (const KnownFolder& known : knownFolders) {
    if (known.way != way) continue;
    struct stat& st = *looked;
    if (stat(known.hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != known.device ||
        st.st_ino != known.inode) {
      return false;
    }
    *hostDir = known.hostDir;
    return true;
  }
  return false;
}

void rememberFolder(const std::string& way, const std::string& hostDir) {
  struct stat st {};
  if (stat(hostDir.c_str(), &st) != 0) return;
  KnownFolder known{way, hostDir, st.st_dev, st.st_ino};
  for (KnownFolder& k : knownFolders) {
    if (k.way == way) return void(k = known);
  }
  if (knownFolders.size() < kKnownFolders) return knownFolders.push_back(known);
  knownFolders[nextKnownFolder] = known;
  nextKnownFolder = (nextKnownFolder + 1) % kKnownFolders;
}

/// The entry a search handed out last, until a resolution takes it.
struct FoundEntry {
  bool waiting = false;
  NameStyle style = NameStyle::Long;
  std::string way;
  std::string hostDir;
  HostEntry entry;
};

FoundEntry found;

/// Takes the entry a search handed out when the path names it as it was shown.
bool takeFoundEntry(NameStyle style, const std::string& way, const std::string& last, ResolvedPath* out) {
  if (!found.waiting || found.style != style || found.entry.shownName != last || found.way != way) return false;
  found.waiting = false;
  out->hostDir = found.hostDir;
  out->lastName = last;
  out->exists = true;
  out->entry = found.entry;
  out->hostPath = joinHostPath(found.hostDir, found.entry.hostName);
  return true;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::vector<std::string> splitComponents(const std::string& path, size_t from = 0) {
  std::vector<std::string> parts;
  for (size_t at = from; at < path.size();) {
    size_t end = at;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    if (end > at) parts.emplace_back(path, at, end - at);
    at = end + 1;
  }
  return parts;
}

std::string parentOf(const std::string& dir) {
  size_t slash = dir.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return dir.substr(0, slash);
}

/// The entry of dir that the target means by name, from the whole listing: for
/// OS/2 the same name without regard to case (the exact spelling first), for DOS
/// the shown 8.3 name, else the host name without regard to case.
bool findListed(const std::string& dir, const std::string& name, NameStyle style, HostEntry* found) {
  std::vector<HostEntry> entries;
  if (!listHostDirectory(dir, style, &entries)) return false;
  if (style == NameStyle::Short83) {
    std::string wanted = dosNameOf(name);
    for (const HostEntry& e : entries) {
      if (e.shownName == wanted) return *found = e, true;
    }
  } else {
    for (const HostEntry& e : entries) {
      if (e.hostName == name) return *found = e, true;
    }
  }
  for (const HostEntry& e : entries) {
    if (sameNameFolded(e.hostName, name)) return *found = e, true;
  }
  return false;
}

/// False for an 8.3 name that shows as itself: no spelling of it comes before.
bool needsAlias(const std::string& dir, const std::string& hostName) {
  std::string first;
  return !isShortName(hostName) || !firstFoldedName(dir, hostName, &first) || first != hostName;
}

// The host path that the resolution under way has just found missing.
const std::string* knownMissing = nullptr;

/// OS/2: the exact spelling first, then the first name equal without regard to case.
bool findLong(const std::string& dir, const std::string& name, HostEntry* found) {
  bool missing = knownMissing != nullptr && *knownMissing == joinHostPath(dir, name);
  if (!missing && readHostEntry(dir, name, found)) return true;
  std::string first;
  if (!firstFoldedName(dir, name, &first)) return false;
  return readHostEntry(dir, first, found) || findListed(dir, name, NameStyle::Long, found);
}

/// DOS: the entry shown under the 8.3 name of name, else the first whose host
/// name equals name without regard to case.
bool findShort(const std::string& dir, const std::string& name, HostEntry* found) {
  std::string wanted = dosNameOf(name);
  std::string host;
  bool shown = false;
  if (isShortName(wanted)) {
    // Of the host names that upper-case to wanted, the first in listing order
    // shows as wanted, and byte order puts the upper-case spelling first.
    if (readHostEntry(dir, wanted, found)) return true;
    shown = firstFoldedName(dir, wanted, &host);
  }
  // An alias, unless an 8.3 name that holds a "~" shows so itself: the name
  // shown under it before, while that name still needs an alias.
  if (!shown && wanted.find('~') != std::string::npos) {
    shown = (keptHostOf(dir, wanted, &host) && needsAlias(dir, host)) || hostNameOfAlias(dir, wanted, &host);
  }
  if (shown) {
    if (!readHostEntry(dir, host, found)) return findListed(dir, name, NameStyle::Short83, found);
    found->shownName = wanted;
    return true;
  }
  // No entry shows as wanted; a host name equal to name itself is still taken.
  // When name is itself a valid 8.3 name, such a host name would show as wanted.
  if ((isShortName(wanted) && sameNameFolded(name, wanted)) || !firstFoldedName(dir, name, &host)) return false;
  return findListed(dir, name, NameStyle::Short83, found);
}

/// The entry of dir that the target means by name.
bool findEntry(const std::string& dir, const std::string& name, NameStyle style, HostEntry* found) {
  return style == NameStyle::Long ? findLong(dir, name, found) : findShort(dir, name, found);
}

/// The name under which the style shows the host entry dir/hostName.
std::string shownNameOf(const std::string& dir, const std::string& hostName, NameStyle style) {
  if (style == NameStyle::Long) return hostName;
  if (!needsAlias(dir, hostName)) return upperName(hostName);
  // The alias shown before, while no 8.3 name has taken it.
  std::string alias;
  std::string taken;
  if (keptAliasOf(dir, hostName, &alias) && !firstFoldedName(dir, alias, &taken)) return alias;
  std::vector<std::string> aliases;
  aliasesInFolder(dir, {hostName}, &aliases);
  return aliases[0];
}

/// Sets out to the directory dir itself.
void resolveToDirectory(const std::string& dir, ResolvedPath* out) {
  out->hostDir = dir;
  out->hostPath = dir;
  out->lastName.clear();
  out->exists = true;
  out->entry = HostEntry{};
  out->entry.attributes = kAttrDirectory;
  out->folderLook.st_mode = 0;
}

/// The path parts below dir resolved in one look at the whole host path, when
/// every one is spelled as on the host: OS/2 takes the exact spelling first, so
/// the walk part by part would come to the same entry. False when it does not
/// exist so spelled, or "." or ".." need the walk.
bool resolveStraight(const std::string& dir, const std::vector<std::string>& parts, ResolvedPath* out,
                     std::string* missing) {
  std::string at = dir;
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    if (parts[k] == "." || parts[k] == "..") return false;
    at = joinHostPath(at, parts[k]);
  }
  const std::string& last = parts.back();
  HostEntry e;
  if (last == "." || last == "..") return false;
  if (!readHostEntry(at, last, &e)) {
    // The walk need not look for this spelling in that folder again.
    *missing = joinHostPath(at, last);
    return false;
  }
  out->hostDir = at;
  out->lastName = last;
  out->exists = true;
  out->entry = e;
  out->hostPath = joinHostPath(at, last);
  return true;
}

}  // namespace

std::string hostCurrentDirectory() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

HostError resolveTargetPath(const std::string& targetPath, NameStyle style, ResolvedPath* out,
                            const ResolvedPath* sameCall) {
  *out = ResolvedPath{};
  size_t start = targetPath.size() >= 2 && isDriveLetter(targetPath[0]) && targetPath[1] == ':' ? 2 : 0;
  bool rooted = start < targetPath.size() && isSeparator(targetPath[start]);
  std::vector<std::string> parts = splitComponents(targetPath, start);
  std::string dir = rooted                                            ? "/"
                    : sameCall != nullptr && !sameCall->start.empty() ? sameCall->start
                                                                      : hostCurrentDirectory();
  if (!rooted) out->start = dir;
  out->way = wayOf(dir, style, parts);
  if (!parts.empty() && takeFoundEntry(style, out->way, parts.back(), out)) return HostError::None;
  std::string missing;
  if (style == NameStyle::Long && !parts.empty() && resolveStraight(dir, parts, out, &missing)) return HostError::None;
  const std::string& way = parts.size() > 1 ? out->way : std::string();
  struct stat& looked = out->folderLook;
  if (!way.empty() && sameCall != nullptr && sameCall->folderLook.st_mode != 0 && sameCall->way == way) {
    dir = sameCall->hostDir;
    looked = sameCall->folderLook;
  } else if (way.empty() || !knownFolder(way, &dir, &looked)) {
    looked.st_mode = 0;
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
      if (parts[k] == ".") continue;
      if (parts[k] == "..") {
        dir = parentOf(dir);
        continue;
      }
      HostEntry e;
      if (!findEntry(dir, parts[k], style, &e) || (e.attributes & kAttrDirectory) == 0) return HostError::PathNotFound;
      dir = joinHostPath(dir, e.hostName);
    }
    if (!way.empty()) rememberFolder(way, dir);
  }
  std::string last = parts.empty() ? std::string() : parts.back();
  if (last.empty() || last == "." || last == "..") {
    resolveToDirectory(last == ".." ? parentOf(dir) : dir, out);
    return HostError::None;
  }
  out->hostDir = dir;
  out->lastName = last;
  HostEntry e;
  // The look the resolution took at the folder serves the name index, and a
  // spelling just found missing there is not looked for again.
  lendFolderLook(dir, looked.st_mode != 0 ? &looked : nullptr);
  knownMissing = missing == joinHostPath(dir, last) ? &missing : nullptr;
  bool exists = findEntry(dir, last, style, &e);
  lendFolderLook(dir, nullptr);
  knownMissing = nullptr;
  if (exists) {
    out->exists = true;
    out->entry = e;
    out->hostPath = joinHostPath(dir, e.hostName);
    return HostError::None;
  }
  // DOS makes the names it creates upper case and 8.3.
  out->hostPath = joinHostPath(dir, style == NameStyle::Short83 ? dosNameOf(last) : last);
  return HostError::None;
}

void rememberFoundEntry(const ResolvedPath& folder, NameStyle style, const HostEntry& entry) {
  found.waiting = true;
  found.style = style;
  found.way = folder.way;
  found.hostDir = folder.hostPath;
  found.entry = entry;
}

std::string targetFormOf(const std::string& hostPath, NameStyle style) {
  std::string form = "C:";
  std::string dir = "/";
  std::vector<std::string> parts = splitComponents(hostPath);
  if (parts.empty()) return form + "\\";
  for (const std::string& part : parts) {
    form += '\\';
    form += shownNameOf(dir, part, style);
    dir = joinHostPath(dir, part);
  }
  return form;
}
