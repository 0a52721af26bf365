#pragma once
// Helpers of the file library's tests: a scratch folder, files written from
// bytes, wide paths, a file-size limit and the shared owned columns.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filelib/filelib.h"
#include "support/owned_columns.h"
#include "support/scratch_dir.h"

namespace fl_test {

using velamor::testing::widen;

// A scratch folder of the test, /tmp/velamor-filelib-XXXXXX.
class ScratchDir : public velamor::testing::ScratchDir {
 public:
  ScratchDir() : velamor::testing::ScratchDir("velamor-filelib") {}
};

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// While it lives, files this process writes may grow to `bytes` only;
// writing past that fails (the signal it would raise is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_), 0);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
  void (*old_handler_)(int) = nullptr;
};

// Sets of columns that free themselves, shared with the other tests.
using Columns = velamor::testing::OwnedColumns;

// What an import of a file into columns gave back: its result, the
// context's status and message, and the rows it read.
struct Outcome {
  int result = -1;
  int status = -1;
  std::wstring message;
  int rows = -1;
};

// Imports `path` into `cols` (the first `count` of them, all by default)
// on a context of its own that runs no message pump.
inline Outcome import(const std::wstring& path, Columns& cols, wchar_t sep, int skip = 0, int titles = 0,
                      wchar_t* note = nullptr, int count = -1) {
  MathContext ctx;
  ml_init(&ctx);
  ctx.pump = 0;
  int n = count < 0 ? cols.count() : count;
  Outcome o;
  o.result = fl_import_asciiv(path.c_str(), cols.data(), &n, &o.rows, note, sep, skip, titles, &ctx);
  o.status = ctx.status;
  o.message = ctx.message;
  return o;
}

}  // namespace fl_test
