#include "fake_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/platform.h"

std::string fakeConsole;
std::vector<std::string> fakeParams;
std::vector<std::string> fakeFoundNames;
int32_t fakeDate[3];
int32_t fakeTime[3];
int32_t fakeTick;
std::deque<int32_t> fakeTickQueue;
int32_t fakeFreeMemory;
int fakeTimeSliceReleases;
static size_t foundIndex;
static int openMode = 2;

void resetFakePlatform() {
  fakeConsole.clear();
  fakeParams = {"C:\\QLUME\\QLUME.EXE"};
  fakeFoundNames.clear();
  fakeDate[0] = 2000, fakeDate[1] = 1, fakeDate[2] = 5;
  fakeTime[0] = 9, fakeTime[1] = 7, fakeTime[2] = 3;
  fakeTick = 0;
  fakeTickQueue.clear();
  fakeFreeMemory = 16 * 1024 * 1024;
  fakeTimeSliceReleases = 0;
  foundIndex = 0;
}

std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Every folder made for a test goes again when the test program ends.
static std::vector<std::string>& madeDirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

static void removeMadeDirs() {
  std::error_code ignored;
  for (const std::string& dir : madeDirs()) std::filesystem::remove_all(dir, ignored);
}

std::string makeTempDir() {
  char pattern[] = "/tmp/qlume-unit-XXXXXX";
  std::string dir = mkdtemp(pattern);
  if (madeDirs().empty()) std::atexit(removeMadeDirs);
  madeDirs().push_back(dir);
  return dir + "/";
}

static std::string hostPath(const ShortText& path) {
  std::string p(path.chars, path.length);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

static int errorCode() { return errno == ENOSPC ? 112 : errno; }

void startPlatform(int, char**) {}

int consoleWriteBytes(const char* bytes, uint32_t count) {
  fakeConsole.append(bytes, count);
  return 0;
}

int paramCount() { return static_cast<int>(fakeParams.size()) - 1; }

ShortText paramStr(int n) {
  if (n < 0 || n >= static_cast<int>(fakeParams.size())) return ShortText{};
  return makeText(fakeParams[n].data(), fakeParams[n].size());
}

void setFileOpenMode(int mode) { openMode = mode; }

static int openWith(const ShortText& path, int flags, FileHandle* file) {
  int fd = open(hostPath(path).c_str(), flags, 0644);
  if (fd < 0) return errorCode();
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return 5;
  }
  file->value = fd;
  return 0;
}

int openExistingFile(const ShortText& path, FileHandle* file) {
  return openWith(path, openMode == 2 ? O_RDWR : O_RDONLY, file);
}
int createFile(const ShortText& path, FileHandle* file) { return openWith(path, O_RDWR | O_CREAT | O_TRUNC, file); }
int openTextFile(const ShortText& path, FileHandle* file) { return openWith(path, O_RDONLY, file); }

int readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* got) {
  ssize_t n = read(static_cast<int>(file.value), buffer, count);
  *got = n < 0 ? 0 : static_cast<uint32_t>(n);
  return n < 0 ? errorCode() : 0;
}

int writeFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* written) {
  ssize_t n = write(static_cast<int>(file.value), bytes, count);
  *written = n < 0 ? 0 : static_cast<uint32_t>(n);
  return n < 0 ? errorCode() : 0;
}

int seekFile(FileHandle file, uint32_t position) {
  return lseek(static_cast<int>(file.value), position, SEEK_SET) < 0 ? errorCode() : 0;
}

int fileSize(FileHandle file, uint32_t* size) {
  off_t end = lseek(static_cast<int>(file.value), 0, SEEK_END);
  if (end < 0) return errorCode();
  *size = static_cast<uint32_t>(end);
  return 0;
}

int truncateFile(FileHandle file, uint32_t size) {
  if (ftruncate(static_cast<int>(file.value), size) != 0) return errorCode();
  return seekFile(file, size);
}

int closeFile(FileHandle file) { return close(static_cast<int>(file.value)) == 0 ? 0 : errorCode(); }
int deleteFile(const ShortText& path) { return unlink(hostPath(path).c_str()) == 0 ? 0 : errorCode(); }

bool findFirst(const ShortText&, ShortText* name) {
  foundIndex = 0;
  return findNext(name);
}

bool findNext(ShortText* name) {
  if (foundIndex >= fakeFoundNames.size()) return false;
  *name = makeText(fakeFoundNames[foundIndex].c_str());
  ++foundIndex;
  return true;
}

ShortText expandPath(const ShortText& path) { return path; }

void readLocalDate(int32_t* year, int32_t* month, int32_t* day) {
  *year = fakeDate[0], *month = fakeDate[1], *day = fakeDate[2];
}
void readLocalTime(int32_t* hour, int32_t* minute, int32_t* second) {
  *hour = fakeTime[0], *minute = fakeTime[1], *second = fakeTime[2];
}
int32_t tickCount() {
  if (fakeTickQueue.empty()) return fakeTick;
  int32_t tick = fakeTickQueue.front();
  fakeTickQueue.pop_front();
  return tick;
}
bool releaseTimeSlice(int count) {
  fakeTimeSliceReleases += count;
  return false;
}
int32_t freeMemory() { return fakeFreeMemory; }

// Death tests see the console on stderr.
void exitProcess(int code) {
  std::fwrite(fakeConsole.data(), 1, fakeConsole.size(), stderr);
  std::fflush(stderr);
  _exit(code);
}

bool inOs2DosSession() { return false; }
void setWindowTitle() {}
void restoreWindowTitle() {}

bool consoleIsTerminal() { return true; }
bool consoleShowsUtf8() { return false; }
int userStateFolder(ShortText* folder) {
  *folder = ShortText{};
  return 0;
}
int32_t utcOffsetMinutes(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
