#pragma once
// A fresh host directory per test, made the current directory for the test's
// length, with helpers to lay out files in it.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qpXXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    root_ = buffer.data();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_);
    // Give back write permission so that everything can be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      if (!entry.is_symlink()) chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    }
    chmod(root_.c_str(), 0755);
    std::filesystem::remove_all(root_);
  }

  /// Writes a host file below the test directory; mode 0444 makes it read-only.
  void writeHostFile(const std::string& name, const std::string& content = "text\r\n", mode_t mode = 0644) {
    std::string path = root_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    chmod(path.c_str(), mode);
  }

  void makeHostDir(const std::string& name) { std::filesystem::create_directories(root_ + "/" + name); }

  std::string readHostFile(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool hostFileExists(const std::string& name) { return std::filesystem::exists(root_ + "/" + name); }

  /// The names in the test directory, as the host spells them.
  std::vector<std::string> hostNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string root_;
  std::filesystem::path previous_;
};

/// Host arguments for startPlatform: a program word, then the given words.
struct HostArgs {
  explicit HostArgs(const std::vector<std::string>& words) : storage(words) {
    storage.insert(storage.begin(), "prog");
    for (std::string& s : storage) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(storage.size()); }
  char** argv() { return pointers.data(); }

  std::vector<std::string> storage;
  std::vector<char*> pointers;
};

/// Runs body in a child process whose files may not grow past sizeLimit bytes,
/// which is how a full disk shows to a write; gives body's result (0 to 255),
/// or -1 when the child did not end normally.
inline int runWithFileSizeLimit(uint64_t sizeLimit, const std::function<int()>& body) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{sizeLimit, sizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
