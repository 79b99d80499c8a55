#include "memory_platform.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/platform.h"

namespace {

struct OpenFile {
  std::string* bytes = nullptr;
  size_t position = 0;
};

std::map<std::string, std::string> files;
std::vector<OpenFile> handles;

std::string key(const ShortText& path) { return std::string(path.chars, path.length); }

int openAs(const ShortText& path, bool create, FileHandle* file) {
  auto found = files.find(key(path));
  if (found == files.end() && !create) return 2;  // file not found
  std::string& bytes = files[key(path)];
  if (create) bytes.clear();
  handles.push_back(OpenFile{&bytes, 0});
  file->value = static_cast<intptr_t>(handles.size() - 1);
  return 0;
}

OpenFile& openFile(FileHandle file) { return handles[static_cast<size_t>(file.value)]; }

}  // namespace

void putMemoryFile(const std::string& path, const std::string& bytes) { files[path] = bytes; }
void clearMemoryFiles() {
  files.clear();
  handles.clear();
}

void startPlatform(int, char**) {}
int consoleWriteBytes(const char*, uint32_t) { return 0; }
int paramCount() { return 0; }
ShortText paramStr(int) { return ShortText{}; }

void setFileOpenMode(int) {}
int openExistingFile(const ShortText& path, FileHandle* file) { return openAs(path, false, file); }
int createFile(const ShortText& path, FileHandle* file) { return openAs(path, true, file); }
int openTextFile(const ShortText& path, FileHandle* file) { return openAs(path, false, file); }

int readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* got) {
  OpenFile& f = openFile(file);
  size_t left = f.bytes->size() - f.position;
  *got = static_cast<uint32_t>(left < count ? left : count);
  std::memcpy(buffer, f.bytes->data() + f.position, *got);
  f.position += *got;
  return 0;
}

int writeFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* written) {
  OpenFile& f = openFile(file);
  if (f.bytes->size() < f.position + count) f.bytes->resize(f.position + count);
  std::memcpy(f.bytes->data() + f.position, bytes, count);
  f.position += count;
  *written = count;
  return 0;
}

int seekFile(FileHandle file, uint32_t position) {
  openFile(file).position = position;
  return 0;
}

int fileSize(FileHandle file, uint32_t* size) {
  *size = static_cast<uint32_t>(openFile(file).bytes->size());
  openFile(file).position = *size;
  return 0;
}

int truncateFile(FileHandle file, uint32_t size) {
  openFile(file).bytes->resize(size);
  return seekFile(file, size);
}

int closeFile(FileHandle) { return 0; }
int deleteFile(const ShortText& path) { return files.erase(key(path)) == 1 ? 0 : 2; }

bool findFirst(const ShortText&, ShortText*) { return false; }
bool findNext(ShortText*) { return false; }
ShortText expandPath(const ShortText& path) { return path; }

void readLocalDate(int32_t* year, int32_t* month, int32_t* day) {
  *year = 2000;
  *month = 1;
  *day = 5;
}
void readLocalTime(int32_t* hour, int32_t* minute, int32_t* second) {
  *hour = 9;
  *minute = 7;
  *second = 3;
}
int32_t tickCount() { return 0; }
bool releaseTimeSlice(int) { return false; }

int32_t freeMemory() { return 64 * 1024 * 1024; }
void exitProcess(int code) { std::exit(code); }

bool inOs2DosSession() { return false; }
void setWindowTitle() {}
void restoreWindowTitle() {}

// The Linux program's console queries, state folder and time zone: these
// programs stand in for the three targets that know none of them.
bool consoleIsTerminal() { return true; }
bool consoleShowsUtf8() { return false; }
int userStateFolder(ShortText* folder) {
  *folder = ShortText{};
  return 0;
}
int32_t utcOffsetMinutes(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
