// The console's history (entries, recall, its file) and console files (what
// a save writes, what a replay runs).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console_files.h"
#include "mathlib/mathlib.h"
#include "support/scratch_dir.h"
#include "support/system_texts.h"

namespace velamor {
namespace {

// Calls Up or Down at most times times and stops at the first call that returns false, so the
// vector holds the recalled entries in order and may be shorter than times.
std::vector<std::wstring> Recall(ConsoleHistory& h, bool up, int times) {
  std::vector<std::wstring> got;
  std::wstring e;
  for (int i = 0; i < times; ++i) {
    if (!(up ? h.Up(&e) : h.Down(&e))) break;
    got.push_back(e);
  }
  return got;
}

// Reinterprets the string's own buffer without copying, so the pointer is valid only while s lives
// and is unchanged.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Gives each test a folder of its own under the temp directory, named from the run's random seed
// and the test's name, and removes it with its contents at TearDown.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("velamor_console_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::wstring Path(const char* name) const { return (dir_ / name).wstring(); }
  // Writes in binary mode, so CR LF and non-ASCII bytes reach the file exactly as given.
  void Write(const char* name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const char* name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
};

// Seventeen adds drop c1, which leaves c2 through c17 with the cursor at 16, one past the newest.
TEST(ConsoleHistory, KeepsTheSixteenNewestAndRecallsWithinThem) {
  ConsoleHistory h;
  std::wstring e;
  EXPECT_FALSE(h.Up(&e));
  EXPECT_FALSE(h.Down(&e));
  for (int i = 1; i <= 17; ++i) h.Add(L"c" + std::to_wstring(i));
  // An empty entry is not kept: the count stays 16 and Entry(15) is still c17.
  h.Add(L"");
  ASSERT_EQ(h.Count(), 16);
  EXPECT_EQ(h.Entry(0), L"c2");
  EXPECT_EQ(h.Entry(15), L"c17");
  EXPECT_EQ(h.Cursor(), 16);
  EXPECT_EQ(Recall(h, true, 2), (std::vector<std::wstring>{L"c17", L"c16"}));
  // After the two Ups the cursor is on c16; Down gives c17, then wraps from the newest to the
  // oldest, c2.
  EXPECT_EQ(Recall(h, false, 2), (std::vector<std::wstring>{L"c17", L"c2"}));  // newest wraps to the oldest
  // Up from the oldest wraps to the newest, c17, and then gives c16.
  EXPECT_EQ(Recall(h, true, 2), (std::vector<std::wstring>{L"c17", L"c16"}));
  // Adding c18 drops c2 and puts the cursor past the end, so the next Down wraps to the new
  // oldest, c3.
  h.Add(L"c18");
  // Down right after a command never leaves the entries.
  EXPECT_EQ(Recall(h, false, 1), (std::vector<std::wstring>{L"c3"}));
  // However often Down wraps, the cursor stays within 0 to Count−1.
  for (int i = 0; i < 40; ++i) {
    h.Down(&e);
    ASSERT_GE(h.Cursor(), 0);
    ASSERT_LT(h.Cursor(), h.Count());
  }
  h.Clear();
  EXPECT_EQ(h.Count(), 0);
  EXPECT_EQ(h.Cursor(), 0);
}

TEST(ConsoleHistory, FileTextRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::wstring> entries;
  };
  const std::string long255(255, 'x');
  const std::string long256(256, 'y');
  std::string seventeen;
  for (int i = 1; i <= 20; ++i) seventeen += (i == 3 ? std::string() : "l" + std::to_string(i)) + "\n";
  const std::vector<Case> cases = {
      {"LF and CR LF ends", "a=1\r\nb=2\n1+1", {L"a=1", L"b=2", L"1+1"}},
      {"empty and over-long lines are passed over", "\n" + long256 + "\n" + long255 + "\nz\n",
       {std::wstring(255, L'x'), L"z"}},
      {"no further than the 17th line", seventeen,
       {L"l1", L"l2", L"l4", L"l5", L"l6", L"l7", L"l8", L"l9", L"l10", L"l11", L"l12", L"l13", L"l14", L"l15",
        L"l16", L"l17"}},
      {"bytes outside UTF-8 read as Latin-1", "\xe9t\xe9\n\xc3\xa9\n", {L"\u00e9t\u00e9", L"\u00e9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleHistory h;
    h.ReadText(Bytes(c.bytes), c.bytes.size());
    std::vector<std::wstring> got;
    for (int i = 0; i < h.Count(); ++i) got.push_back(h.Entry(i));
    EXPECT_EQ(got, c.entries);
    // After ReadText the cursor sits one past the newest entry, as after Add.
    EXPECT_EQ(h.Cursor(), h.Count());
  }
  ConsoleHistory h;
  h.Add(L"\u00e9=1");
  h.Add(L"2*\u00e9");
  // Text writes each entry as UTF-8 followed by a single LF, with no CR.
  EXPECT_EQ(h.Text(), "\xc3\xa9=1\n2*\xc3\xa9\n");
}

using ConsoleHistoryFile = TempFolder;

// Files of 1 byte and of 5000 bytes are both refused, as is a missing file; each Load replaces the
// previous entries.
TEST_F(ConsoleHistoryFile, LoadedWithinItsSizeLimitsStoredOrDeleted) {
  Write("one", "a");
  Write("big", std::string(5000, 'a'));
  Write("ok", "a=1\nb=2\n");
  ConsoleHistory h;
  h.Load(Path("one"));
  EXPECT_EQ(h.Count(), 0);
  h.Load(Path("big"));
  EXPECT_EQ(h.Count(), 0);
  h.Load(Path("missing"));
  EXPECT_EQ(h.Count(), 0);
  h.Load(Path("ok"));
  EXPECT_EQ(h.Count(), 2);

  h.Add(L"c=3");
  // Store writes every entry, including the one just added, in order.
  EXPECT_TRUE(h.Store(Path("ok")));
  EXPECT_EQ(Read("ok"), "a=1\nb=2\nc=3\n");
  ConsoleHistory single;
  single.Add(L"1+1");
  // Storing a history of one entry deletes the file instead of writing it and still reports
  // success.
  EXPECT_TRUE(single.Store(Path("ok")));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ok"));
  EXPECT_TRUE(single.Store(Path("ok")));  // nothing to delete
  // A folder that does not exist makes Store fail.
  EXPECT_FALSE(h.Store(Path("no/such/folder/file")));
}

// Sixteen entries of up to 255 characters come back whole whatever their
// characters: the file's limit follows from the entries, not from bytes of
// one encoding.
TEST_F(ConsoleHistoryFile, SixteenEntriesOfAnyCharactersComeBackWhole) {
  struct Case {
    const char* name;
    std::wstring fill;  // each entry: its number, then this up to its length
    size_t length;
  };
  const Case cases[] = {
      {"255 ASCII characters", L"x", 255},
      {"200 accented letters", L"\u00e9", 200},
      {"255 Chinese characters", L"\u4e2d\u6587", 255},
      {"255 characters beyond the basic plane", L"\U0001F600", 255},
      {"first entry beginning with the byte-order mark", L"\uFEFF", 255},
      {"mixed", L"a\u00e9\u4e2d\U0001F600", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleHistory h;
    std::vector<std::wstring> entries;
    for (int i = 0; i < 16; ++i) {
      // Entry 0 has no number, so with the byte-order-mark fill the file begins with U+FEFF, and
      // that character must come back as part of the entry. For entry 3 with fill x and length 255
      // the entry is "3" followed by 254 x characters.
      std::wstring e = i == 0 ? std::wstring() : std::to_wstring(i);
      while (e.size() < c.length) e += c.fill[e.size() % c.fill.size()];
      entries.push_back(e);
      h.Add(e);
    }
    ASSERT_TRUE(h.Store(Path("history")));
    ConsoleHistory back;
    back.Load(Path("history"));
    ASSERT_EQ(back.Count(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(back.Entry(i) == entries[static_cast<size_t>(i)]) << "entry " << i;
  }
}

// A file longer than any sixteen entries make is read as far as its entries
// go: the first sixteen, or those before a line that never ends.
TEST_F(ConsoleHistoryFile, LongerFilesAreReadAsFarAsTheirEntriesGo) {
  // These are the four UTF-8 bytes of U+1F600. 255 of them make a 1020-byte line, and twenty lines
  // with CR LF make 20440 bytes, which is more than the file limit, yet sixteen whole entries
  // still load.
  const std::string smile = "\xF0\x9F\x98\x80";
  std::string wide;
  for (int i = 0; i < 255; ++i) wide += smile;
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += wide + "\r\n";
  ASSERT_GT(twenty.size(), static_cast<size_t>(kHistoryFileMaxBytes));
  Write("twenty", twenty);
  // The z line has no end within the bytes read, so only a=1 and b=2 load.
  Write("endless", "a=1\nb=2\n" + std::string(100000, 'z') + "\n");
  // The read ends 6 bytes into the third line: a line too long to be an
  // entry, then one cut to "b=2345" that is no entry either.
  Write("cut in a line",
        "a=1\n" + std::string(static_cast<size_t>(kHistoryFileMaxBytes) - 11, 'q') + "\nb=2345678901\n");
  ConsoleHistory h;
  h.Load(Path("twenty"));
  ASSERT_EQ(h.Count(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(h.Entry(i) == std::wstring(255, L'\U0001F600')) << "entry " << i;
  h.Load(Path("endless"));
  EXPECT_EQ(h.Count(), 2);
  h.Load(Path("cut in a line"));
  ASSERT_EQ(h.Count(), 1);
  EXPECT_EQ(h.Entry(0), L"a=1");
}

// Lines shorter than three characters, such as the result "2" and the bare prompt "$ ", are
// dropped, and the rest are written as UTF-8 with LF.
TEST(ConsoleFile, SaveKeepsLinesOfThreeCharactersOrMore) {
  std::string text;
  EXPECT_TRUE(ConsoleSaveText({L"$ 1+1", L"2", L"$ ", L"$ a=5;", L"\u00e9\u00e9\u00e9"}, &text));
  EXPECT_EQ(text, "$ 1+1\n$ a=5;\n\xc3\xa9\xc3\xa9\xc3\xa9\n");
  // The prompt plus 300 ones is cut to the prompt plus 255, 257 characters in all.
  EXPECT_TRUE(ConsoleSaveText({L"$ " + std::wstring(300, L'1')}, &text));
  EXPECT_EQ(text, "$ " + std::string(255, '1') + "\n");
  // An empty list and a list of 1025 lines both fail, and a failure leaves text empty; 1024 lines
  // is the most that succeeds.
  EXPECT_FALSE(ConsoleSaveText({}, &text));
  EXPECT_FALSE(ConsoleSaveText(std::vector<std::wstring>(1025, L"$ 1"), &text));
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(ConsoleSaveText(std::vector<std::wstring>(1024, L"$ 1"), &text));
}

// Every line a user can type (the prompt and a command of up to 255
// characters) is saved whole and replayed as the same command, of any
// characters; a longer line is cut at that length.
TEST(ConsoleFile, SavedCommandsComeBackWhole) {
  struct Case {
    const char* name;
    std::wstring command;
  };
  const Case cases[] = {
      {"253 characters", std::wstring(253, L'1')},
      {"254 characters", std::wstring(254, L'1')},
      {"255 characters", std::wstring(255, L'1')},
      {"255 characters ending in ;", std::wstring(254, L'2') + L";"},
      {"255 characters outside ASCII", std::wstring(255, L'\u00e9')},
      {"255 characters beyond the basic plane", std::wstring(255, L'\U0001F600')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    // Only the first two lines are written: the result "2" and the bare prompt are dropped, so
    // r.lines is 2.
    ASSERT_TRUE(ConsoleSaveText({L"$ " + c.command, L"$ 1+1", L"2", L"$ "}, &text));  // two lines written
    const ConsoleReplay r = ReadConsoleFile(Bytes(text), text.size());
    ASSERT_EQ(r.commands.size(), 2u);
    EXPECT_TRUE(r.commands[0] == c.command) << r.commands[0].size() << " characters come back";
    EXPECT_EQ(r.commands[1], L"1+1");
    EXPECT_EQ(r.lines, 2);
  }
}

// Only lines that start with "$" become commands, with the prompt stripped, but lines counts every
// line read, including result lines and the line that stops the reading. For example, 1100 lines
// give 1024 commands and a count of 1025.
TEST(ConsoleFile, ReplayRunsPromptedLinesOnly) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::wstring> commands;
    int lines;
  };
  std::string many;
  for (int i = 0; i < 1100; ++i) many += "$ 1\n";
  // A 253-character command makes a 255-character line and is replayed, and so is a 255-character
  // command; a 256-character command stops the reading.
  const std::vector<Case> cases = {
      {"results are skipped", "$ 1+1\n2\n12\n$ a=5;\n", {L"1+1", L"a=5;"}, 4},
      {"CR LF", "$ 1+1\r\n2\r\n", {L"1+1"}, 2},
      {"an empty line stops the reading", "$ 1\n\n$ 2\n", {L"1"}, 2},
      {"an over-long line stops the reading", "$ 1\n$ " + std::string(300, '1') + "\n$ 2\n", {L"1"}, 2},
      {"a saved line of 255 characters is replayed", "$ " + std::string(253, '1') + "\n",
       {std::wstring(253, L'1')}, 1},
      {"a saved command of 255 characters is replayed", "$ " + std::string(255, '1') + "\n",
       {std::wstring(255, L'1')}, 1},
      {"a line longer than any command stops the reading", "$ 1\n$ " + std::string(256, '1') + "\n$ 2\n", {L"1"}, 2},
      {"at most 1024 lines", many, std::vector<std::wstring>(1024, L"1"), 1025},
      {"a bare dollar gives an empty command", "$\n", {L""}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConsoleReplay r = ReadConsoleFile(Bytes(c.bytes), c.bytes.size());
    EXPECT_EQ(r.commands, c.commands);
    EXPECT_EQ(r.lines, c.lines);
  }
}

using ConsoleFileLoad = TempFolder;

// Whether the file opens is checked first, and a failure leaves a non-empty system reason. The
// size is checked next: 3 bytes is too small, and 262145 bytes, one more than 256 KiB, is too
// large.
TEST_F(ConsoleFileLoad, ChecksOpenAndSizeFirst) {
  std::string bytes;
  std::wstring reason;
  EXPECT_EQ(LoadConsoleFile(Path("missing"), &bytes, &reason), ConsoleFileError::CannotOpen);
  EXPECT_FALSE(reason.empty());
  Write("small", "$ 1");
  EXPECT_EQ(LoadConsoleFile(Path("small"), &bytes, &reason), ConsoleFileError::InvalidSize);
  Write("big", std::string(262145, '1'));
  EXPECT_EQ(LoadConsoleFile(Path("big"), &bytes, &reason), ConsoleFileError::InvalidSize);
  Write("ok", "$ 1+1\n");
  EXPECT_EQ(LoadConsoleFile(Path("ok"), &bytes, &reason), ConsoleFileError::None);
  EXPECT_EQ(bytes, "$ 1+1\n");
}

// The system's reason reads as the user's language writes it.
TEST(ConsoleFileLoadReason, ReadsInTheUsersLanguage) {
  // A socket in the scratch folder cannot be opened as a file, so the reason must equal the German
  // system text exactly, with its umlauts intact.
  testing::GermanMessages german;
  ASSERT_TRUE(german.ok());
  const testing::ScratchDir dir("velamor-console-reason");
  const testing::SocketFile socket(dir.path("socket"));
  std::string bytes;
  std::wstring reason;
  EXPECT_EQ(LoadConsoleFile(socket.wpath(), &bytes, &reason), ConsoleFileError::CannotOpen);
  EXPECT_EQ(reason, testing::kGermanNoDevice);
}

}  // namespace
}  // namespace velamor
