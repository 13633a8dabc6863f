#include "testing/temporary_directory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

void TemporaryDirectoryTest::SetUp() {
  // A new name each time, made only if nothing has it, on every system.
  std::random_device random;
  for (int attempt = 0; attempt < 100 && directory.empty(); ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("quorlin-test-" + std::to_string(random()));
    std::error_code exists;
    if (fs::create_directory(candidate, exists)) directory = candidate.string();
  }
  ASSERT_FALSE(directory.empty());
  // Readable by all, as a folder made by hand is, for the steps that tests run as another user.
  fs::permissions(directory, fs::perms(0755));
}

void TemporaryDirectoryTest::TearDown() {
  if (directory.empty()) return;
  // Write permission back on everything: a directory without it keeps its files, and on Windows a
  // read-only file cannot be removed.
  std::error_code ignored;
  fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::recursive_directory_iterator(directory, ignored))
    if (!entry.is_symlink(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(directory, ignored);
}

std::string TemporaryDirectoryTest::path(const std::string& name) const { return directory + "/" + name; }

std::vector<std::string> TemporaryDirectoryTest::names(const std::string& folder) const {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder.empty() ? directory : path(folder)))
    out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
