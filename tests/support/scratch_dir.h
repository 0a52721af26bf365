// A scratch folder that a test owns: made fresh under /tmp with a name of
// its own, removed with everything in it when the test ends. Files are
// written into it from bytes; paths come narrow or wide (test paths are
// ASCII). Qt-free.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace velamor::testing {

// A wide path from an ASCII one.
inline std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class ScratchDir {
 public:
  // `prefix` names the folder: /tmp/<prefix>-XXXXXX.
  explicit ScratchDir(const std::string& prefix = "velamor-test") {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    dir_ = made != nullptr ? made : "/tmp";
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::wstring wpath(const std::string& name) const { return widen(path(name)); }

  // Writes the bytes to a file of the folder; returns its wide path.
  std::wstring write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
    return wpath(name);
  }
  std::wstring write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    return write(name, std::string(bytes.begin(), bytes.end()));
  }

  // A file on a path of `length` characters (300 and more) in nested folders
  // of the scratch folder, its name ending in `ext` and holding `bytes`.
  // Beside it, for each of `cuts`, a different file named by the path's
  // first that many characters and holding `trap`: a program that cuts the
  // path there reads or writes that file instead. The cuts fall inside the
  // file's name, which the folders leave at least 40 characters before the
  // first cut. Returns the whole path.
  std::wstring write_long(const std::string& ext, const std::string& bytes, const std::string& trap,
                          std::initializer_list<size_t> cuts, size_t length = 320) const {
    size_t first_cut = length;
    for (size_t c : cuts) first_cut = c < first_cut ? c : first_cut;
    std::string folder = dir_;
    for (int level = 0; folder.size() + 61 < first_cut - 40; ++level)
      folder += "/" + std::string(60, char('a' + level));
    EXPECT_TRUE(std::filesystem::create_directories(folder) || std::filesystem::is_directory(folder));
    folder += "/";
    const size_t stem = length - folder.size() - ext.size();
    const std::string path = folder + "s" + std::string(stem - 1, 'x') + ext;
    for (size_t c : cuts) std::ofstream(path.substr(0, c), std::ios::binary) << trap;
    std::ofstream(path, std::ios::binary) << bytes;
    return widen(path);
  }

 private:
  std::string dir_;
};

}  // namespace velamor::testing
