// The line reader, the file size and the local date and time.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "fl_test_files.h"

using fl_test::ScratchDir;

namespace {

// Every line that fl_read_line gives for the bytes, with its result.
std::vector<std::pair<int, std::wstring>> lines_of(const std::string& bytes) {
  ScratchDir dir;
  dir.write("l.txt", bytes);
  std::FILE* f = std::fopen(dir.path("l.txt").c_str(), "rb");
  EXPECT_NE(f, nullptr);
  std::vector<std::pair<int, std::wstring>> out;
  wchar_t buffer[FL_LINE_CAPACITY];
  for (int guard = 0; guard < 100; ++guard) {
    const int c = std::fgetc(f);
    if (c == EOF) break;
    std::ungetc(c, f);
    const int n = fl_read_line(f, buffer);
    EXPECT_EQ(static_cast<size_t>(n), n == 0 ? 0u : std::wcslen(buffer));
    out.emplace_back(n, buffer);
  }
  std::fclose(f);
  return out;
}

using Lines = std::vector<std::pair<int, std::wstring>>;

}  // namespace

TEST(ReadLine, LineEndsAndLengths) {
  const std::wstring l830(830, L'x');
  const struct {
    const char* name;
    std::string bytes;
    Lines want;
  } cases[] = {
      {"LF", "abc\nde\n", {{4, L"abc\n"}, {3, L"de\n"}}},
      {"CR LF becomes LF", "abc\r\nde\r\n", {{4, L"abc\n"}, {3, L"de\n"}}},
      {"no LF at the end", "abc\nde", {{4, L"abc\n"}, {3, L"de\n"}}},
      {"lone CR stays", "a\rb\n\r\r\n", {{4, L"a\rb\n"}, {2, L"\r\n"}}},
      {"empty line", "\n\nx\n", {{1, L"\n"}, {1, L"\n"}, {2, L"x\n"}}},
      {"empty file", "", {}},
      {"830 characters and LF", std::string(830, 'x') + "\n", {{831, l830 + L"\n"}}},
      {"830 characters and CR LF", std::string(830, 'x') + "\r\n", {{831, l830 + L"\n"}}},
      {"830 characters at the end", std::string(830, 'x'), {{831, l830 + L"\n"}}},
      {"831 characters without LF", std::string(831, 'x'), {{0, L""}}},
      {"too long line is dropped whole", std::string(2000, 'y') + "\nok\n", {{0, L""}, {3, L"ok\n"}}},
      {"0x1A is an ordinary byte", "a\x1A" "b\nc\n", {{4, L"a\x1A" L"b\n"}, {2, L"c\n"}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(lines_of(k.bytes), k.want);
  }
}

TEST(ReadLine, DecodesUtf8AndTakesOtherBytesAsLatin1) {
  const struct {
    const char* name;
    std::string bytes;
    std::wstring want;
  } cases[] = {
      {"two-byte UTF-8", "Fr\xC3\xA9quence\n", L"Fr\u00E9quence\n"},
      {"three-byte UTF-8", "\xE2\x84\xA6\n", L"\u2126\n"},
      {"four-byte UTF-8", "\xF0\x9F\x98\x80\n", L"\U0001F600\n"},
      {"Latin-1 byte", "Z\xE9olite\n", L"Z\u00E9olite\n"},
      {"broken sequence", "\xE2\x82" "A\n", L"\u00E2\u0082A\n"},
      {"overlong form", "\xC0\xAF\n", L"\u00C0\u00AF\n"},
      {"encoded surrogate", "\xED\xA0\x80\n", L"\u00ED\u00A0\u0080\n"},
      {"byte-order mark at the start", "\xEF\xBB\xBF" "abc\n", L"abc\n"},
      {"sequence cut by the end of the file", "ab\xE2\x82", L"ab\u00E2\u0082\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Lines got = lines_of(k.bytes);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].second, k.want);
    EXPECT_EQ(got[0].first, static_cast<int>(k.want.size()));
  }
  // A mark that is not at the start of the file is a character like any other.
  EXPECT_EQ(lines_of("a\n\xEF\xBB\xBF" "b\n")[1].second, L"\uFEFF" L"b\n");
  // 830 characters of two bytes each still fit a line.
  std::string wide;
  for (int i = 0; i < 830; ++i) wide += "\xC3\xA9";
  EXPECT_EQ(lines_of(wide + "\n")[0].first, 831);
}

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

TEST(DateTime, LocalClockFillsEveryField) {
  EXPECT_EQ(fl_get_datetime(nullptr), -1);
  for (const char* zone : {"UTC", "XYZ-05:30"}) {
    SCOPED_TRACE(zone);
    const char* old = std::getenv("TZ");
    const std::string keep = old != nullptr ? old : "";
    ::setenv("TZ", zone, 1);
    ::tzset();
    const time_t before = std::time(nullptr);
    DateTimeRecord r{};
    ASSERT_EQ(fl_get_datetime(&r), 0);
    const time_t after = std::time(nullptr);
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
