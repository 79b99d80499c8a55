#include "fuzz_platform.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

FuzzPlatform fuzz;

namespace {

// Only the start of the console is kept: the checks look at the first lines.
constexpr size_t kConsoleCap = 4096;

struct OpenFile {
  std::string path;
  std::string* data = nullptr;  ///< the file's bytes in fuzz.files; deleting an open file is refused
  uint32_t position = 0;
  bool open = false;
  bool text = false;  ///< opened as an input text: reads may come in pieces
};

std::vector<OpenFile> handles;

OpenFile* handleOf(FileHandle file) {
  if (file.value < 0 || static_cast<size_t>(file.value) >= handles.size()) return nullptr;
  OpenFile* f = &handles[file.value];
  return f->open ? f : nullptr;
}

int openHandle(const std::string& path, FileHandle* file, bool text = false) {
  handles.push_back(OpenFile{path, &fuzz.files[path], 0, true, text});
  file->value = static_cast<intptr_t>(handles.size() - 1);
  return 0;
}

// An empty path or one that ends in a separator names a directory, no file.
bool namesAFile(const std::string& path) { return !path.empty() && path.back() != '\\'; }

}  // namespace

std::string str(const ShortText& t) { return std::string(t.chars, t.length); }
ShortText text(const std::string& bytes) { return makeText(bytes.data(), bytes.size()); }

void resetFuzzPlatform() {
  fuzz = FuzzPlatform{};
  fuzz.params.push_back(makeText("C:\\QLUME\\QLUME.EXE"));
  handles.clear();
}

int openFileCount() {
  int count = 0;
  for (const OpenFile& f : handles) count += f.open ? 1 : 0;
  return count;
}

void startPlatform(int, char**) {}

int consoleWriteBytes(const char* bytes, uint32_t count) {
  size_t room = kConsoleCap - fuzz.console.size();
  fuzz.console.append(bytes, count < room ? count : room);
  return 0;
}

int paramCount() { return static_cast<int>(fuzz.params.size()) - 1; }

ShortText paramStr(int n) {
  if (n < 0 || n >= static_cast<int>(fuzz.params.size())) return ShortText{};
  return fuzz.params[n];
}

void setFileOpenMode(int) {}

int openExistingFile(const ShortText& path, FileHandle* file) {
  std::string p = str(path);
  auto it = fuzz.files.find(p);
  if (!namesAFile(p) || it == fuzz.files.end()) return 2;
  fuzz.recordFilesOpened.push_back(FuzzOpen{p, static_cast<uint32_t>(it->second.size()), false});
  return openHandle(p, file);
}

int createFile(const ShortText& path, FileHandle* file) {
  std::string p = str(path);
  if (!namesAFile(p)) return 3;
  std::string& bytes = fuzz.files[p];
  if (fuzz.diskRoom >= 0) fuzz.diskRoom += static_cast<int64_t>(bytes.size());
  bytes.clear();
  fuzz.recordFilesOpened.push_back(FuzzOpen{p, 0, true});
  return openHandle(p, file);
}

int openTextFile(const ShortText& path, FileHandle* file) {
  std::string p = str(path);
  if (!namesAFile(p) || fuzz.files.count(p) == 0) return 2;
  return openHandle(p, file, true);
}

int readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  OpenFile* f = handleOf(file);
  if (f == nullptr) std::abort();
  const std::string& bytes = *f->data;
  uint32_t left = f->position < bytes.size() ? static_cast<uint32_t>(bytes.size()) - f->position : 0;
  uint32_t n = count < left ? count : left;
  if (f->text && fuzz.readChunk != 0 && n > fuzz.readChunk) n = fuzz.readChunk;
  std::memcpy(buffer, bytes.data() + f->position, n);
  f->position += n;
  *got = n;
  return 0;
}

// Growth beyond the file's end takes disk room; a write that finds too little
// stores what fits, as a full disk does.
int writeFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* written) {
  *written = 0;
  OpenFile* f = handleOf(file);
  if (f == nullptr) std::abort();
  std::string& data = *f->data;
  uint64_t n = count;
  if (fuzz.diskRoom >= 0) {
    uint64_t reach = data.size() + static_cast<uint64_t>(fuzz.diskRoom);
    uint64_t fits = reach > f->position ? reach - f->position : 0;
    if (n > fits) n = fits;
  }
  uint64_t end = f->position + n;
  if (n == 0 && count > 0) return fuzz.fullDiskCode;
  if (end > data.size()) {
    if (fuzz.diskRoom >= 0) fuzz.diskRoom -= static_cast<int64_t>(end - data.size());
    data.resize(end, '\0');
  }
  std::memcpy(&data[f->position], bytes, n);
  f->position += static_cast<uint32_t>(n);
  *written = static_cast<uint32_t>(n);
  return n < count ? fuzz.fullDiskCode : 0;
}

int seekFile(FileHandle file, uint32_t position) {
  OpenFile* f = handleOf(file);
  if (f == nullptr) std::abort();
  f->position = position;
  return 0;
}

int fileSize(FileHandle file, uint32_t* size) {
  OpenFile* f = handleOf(file);
  if (f == nullptr) std::abort();
  *size = static_cast<uint32_t>(f->data->size());
  f->position = *size;
  return 0;
}

int truncateFile(FileHandle file, uint32_t size) {
  OpenFile* f = handleOf(file);
  if (f == nullptr) std::abort();
  std::string& data = *f->data;
  if (fuzz.diskRoom >= 0 && size < data.size()) fuzz.diskRoom += static_cast<int64_t>(data.size() - size);
  data.resize(size, '\0');
  f->position = size;
  return 0;
}

// Closing a handle twice or one never opened is a fault of the caller.
int closeFile(FileHandle file) {
  OpenFile* f = handleOf(file);
  if (f == nullptr) std::abort();
  f->open = false;
  return 0;
}

// The targets refuse to delete an open file; the core must close it first.
int deleteFile(const ShortText& path) {
  auto it = fuzz.files.find(str(path));
  if (it == fuzz.files.end()) return 2;
  for (const OpenFile& f : handles) {
    if (f.open && f.data == &it->second) std::abort();
  }
  if (fuzz.diskRoom >= 0) fuzz.diskRoom += static_cast<int64_t>(it->second.size());
  fuzz.files.erase(it);
  return 0;
}

bool findFirst(const ShortText&, ShortText*) { return false; }
bool findNext(ShortText*) { return false; }

ShortText expandPath(const ShortText& path) { return path; }

void readLocalDate(int32_t* year, int32_t* month, int32_t* day) { *year = 2000, *month = 1, *day = 5; }
void readLocalTime(int32_t* hour, int32_t* minute, int32_t* second) { *hour = 9, *minute = 7, *second = 3; }
int32_t tickCount() { return 0; }
bool releaseTimeSlice(int) { return false; }
int32_t freeMemory() { return fuzz.freeMemory; }

void exitProcess(int code) {
  fuzz.exitCode = code;
  if (fuzz.exitJump == nullptr) std::abort();
  std::longjmp(*fuzz.exitJump, 1);
}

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
