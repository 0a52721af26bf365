// The line reader without a file or buffer, the file size and the local
// date and time. The line reader's decoding is tested with the decoder's
// table (test_text.cpp).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "fl_test_files.h"

using fl_test::ScratchDir;

TEST(ReadLine, AbsentFileOrBuffer) {
  wchar_t buffer[FL_LINE_CAPACITY] = L"junk";
  EXPECT_EQ(fl_read_line(nullptr, buffer), 0);
  EXPECT_STREQ(buffer, L"");
  EXPECT_EQ(fl_read_line(stdin, nullptr), 0);
}

TEST(FileSize, MeasuresRegularFilesOnly) {
  ScratchDir dir;
  dir.write("five.txt", "12345");
  EXPECT_EQ(fl_get_file_size(dir.wpath("five.txt").c_str()), 5);
  dir.write("empty.txt", "");
  EXPECT_EQ(fl_get_file_size(dir.wpath("empty.txt").c_str()), 0);
  EXPECT_EQ(fl_get_file_size(dir.wpath("missing.txt").c_str()), 0);
  EXPECT_EQ(fl_get_file_size(fl_test::widen("/tmp").c_str()), 0);
  EXPECT_EQ(fl_get_file_size(nullptr), 0);
  EXPECT_EQ(fl_get_file_size(L""), 0);
  // A named pipe without a writer measures 0 instead of blocking.
  ASSERT_EQ(::mkfifo(dir.path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(fl_get_file_size(dir.wpath("pipe").c_str()), 0);
}

TEST(FileSize, NonAsciiPath) {
  ScratchDir dir;
  dir.write("d\xC3\xA9j\xC3\xA0.txt", "123456");
  const std::wstring path = fl_test::widen(dir.path("")) + L"d\u00E9j\u00E0.txt";
  EXPECT_EQ(fl_get_file_size(path.c_str()), 6);
}

TEST(FileSize, AllBitsOfALargeFile) {
  ScratchDir dir;
  const std::string path = dir.path("sparse.bin");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  const off_t big = static_cast<off_t>(5) << 30;  // 5 GiB, more than 32 bits hold
  const bool made = ::ftruncate(fd, big) == 0;
  ::close(fd);
  if (!made) GTEST_SKIP() << "this file system has no sparse files";
  EXPECT_EQ(fl_get_file_size(dir.wpath("sparse.bin").c_str()), static_cast<int64_t>(big));
}

TEST(FileSize, UnreadableFileMeasuresZero) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ScratchDir dir;
  dir.write("secret.txt", "1234567");
  ASSERT_EQ(::chmod(dir.path("secret.txt").c_str(), 0), 0);
  EXPECT_EQ(fl_get_file_size(dir.wpath("secret.txt").c_str()), 0);
}

// The one descriptor a reader measures and reads: the same size as
// fl_get_file_size, the file read from its start, -1 where nothing opens.
TEST(FileSize, OpenMeasuredGivesTheDescriptorAndTheSize) {
  ScratchDir dir;
  dir.write("five.txt", "12345");
  dir.write("empty.txt", "");
  ASSERT_EQ(::mkfifo(dir.path("pipe").c_str(), 0600), 0);
  const struct {
    std::wstring path;
    bool opens;
    int64_t size;
  } cases[] = {{dir.wpath("five.txt"), true, 5},   {dir.wpath("empty.txt"), true, 0},
               {dir.wpath("missing.txt"), false, 0}, {fl_test::widen("/tmp"), true, 0},
               {dir.wpath("pipe"), true, 0},        {L"", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    int64_t size = -7;
    const int fd = fl_open_measured(c.path.c_str(), &size);
    EXPECT_EQ(fd >= 0, c.opens);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(fl_get_file_size(c.path.c_str()), c.size);
    if (fd >= 0 && c.size > 0) {
      char bytes[8] = {};
      EXPECT_EQ(::read(fd, bytes, sizeof bytes), 5);
      EXPECT_STREQ(bytes, "12345");
    }
    if (fd >= 0) ::close(fd);
  }
  int64_t size = -7;
  EXPECT_EQ(fl_open_measured(nullptr, &size), -1);
  EXPECT_EQ(size, 0);
}

static time_t RealtimeSeconds() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

TEST(DateTime, LocalClockFillsEveryField) {
  EXPECT_EQ(fl_get_datetime(nullptr), -1);
  for (const char* zone : {"UTC", "XYZ-05:30"}) {
    SCOPED_TRACE(zone);
    const char* old = std::getenv("TZ");
    const std::string keep = old != nullptr ? old : "";
    ::setenv("TZ", zone, 1);
    ::tzset();
    // The readings come from the same clock as the library's: time() reads a
    // coarse clock that can lag it by a tick.
    const time_t before = RealtimeSeconds();
    DateTimeRecord r{};
    ASSERT_EQ(fl_get_datetime(&r), 0);
    const time_t after = RealtimeSeconds();
    if (old != nullptr) ::setenv("TZ", keep.c_str(), 1); else ::unsetenv("TZ");
    ::tzset();

    // The record, read back as UTC plus the zone's offset, lies between the two readings.
    struct tm t {};
    t.tm_year = r.year - 1900;
    t.tm_mon = r.month - 1;
    t.tm_mday = r.day;
    t.tm_hour = r.hour;
    t.tm_min = r.minute;
    t.tm_sec = r.second;
    const time_t as_utc = ::timegm(&t);
    const long offset = std::string(zone) == "UTC" ? 0 : 5 * 3600 + 30 * 60;
    EXPECT_GE(as_utc - offset, before);
    EXPECT_LE(as_utc - offset, after);
    EXPECT_GE(r.millisecond, 0);
    EXPECT_LE(r.millisecond, 999);
  }
}
