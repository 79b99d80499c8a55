#include "fake_platform.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/target.h"

FakePlatform fake;

namespace {

struct OpenFile {
  std::string path;
  std::string* data = nullptr;  ///< the file's bytes in fake.files; deleting an open file is refused
  uint32_t position = 0;
  bool open = false;
  bool text = false;      ///< opened as an input text: reads may come in pieces
  bool readOnly = false;  ///< writes are refused, as the target refuses them
  bool held = false;      ///< no other opener gets the file while it is open
};

// Result codes as the target stood in for gives them: errno values on Linux,
// the numbers Windows, OS/2 and DOS share elsewhere.
constexpr bool kLinux = kTarget == Target::Linux;
constexpr int kFileNotFound = kLinux ? ENOENT : 2;
constexpr int kPathNotFound = kLinux ? ENOTDIR : 3;
constexpr int kAccessDenied = kLinux ? EBADF : 5;
constexpr int kSharingViolation = kLinux ? EWOULDBLOCK : 32;
constexpr int kFileExists = kLinux ? EEXIST : 80;
constexpr int kDiskFull = kLinux ? ENOSPC : 112;
// Linux tells the case of a letter apart; the other targets do not.
constexpr bool kFoldsCase = !kLinux;
// Linux separates folders by a slash alone; the other targets take a backslash too.
constexpr const char* kSeparators = kLinux ? "/" : "\\/";

std::vector<OpenFile> handles;
int openMode = kStateFileMode;
int madeDirs = 0;

OpenFile& handleOf(FileHandle file) {
  // A handle never opened or closed already is a fault of the caller.
  if (file.value < 0 || static_cast<size_t>(file.value) >= handles.size()) std::abort();
  OpenFile& f = handles[static_cast<size_t>(file.value)];
  if (!f.open) std::abort();
  return f;
}

bool heldByAnOpening(const std::string* data) {
  for (const OpenFile& f : handles) {
    if (f.open && f.held && f.data == data) return true;
  }
  return false;
}

int openHandle(const std::string& path, FileHandle* file, bool text, bool readOnly, bool held = false) {
  if (heldByAnOpening(&fake.files[path])) return kSharingViolation;
  handles.push_back(OpenFile{path, &fake.files[path], 0, true, text, readOnly, held});
  file->value = static_cast<intptr_t>(handles.size() - 1);
  return 0;
}

bool isSeparator(char c) { return c != '\0' && std::strchr(kSeparators, c) != nullptr; }

// An empty path or one that ends in a separator names a folder, no file.
bool namesAFile(const std::string& path) { return !path.empty() && !isSeparator(path.back()); }

bool folderExists(const std::string& path) {
  if (fake.folders.empty()) return true;
  size_t cut = path.find_last_of(kSeparators);
  return cut != std::string::npos && fake.folders.count(path.substr(0, cut + 1)) != 0;
}

// How many of count bytes written at position fit within the limits.
uint64_t bytesThatFit(const std::string& data, uint32_t position, uint32_t count) {
  uint64_t n = count;
  if (fake.diskRoom >= 0) {
    uint64_t reach = data.size() + static_cast<uint64_t>(fake.diskRoom);
    uint64_t fits = reach > position ? reach - position : 0;
    if (n > fits) n = fits;
  }
  if (fake.fileSizeLimit >= 0) {
    uint64_t limit = static_cast<uint64_t>(fake.fileSizeLimit);
    uint64_t fits = limit > position ? limit - position : 0;
    if (n > fits) n = fits;
  }
  return n;
}

}  // namespace

void resetFakePlatform() {
  fake = FakePlatform{};
  fake.params.push_back(kLinux ? "/usr/bin/qlume" : "C:\\QLUME\\QLUME.EXE");
  fake.fullDiskCode = kDiskFull;
  handles.clear();
  openMode = kStateFileMode;
}

int openFileCount() {
  int count = 0;
  for (const OpenFile& f : handles) count += f.open ? 1 : 0;
  return count;
}

std::string makeFakeDir() {
  std::string number = std::to_string(++madeDirs);
  std::string dir = kLinux ? "/test" + number + "/" : "C:\\TEST" + number + "\\";
  fake.folders.insert(dir);
  return dir;
}

std::string fakeFileBytes(const std::string& path) {
  auto it = fake.files.find(path);
  return it == fake.files.end() ? std::string() : it->second;
}

void putFakeFile(const std::string& path, const std::string& bytes) { fake.files[path] = bytes; }

bool fakeFileExists(const std::string& path) { return fake.files.count(path) != 0; }

void startPlatform(int, char**) {}

int consoleWriteBytes(const char* bytes, uint32_t count) {
  size_t room = fake.console.size() < fake.consoleCap ? fake.consoleCap - fake.console.size() : 0;
  fake.console.append(bytes, count < room ? count : room);
  return 0;
}

int errorWriteBytes(const char* bytes, uint32_t count) {
  fake.errors.append(bytes, count);
  return 0;
}

ShortText systemErrorText(int code) { return text("error " + std::to_string(code)); }

int paramCount() { return static_cast<int>(fake.params.size()) - 1; }

ShortText paramStr(int n) {
  if (n < 0 || n >= static_cast<int>(fake.params.size())) return ShortText{};
  return text(fake.params[static_cast<size_t>(n)]);
}

const char* paramWhole(int n) {
  if (n < 0 || n >= static_cast<int>(fake.params.size())) return nullptr;
  const std::string& word = fake.params[static_cast<size_t>(n)];
  return word.size() > 255 ? word.c_str() : nullptr;
}

void setFileOpenMode(int mode) { openMode = mode; }

int openExistingFile(const PathText& path, FileHandle* file) {
  std::string p = str(path);
  auto it = fake.files.find(p);
  if (!namesAFile(p) || it == fake.files.end()) return kFileNotFound;
  fake.recordFilesOpened.push_back(FakeOpen{p, static_cast<uint32_t>(it->second.size()), false});
  return openHandle(p, file, false, openMode != kStateFileMode);
}

int createFile(const PathText& path, FileHandle* file) {
  std::string p = str(path);
  if (!namesAFile(p) || !folderExists(p)) return kPathNotFound;
  std::string& bytes = fake.files[p];
  if (fake.diskRoom >= 0) fake.diskRoom += static_cast<int64_t>(bytes.size());
  bytes.clear();
  fake.recordFilesOpened.push_back(FakeOpen{p, 0, true});
  return openHandle(p, file, false, false);
}

int openTextFile(const PathText& path, FileHandle* file) {
  std::string p = str(path);
  if (!namesAFile(p) || fake.files.count(p) == 0) return kFileNotFound;
  return openHandle(p, file, true, true);
}

int openStandardInput(FileHandle*) { return kFileNotFound; }

int readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* got) {
  OpenFile& f = handleOf(file);
  const std::string& bytes = *f.data;
  uint32_t left = f.position < bytes.size() ? static_cast<uint32_t>(bytes.size()) - f.position : 0;
  uint32_t n = count < left ? count : left;
  std::memcpy(buffer, bytes.data() + f.position, n);
  f.position += n;
  *got = n;
  return 0;
}

// Growth beyond the file's end takes disk room; a write that finds too little
// stores what fits, as a full disk does.
int writeFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* written) {
  *written = 0;
  OpenFile& f = handleOf(file);
  if (f.readOnly) return kAccessDenied;
  std::string& data = *f.data;
  uint64_t n = bytesThatFit(data, f.position, count);
  if (n == 0 && count > 0) return fake.fullDiskCode;
  uint64_t end = f.position + n;
  if (end > data.size()) {
    if (fake.diskRoom >= 0) fake.diskRoom -= static_cast<int64_t>(end - data.size());
    data.resize(end, '\0');
  }
  std::memcpy(&data[f.position], bytes, n);
  f.position += static_cast<uint32_t>(n);
  *written = static_cast<uint32_t>(n);
  return n < count ? fake.fullDiskCode : 0;
}

int seekFile(FileHandle file, uint32_t position) {
  handleOf(file).position = position;
  return 0;
}

int writeFileAt(FileHandle file, uint32_t position, const void* bytes, uint32_t count, uint32_t* written) {
  handleOf(file).position = position;
  return writeFile(file, bytes, count, written);
}

int fileSize(FileHandle file, uint32_t* size) {
  OpenFile& f = handleOf(file);
  *size = static_cast<uint32_t>(f.data->size());
  f.position = *size;
  return 0;
}

int truncateFile(FileHandle file, uint32_t size) {
  OpenFile& f = handleOf(file);
  if (f.readOnly) return kAccessDenied;
  std::string& data = *f.data;
  if (fake.diskRoom >= 0 && size < data.size()) fake.diskRoom += static_cast<int64_t>(data.size() - size);
  data.resize(size, '\0');
  f.position = size;
  return 0;
}

int closeFile(FileHandle file) {
  handleOf(file).open = false;
  return 0;
}

// The targets refuse to delete an open file; the portable code must close it first.
int deleteFile(const PathText& path) {
  auto it = fake.files.find(str(path));
  if (it == fake.files.end()) return kFileNotFound;
  for (const OpenFile& f : handles) {
    if (f.open && f.data == &it->second) std::abort();
  }
  if (fake.diskRoom >= 0) fake.diskRoom += static_cast<int64_t>(it->second.size());
  fake.files.erase(it);
  return 0;
}

FileFault fileFault(int code) {
  switch (code) {
    case kFileNotFound:
    case kPathNotFound:
      return FileFault::Missing;
    case kFileExists:
      return FileFault::Exists;
    case kSharingViolation:
      return FileFault::Held;
    default:
      return FileFault::Other;
  }
}

int createNewFile(const PathText& path, FileHandle* file) {
  std::string p = str(path);
  if (!namesAFile(p) || !folderExists(p)) return kPathNotFound;
  if (fake.files.count(p) != 0) return kFileExists;
  fake.recordFilesOpened.push_back(FakeOpen{p, 0, true});
  return openHandle(p, file, false, false, true);
}

int openHeldFile(const PathText& path, FileHandle* file) {
  std::string p = str(path);
  auto it = fake.files.find(p);
  if (!namesAFile(p) || it == fake.files.end()) return kFileNotFound;
  for (const OpenFile& f : handles) {
    if (f.open && f.data == &it->second) return kSharingViolation;
  }
  fake.recordFilesOpened.push_back(FakeOpen{p, static_cast<uint32_t>(it->second.size()), false});
  return openHandle(p, file, false, false, true);
}

// Open files keep their bytes: the map's node moves to the new name whole.
int renameFile(const PathText& from, const PathText& to) {
  std::string f = str(from);
  std::string t = str(to);
  auto it = fake.files.find(f);
  if (it == fake.files.end()) return kFileNotFound;
  if (!namesAFile(t) || !folderExists(t)) return kPathNotFound;
  if (fake.files.count(t) != 0) return kFileExists;
  if (heldByAnOpening(&it->second)) return kSharingViolation;
  auto node = fake.files.extract(it);
  node.key() = t;
  fake.files.insert(std::move(node));
  for (OpenFile& h : handles) {
    if (h.path == f) h.path = t;
  }
  return 0;
}

int renameHeldFile(FileHandle file, const PathText& from, const PathText& to) {
  closeFile(file);
  return renameFile(from, to);
}

namespace {

char caseOf(char c) {
  if (kFoldsCase && c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  return c;
}

// One rule for every mask: "*" any run of characters, "?" any one, every other
// character itself, by the target's case rule.
bool matches(const char* pattern, const char* name) {
  for (; *pattern != '\0'; ++pattern, ++name) {
    if (*pattern == '*') {
      for (const char* rest = name;; ++rest) {
        if (matches(pattern + 1, rest)) return true;
        if (*rest == '\0') return false;
      }
    }
    if (*name == '\0' || (*pattern != '?' && caseOf(*pattern) != caseOf(*name))) return false;
  }
  return *name == '\0';
}

bool sameFolder(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (caseOf(a[i]) != caseOf(b[i]) && !(isSeparator(a[i]) && isSeparator(b[i]))) return false;
  }
  return true;
}

/// The names of the files directly in folder (with its trailing separator, or
/// empty) that match pattern, in the order of their bytes.
std::vector<std::string> filesMatching(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  for (const auto& [path, bytes] : fake.files) {
    size_t cut = path.find_last_of(kSeparators);
    std::string dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    std::string name = path.substr(dir.size());
    if (sameFolder(dir, folder) && matches(pattern.c_str(), name.c_str())) names.push_back(name);
  }
  return names;
}

/// A running search or listing: the names it found, and the next to give.
struct Walk {
  std::vector<std::string> names;
  size_t next = 0;
};

Walk search;
Walk listing;

bool giveNext(Walk* walk, ShortText* name) {
  if (walk->next >= walk->names.size()) return false;
  *name = text(walk->names[walk->next++]);
  return true;
}

}  // namespace

bool findFirst(const PathText& mask, ShortText* name) {
  std::string m = str(mask);
  size_t cut = m.find_last_of(kSeparators);
  std::string folder = cut == std::string::npos ? std::string() : m.substr(0, cut + 1);
  search = Walk{filesMatching(folder, m.substr(folder.size())), 0};
  return giveNext(&search, name);
}

bool findNext(ShortText* name) { return giveNext(&search, name); }

bool listFirst(const PathText& folder, ShortText* name) {
  listing = Walk{filesMatching(str(folder), "*"), 0};
  return giveNext(&listing, name);
}

bool listNext(ShortText* name) { return giveNext(&listing, name); }

PathText expandPath(const PathText& path) { return path; }

void readLocalDate(int32_t* year, int32_t* month, int32_t* day) {
  *year = fake.date[0], *month = fake.date[1], *day = fake.date[2];
}

void readLocalTime(int32_t* hour, int32_t* minute, int32_t* second) {
  *hour = fake.time[0], *minute = fake.time[1], *second = fake.time[2];
}

int32_t tickCount() {
  if (fake.tickQueue.empty()) return fake.tick;
  int32_t tick = fake.tickQueue.front();
  fake.tickQueue.pop_front();
  return tick;
}

bool releaseTimeSlice(int count) {
  fake.timeSliceReleases += count;
  return false;
}

void pauseMilliseconds(int32_t milliseconds) {
  ++fake.pauses;
  fake.pausedMilliseconds += milliseconds;
  if (fake.pauseHook) fake.pauseHook(fake.pauses);
}

int32_t freeMemory() { return fake.freeMemory; }

void exitProcess(int code) {
  fake.exitCode = code;
  if (fake.exitJump != nullptr) std::longjmp(*fake.exitJump, 1);
  std::fwrite(fake.console.data(), 1, fake.console.size(), stderr);
  std::fflush(stderr);
  _exit(code);
}

bool inOs2DosSession() { return false; }
void setWindowTitle() {}
void restoreWindowTitle() {}

bool consoleIsTerminal() { return true; }
bool consoleShowsUtf8() { return false; }
// Windows, OS/2 and DOS keep the state file in the program's folder; Linux in
// the user's state folder, made when missing.
int stateFolder(PathText* folder) {
  if (kLinux) {
    if (!fake.folders.empty()) fake.folders.insert(kFakeLinuxStateFolder);
    *folder = makePath(kFakeLinuxStateFolder);
    return 0;
  }
  const std::string& program = fake.params[0];
  *folder = makePath(program.c_str(), program.rfind('\\') + 1);
  return 0;
}
int32_t utcOffsetMinutes(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

// The rename of a file another process has open already fails here. Linux
// takes no file under a tossers' name: one that stands there is in use.
int claimFile(const PathText& from, const PathText& to) {
  if (!kLinux) return renameFile(from, to);
  return fake.files.count(str(from)) != 0 ? kSharingViolation : kFileNotFound;
}

// Nothing here asks a run to stop part way.
int stopSignal() { return 0; }

int checkPrivateFolder(const PathText&) { return 0; }

namespace {

// 1970-01-01 in days since 0000-03-01 of the proleptic Gregorian calendar.
constexpr int64_t kEpochDay = 719468;

int64_t dayNumber(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yearOfEra = year - era * 400;
  int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - kEpochDay;
}

}  // namespace

// Linux reads the clock as UTC and shows it in the zone fake.utcOffsetMinutes
// names; the other targets know local time alone.
int64_t utcClockSeconds() {
  if (!kLinux) return 0;
  int64_t local = dayNumber(fake.date[0], fake.date[1], fake.date[2]) * 86400 + fake.time[0] * 3600 +
                  fake.time[1] * 60 + fake.time[2];
  return local - int64_t{fake.utcOffsetMinutes} * 60;
}

LocalTime localTimeOf(int64_t utcSecond) {
  if (!kLinux) return LocalTime{};
  int64_t local = utcSecond + int64_t{fake.utcOffsetMinutes} * 60;
  int64_t days = (local >= 0 ? local : local - 86399) / 86400;
  int64_t rest = local - days * 86400;
  days += kEpochDay;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t dayOfEra = days - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  LocalTime t;
  t.day = static_cast<int32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  t.month = static_cast<int32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  t.year = static_cast<int32_t>(yearOfEra + era * 400 + (t.month <= 2));
  t.hour = static_cast<int32_t>(rest / 3600);
  t.minute = static_cast<int32_t>(rest / 60 % 60);
  t.second = static_cast<int32_t>(rest % 60);
  t.utcOffsetMinutes = fake.utcOffsetMinutes;
  return t;
}
uint32_t runMark() { return 0; }
