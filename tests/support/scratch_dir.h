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

 private:
  std::string dir_;
};

}  // namespace velamor::testing
