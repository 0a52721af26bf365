// Files written whole, both through an unnamed temporary file and through
// a named one beside the target (as where the file system has no unnamed
// files): the rename, the permissions kept (links are kept by the same
// writer, tested through the export), every failure leaving the previous
// file whole, and a writer killed in mid-write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "fl_test_files.h"
#include "support/temporary_files.h"

using fl_test::ScratchDir;
using velamor::testing::TemporaryWay;

namespace {

int files_in(const ScratchDir& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path(""))) n += e.is_symlink() ? 0 : 1;
  return n;
}

// Each test runs once for each way of making the temporary file.
class ReplaceFile : public ::testing::TestWithParam<TemporaryWay> {
 protected:
  void SetUp() override {
    if (unnamed() && !velamor::testing::FolderTakesUnnamedFiles(dir.dir()))
      GTEST_SKIP() << "the scratch folder's file system makes no unnamed files";
  }
  bool unnamed() const { return GetParam() == TemporaryWay::Unnamed; }
  velamor::testing::TemporaryWayGuard way{GetParam()};
  ScratchDir dir;
};

unsigned mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return static_cast<unsigned>(st.st_mode & 07777);
}

int replace(const std::wstring& path, const std::string& bytes) {
  return fl_replace_file(path.c_str(), bytes.data(), bytes.size());
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothWays, ReplaceFile, ::testing::Values(TemporaryWay::Unnamed, TemporaryWay::Named),
                         [](const auto& info) { return std::string(velamor::testing::WayName(info.param)); });

TEST_P(ReplaceFile, WritesANewFileWithTheUmaskMode) {
  const mode_t mask = ::umask(027);
  const int result = replace(dir.wpath("new.par"), std::string("a\0b", 3));
  ::umask(mask);
  ASSERT_EQ(result, FL_REPLACE_OK);
  EXPECT_EQ(fl_test::read_bytes(dir.path("new.par")), std::string("a\0b", 3));
  EXPECT_EQ(mode_of(dir.path("new.par")), 0640u);
  EXPECT_EQ(files_in(dir), 1);
  // No bytes make an empty file.
  ASSERT_EQ(fl_replace_file(dir.wpath("empty.par").c_str(), nullptr, 0), FL_REPLACE_OK);
  EXPECT_EQ(fl_test::read_bytes(dir.path("empty.par")), "");
}

TEST_P(ReplaceFile, ReplacesAndKeepsThePermissions) {
  for (unsigned mode : {0600u, 0640u, 0755u}) {
    ScratchDir dir;
    dir.write("doc.vlm", "an older and longer content\n");
    ASSERT_EQ(::chmod(dir.path("doc.vlm").c_str(), mode), 0);
    ASSERT_EQ(replace(dir.wpath("doc.vlm"), "new\n"), FL_REPLACE_OK);
    EXPECT_EQ(fl_test::read_bytes(dir.path("doc.vlm")), "new\n");
    EXPECT_EQ(mode_of(dir.path("doc.vlm")), mode);
    EXPECT_EQ(files_in(dir), 1);
  }
}

// Each failure leaves the system's reason in errno, for the messages.
TEST_P(ReplaceFile, FailuresLeaveThePreviousFileWhole) {
  dir.write("keep.par", "previous\n");
  EXPECT_EQ(replace(dir.wpath("no/such/folder/a.par"), "x"), FL_REPLACE_CANNOT_OPEN);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(replace(fl_test::widen("/tmp"), "x"), FL_REPLACE_CANNOT_OPEN);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(fl_replace_file(nullptr, "x", 1), FL_REPLACE_CANNOT_OPEN);
  EXPECT_EQ(fl_replace_file(L"", "x", 1), FL_REPLACE_CANNOT_OPEN);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(fl_replace_file(dir.wpath("keep.par").c_str(), nullptr, 4), FL_REPLACE_CANNOT_WRITE);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(fl_test::read_bytes(dir.path("keep.par")), "previous\n");
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(dir.path("keep.par").c_str(), 0444), 0);
    EXPECT_EQ(replace(dir.wpath("keep.par"), "x"), FL_REPLACE_CANNOT_OPEN);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(fl_test::read_bytes(dir.path("keep.par")), "previous\n");
    ASSERT_EQ(::chmod(dir.path("keep.par").c_str(), 0644), 0);
  }
  EXPECT_EQ(files_in(dir), 1);
}

// A path the system takes is written there, up to its last byte: the
// temporary file beside it never makes a path too long. A longer one is
// refused before anything is written, with the reason.
TEST_P(ReplaceFile, APathUpToTheSystemsLimitIsWrittenThere) {
  std::string folder = dir.dir();
  while (folder.size() + 201 < 3900) folder += "/" + std::string(200, 'd');
  folder += "/" + std::string(3900 - folder.size() - 1, 'e');
  ASSERT_EQ(folder.size(), 3900u);
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  for (size_t length : {size_t{4057}, size_t{4075}, size_t{4092}, size_t{PATH_MAX - 1}}) {
    SCOPED_TRACE(length);
    const std::string path = folder + "/" + std::string(length - folder.size() - 5, 'n') + ".vlm";
    ASSERT_EQ(path.size(), length);
    for (const char* content : {"first\n", "second\n"}) {
      ASSERT_EQ(replace(fl_test::widen(path), content), FL_REPLACE_OK) << std::strerror(errno);
      EXPECT_EQ(fl_test::read_bytes(path), content);
    }
    EXPECT_EQ(velamor::testing::EntriesIn(folder), 1);
    std::filesystem::remove(path);
  }
  const std::string too_long = folder + "/" + std::string(PATH_MAX - folder.size() - 1, 'n');
  EXPECT_EQ(replace(fl_test::widen(too_long), "x"), FL_REPLACE_CANNOT_OPEN);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(velamor::testing::EntriesIn(folder), 0);
}

TEST_P(ReplaceFile, FailedWriteKeepsThePreviousFileAndNoTemporaryFile) {
  dir.write("full.par", "previous\n");
  // Writing past 4096 bytes fails, either at once or when the buffered
  // bytes are flushed.
  int result = 0;
  {
    const fl_test::FileSizeLimit limit(4096);
    result = replace(dir.wpath("full.par"), std::string(10000, 'z'));
  }
  EXPECT_EQ(result, FL_REPLACE_CANNOT_WRITE);
  EXPECT_EQ(fl_test::read_bytes(dir.path("full.par")), "previous\n");
  EXPECT_EQ(files_in(dir), 1);
}

TEST_P(ReplaceFile, StreamedWritesAndAbandon) {
  dir.write("s.par", "previous\n");
  {
    FileReplacer out;
    ASSERT_TRUE(out.open(dir.wpath("s.par").c_str()));
    ASSERT_NE(out.file(), nullptr);
    std::fputs("one ", out.file());
    EXPECT_TRUE(out.write("two\n", 4));
    EXPECT_EQ(fl_test::read_bytes(dir.path("s.par")), "previous\n");  // not in place before the commit
    // An unnamed temporary file is in no folder before the commit.
    EXPECT_EQ(files_in(dir), unnamed() ? 1 : 2);
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(out.file(), nullptr);
    EXPECT_FALSE(out.commit());
  }
  EXPECT_EQ(fl_test::read_bytes(dir.path("s.par")), "one two\n");
  {
    FileReplacer out;
    ASSERT_TRUE(out.open(dir.wpath("s.par").c_str()));
    EXPECT_TRUE(out.write("lost\n", 5));
    out.abandon();
    EXPECT_FALSE(out.write("x", 1));
  }
  {
    FileReplacer out;  // dropped without a commit
    ASSERT_TRUE(out.open(dir.wpath("s.par").c_str()));
    EXPECT_TRUE(out.write("lost too\n", 9));
  }
  EXPECT_EQ(fl_test::read_bytes(dir.path("s.par")), "one two\n");
  EXPECT_EQ(files_in(dir), 1);
}

// A writer killed between its writes and its commit: the previous file stays
// whole, and an unnamed temporary file leaves nothing behind (a named one
// stays, hidden, where the file system has no unnamed files, until the file
// is written again).
TEST_P(ReplaceFile, KilledWriterLeavesThePreviousFile) {
  dir.write("doc.vlm", "previous\n");
  const std::wstring path = dir.wpath("doc.vlm");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileReplacer out;
    if (!out.open(path.c_str())) ::_exit(1);
    const std::string bytes(100000, 'k');
    if (!out.write(bytes.data(), bytes.size()) || std::fflush(out.file()) != 0) ::_exit(2);
    ::raise(SIGKILL);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with " << status;
  EXPECT_EQ(fl_test::read_bytes(dir.path("doc.vlm")), "previous\n");
  EXPECT_EQ(velamor::testing::EntriesIn(dir.dir()), unnamed() ? 1 : 2);
  // The next write of the file leaves nothing but the file.
  ASSERT_EQ(replace(path, "next\n"), FL_REPLACE_OK);
  EXPECT_EQ(velamor::testing::EntriesIn(dir.dir()), 1);
}

namespace {

// The writers forked by the tests below stop just before their rename,
// with the temporary file named beside the final one: killed there, or
// waiting there until the test kills them.
int at_rename_pipe = -1;

void die_at_rename() { ::raise(SIGKILL); }

void wait_at_rename() {
  const char c = 'r';
  if (::write(at_rename_pipe, &c, 1) != 1) ::_exit(4);
  for (;;) ::pause();
}

// Forks a writer of `path` that stops at its rename through `hook`. Once
// this returns, the writer is there (or killed there).
pid_t writer_stopped_at_rename(const std::wstring& path, void (*hook)()) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    at_rename_pipe = ready[1];
    fl_replace_before_rename(hook);
    fl_replace_file(path.c_str(), "new content\n", 12);
    ::_exit(3);
  }
  ::close(ready[1]);
  if (hook == wait_at_rename) {
    char c = 0;
    if (child < 0 || ::read(ready[0], &c, 1) != 1) {
      ::close(ready[0]);
      return -1;
    }
  }
  ::close(ready[0]);
  return child;
}

// Reaps a writer that was killed at its rename.
void expect_killed(pid_t child) {
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with " << status;
}

int temporaries_in(const ScratchDir& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path(""))) {
    n += e.path().filename().string().rfind(".velamor-", 0) == 0 ? 1 : 0;
  }
  return n;
}

}  // namespace

// A writer killed once its temporary file is named and before the rename
// leaves it, on both ways. The next write of that file removes it; a
// running writer's temporary file stays, and so does another file's.
TEST_P(ReplaceFile, NextWriteRemovesTheTemporaryOfAKilledWriter) {
  dir.write("doc.vlm", "previous\n");
  dir.write("other.vlm", "other\n");
  const std::wstring doc = dir.wpath("doc.vlm");
  const std::wstring other = dir.wpath("other.vlm");
  const pid_t running = writer_stopped_at_rename(doc, wait_at_rename);
  ASSERT_GT(running, 0);
  ASSERT_EQ(temporaries_in(dir), 1);
  for (const std::wstring* path : {&other, &doc, &doc}) {
    const pid_t killed = writer_stopped_at_rename(*path, die_at_rename);
    ASSERT_GT(killed, 0);
    expect_killed(killed);
  }
  // The second killed writer of the file removed the first one's.
  ASSERT_EQ(temporaries_in(dir), 3);
  EXPECT_EQ(fl_test::read_bytes(dir.path("doc.vlm")), "previous\n");

  ASSERT_EQ(replace(doc, "saved\n"), FL_REPLACE_OK);
  EXPECT_EQ(fl_test::read_bytes(dir.path("doc.vlm")), "saved\n");
  EXPECT_EQ(temporaries_in(dir), 2);  // the running writer's and the other file's
  ASSERT_EQ(::kill(running, SIGKILL), 0);
  expect_killed(running);
  ASSERT_EQ(replace(doc, "saved again\n"), FL_REPLACE_OK);
  EXPECT_EQ(temporaries_in(dir), 1);  // the other file's
  ASSERT_EQ(replace(other, "other saved\n"), FL_REPLACE_OK);
  EXPECT_EQ(temporaries_in(dir), 0);
  EXPECT_EQ(velamor::testing::EntriesIn(dir.dir()), 2);
  EXPECT_EQ(fl_test::read_bytes(dir.path("other.vlm")), "other saved\n");
}
