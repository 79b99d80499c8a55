#pragma once
// A fresh host directory per test, made the current directory for the test's
// length, with helpers to lay out files in it. Portable: the same fixture
// serves the stand-in layers and the POSIX layer on this host and the Windows
// layer under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    std::filesystem::path made;
    for (int attempt = 0; attempt < 100 && made.empty(); ++attempt) {
      std::filesystem::path candidate = base / ("qp" + std::to_string(random() % 100000000u));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) made = candidate;
    }
    ASSERT_FALSE(made.empty());
    root_ = made.string();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_);
    // Give back write permission so that everything can be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      if (!entry.is_symlink()) setMode(entry.path(), entry.is_directory() ? 0755 : 0644);
    }
    setMode(root_, 0755);
    std::filesystem::remove_all(root_);
  }

  /// Writes a host file below the test directory; mode 0444 makes it read-only.
  void writeHostFile(const std::string& name, const std::string& content = "text\r\n", int mode = 0644) {
    std::string path = root_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    setMode(path, mode);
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
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  /// Sets the permission bits; on Windows only the owner's write bit counts (the
  /// read-only attribute).
  static void setMode(const std::filesystem::path& path, int mode) {
    std::error_code ignored;
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode),
                                 std::filesystem::perm_options::replace, ignored);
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

/// What runWithFileSizeLimit gives where the host cannot limit a file's size.
inline constexpr int kNoFileSizeLimit = -2;

/// Runs body where files may not grow past sizeLimit bytes, which is how a full
/// disk shows to a write; gives body's result (0 to 255), -1 when body did not
/// end normally, or kNoFileSizeLimit. Each host has its own way (a file per
/// host, chosen by the build).
int runWithFileSizeLimit(uint64_t sizeLimit, const std::function<int()>& body);

/// False where the host lets a program write a read-only file (Wine run by
/// root): what a layer answers to a writer of such a file cannot be seen there.
bool readOnlyKeepsWritersOut();
