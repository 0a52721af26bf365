// The one text decoder, run through every reader of text files: the decoder
// itself, the line reader and the ASCII import (whose skipped lines go into
// its note).
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fl_test_files.h"
#include "support/system_texts.h"

using fl_test::ScratchDir;

namespace {

// A line as a reader gives it: its text with the LF, or too long.
struct Line {
  std::wstring text;
  bool too_long = false;
  bool operator==(const Line& o) const { return text == o.text && too_long == o.too_long; }
};
Line L_(const std::wstring& text) { return {text, false}; }
const Line kTooLong{L"", true};

std::ostream& operator<<(std::ostream& os, const Line& l) {
  if (l.too_long) return os << "<too long>";
  for (wchar_t c : l.text) {
    if (c >= 0x20 && c < 0x7F) os << static_cast<char>(c);
    else os << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
  }
  return os;
}

// UTF-16 bytes of ASCII text, with their mark.
std::string utf16(const std::string& ascii, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) {
    if (little) {
      out += c;
      out += '\0';
    } else {
      out += '\0';
      out += c;
    }
  }
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Line> lines;
};

std::vector<Case> cases() {
  const std::wstring l830(830, L'x');
  std::string wide830;
  for (int i = 0; i < 830; ++i) wide830 += "\xC3\xA9";
  return {
      // Line ends.
      {"LF", "abc\nde\n", {L_(L"abc\n"), L_(L"de\n")}},
      {"CR LF becomes LF", "abc\r\nde\r\n", {L_(L"abc\n"), L_(L"de\n")}},
      {"no LF at the end", "abc\nde", {L_(L"abc\n"), L_(L"de\n")}},
      {"lone CR stays", "a\rb\n\r\r\n", {L_(L"a\rb\n"), L_(L"\r\n")}},
      {"lone CR at the end", "ab\r", {L_(L"ab\r\n")}},
      {"empty lines", "\n\nx\n", {L_(L"\n"), L_(L"\n"), L_(L"x\n")}},
      {"empty file", "", {}},
      {"0x1A is an ordinary byte", "a\x1A" "b\nc\n", {L_(L"a\x1A" L"b\n"), L_(L"c\n")}},
      // Lengths, counted in characters after a CR LF became LF.
      {"830 characters and LF", std::string(830, 'x') + "\n", {L_(l830 + L"\n")}},
      {"830 characters and CR LF", std::string(830, 'x') + "\r\n", {L_(l830 + L"\n")}},
      {"830 characters at the end", std::string(830, 'x'), {L_(l830 + L"\n")}},
      {"830 two-byte characters", wide830 + "\n", {L_(std::wstring(830, L'\u00E9') + L"\n")}},
      {"831 characters without LF", std::string(831, 'x'), {kTooLong}},
      {"829 characters, a lone CR and LF", std::string(829, 'x') + "\r\r\n",
       {L_(std::wstring(829, L'x') + L"\r\n")}},
      {"too long line is dropped whole", std::string(2000, 'y') + "\nok\n", {kTooLong, L_(L"ok\n")}},
      {"very long line of two-byte characters", wide830 + wide830 + "\nok\n", {kTooLong, L_(L"ok\n")}},
      // UTF-8 and the Latin-1 fallback.
      {"two-byte UTF-8", "Fr\xC3\xA9quence\n", {L_(L"Fr\u00E9quence\n")}},
      {"three-byte UTF-8", "\xE2\x84\xA6\n", {L_(L"\u2126\n")}},
      {"four-byte UTF-8", "\xF0\x9F\x98\x80\n", {L_(L"\U0001F600\n")}},
      {"Latin-1 byte", "Z\xE9olite\n", {L_(L"Z\u00E9olite\n")}},
      {"broken sequence", "\xE2\x82" "A\n", {L_(L"\u00E2\u0082A\n")}},
      {"overlong form", "\xC0\xAF\n", {L_(L"\u00C0\u00AF\n")}},
      {"encoded surrogate", "\xED\xA0\x80\n", {L_(L"\u00ED\u00A0\u0080\n")}},
      {"above U+10FFFF", "\xF4\x90\x80\x80\n", {L_(L"\u00F4\u0090\u0080\u0080\n")}},
      {"sequence cut by the end of the file", "ab\xE2\x82", {L_(L"ab\u00E2\u0082\n")}},
      {"sequence cut by LF", "ab\xE2\x82\ncd\n", {L_(L"ab\u00E2\u0082\n"), L_(L"cd\n")}},
      // Byte-order marks.
      {"UTF-8 mark at the start", "\xEF\xBB\xBF" "abc\n", {L_(L"abc\n")}},
      {"UTF-8 mark later is a character", "a\n\xEF\xBB\xBF" "b\n", {L_(L"a\n"), L_(L"\uFEFF" L"b\n")}},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", {}},
      {"UTF-16 LE", utf16("ab\r\ncd\n", true), {L_(L"ab\n"), L_(L"cd\n")}},
      {"UTF-16 BE", utf16("ab\r\ncd", false), {L_(L"ab\n"), L_(L"cd\n")}},
      {"UTF-16 LE lone CR", utf16("a\rb\n", true), {L_(L"a\rb\n")}},
      {"UTF-16 LE beyond Latin-1", std::string("\xFF\xFE\xA9\x03\x0A\x00", 6), {L_(L"\u03A9\n")}},
      {"UTF-16 BE surrogate pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00\x00\x0A", 8), {L_(L"\U0001F600\n")}},
      {"UTF-16 LE lone surrogate", std::string("\xFF\xFE\x3D\xD8" "a\0\n\0", 8), {L_(L"\xD83D" L"a\n")}},
      {"UTF-16 LE lone last byte", std::string("\xFF\xFE" "a\0\n\0" "b", 7), {L_(L"a\n"), L_(L"b\n")}},
      {"UTF-16 830 characters", utf16(std::string(830, 'x') + "\n", true), {L_(l830 + L"\n")}},
      {"UTF-16 line too long", utf16(std::string(831, 'x') + "\nok\n", false), {kTooLong, L_(L"ok\n")}},
  };
}

// Every line of the decoder over the bytes.
std::vector<Line> decoder_lines(const std::string& bytes) {
  TextLines text(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::vector<Line> out;
  wchar_t buffer[FL_LINE_CAPACITY];
  for (int guard = 0; guard < 100; ++guard) {
    const int n = text.next(buffer, FL_LINE_CAPACITY);
    if (n == 0) break;
    if (n == FL_LINE_TOO_LONG) {
      EXPECT_STREQ(buffer, L"");
      out.push_back(kTooLong);
      continue;
    }
    EXPECT_EQ(static_cast<size_t>(n), std::wcslen(buffer));
    out.push_back(L_(buffer));
  }
  EXPECT_TRUE(text.at_end());
  EXPECT_EQ(text.offset(), bytes.size());
  return out;
}

// Every line of fl_read_line over a file of the bytes (0 for a line too long).
std::vector<Line> read_line_lines(const std::string& bytes) {
  ScratchDir dir;
  dir.write("l.txt", bytes);
  std::FILE* f = std::fopen(dir.path("l.txt").c_str(), "rb");
  EXPECT_NE(f, nullptr);
  std::vector<Line> out;
  if (f == nullptr) return out;
  wchar_t buffer[FL_LINE_CAPACITY];
  size_t mark = 0;
  fl_text_encoding(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &mark);
  for (int guard = 0; guard < 100; ++guard) {
    const int c = std::fgetc(f);
    if (c == EOF) break;
    std::ungetc(c, f);
    const long before = std::ftell(f);
    const int n = fl_read_line(f, buffer);
    // 0 after reading more than a mark is a line too long; after nothing
    // but the mark, the end.
    const long read = std::ftell(f) - before - (before == 0 ? static_cast<long>(mark) : 0);
    if (n == 0 && read == 0) break;
    EXPECT_EQ(static_cast<size_t>(n), std::wcslen(buffer));
    out.push_back(n == 0 ? kTooLong : L_(buffer));
  }
  std::fclose(f);
  return out;
}

// The note of an import that skips every line: its stamp and path, then
// each line that was not too long, ending in CR LF.
std::wstring import_note(const std::string& bytes, size_t skip, MathContext* ctx, std::wstring* path) {
  ScratchDir dir;
  *path = dir.write("n.txt", bytes);
  DataColumn col{};
  ml_init(ctx);
  ctx->pump = 0;
  EXPECT_EQ(ml_vector_create(&col, 4, 1, nullptr, ctx), 0);
  wchar_t note[FL_NOTE_CAPACITY] = L"";
  int count = 1, rows = 0;
  ctx->status = 0;
  EXPECT_EQ(fl_import_asciiv(path->c_str(), &col, &count, &rows, note, L' ', static_cast<int>(skip), 0, ctx), 0);
  MathContext free_ctx;
  ml_init(&free_ctx);
  ml_vector_delete(&col, &free_ctx);
  return note;
}

}  // namespace

TEST(TextDecoder, EveryReaderDecodesAlike) {
  for (const Case& k : cases()) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(decoder_lines(k.bytes), k.lines) << "decoder";
    EXPECT_EQ(read_line_lines(k.bytes), k.lines) << "fl_read_line";

    MathContext ctx;
    std::wstring path;
    const std::wstring note = import_note(k.bytes, k.lines.size(), &ctx, &path);
    if (k.bytes.size() < 5) {
      // The import refuses files this small before reading them.
      EXPECT_STREQ(ctx.message, L"Data size outside limits.");
      continue;
    }
    // Every line was skipped, so the first data line is missing.
    EXPECT_STREQ(ctx.message, L"Data reading...");
    std::wstring want = path + L"\r\n";
    for (const Line& l : k.lines) {
      if (!l.too_long) want += l.text.substr(0, l.text.size() - 1) + L"\r\n";
    }
    const size_t at = note.find(L"]\r\n");
    ASSERT_NE(at, std::wstring::npos);
    EXPECT_EQ(note.substr(at + 3), want) << "import";
  }
}

TEST(TextDecoder, EncodingFromTheMark) {
  const struct {
    std::string bytes;
    TextEncoding encoding;
    size_t mark;
  } cases[] = {
      {"\xEF\xBB\xBF" "a", TextEncoding::kUtf8, 3},  {"\xFF\xFE", TextEncoding::kUtf16Le, 2},
      {"\xFE\xFF" "a", TextEncoding::kUtf16Be, 2},   {"\xEF\xBB", TextEncoding::kUtf8, 0},
      {"abc", TextEncoding::kUtf8, 0},               {"", TextEncoding::kUtf8, 0},
  };
  for (const auto& k : cases) {
    size_t mark = 99;
    EXPECT_EQ(fl_text_encoding(reinterpret_cast<const uint8_t*>(k.bytes.data()), k.bytes.size(), &mark), k.encoding);
    EXPECT_EQ(mark, k.mark);
  }
  EXPECT_EQ(fl_text_encoding(nullptr, 4, nullptr), TextEncoding::kUtf8);
  // Text in a known encoding is read from its first byte: no mark is looked for.
  const std::string bytes = "\xFF\xFE" "a\n";
  TextLines text(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), TextEncoding::kUtf8);
  wchar_t buffer[8];
  EXPECT_EQ(text.next(buffer, 8), 4);
  EXPECT_STREQ(buffer, L"\u00FF\u00FE" L"a\n");
}

TEST(TextDecoder, LimitFollowsTheBuffer) {
  const std::string bytes = "abcd\nabc\r\nab\n";
  TextLines text(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  wchar_t buffer[5];
  EXPECT_EQ(text.next(buffer, 5), FL_LINE_TOO_LONG);  // 4 characters before the LF
  EXPECT_EQ(text.next(buffer, 5), 4);                 // 3 and the LF that CR LF became
  EXPECT_STREQ(buffer, L"abc\n");
  EXPECT_EQ(text.next(buffer, 5), 3);
  EXPECT_EQ(text.next(buffer, 5), 0);
  EXPECT_EQ(text.next(nullptr, 5), 0);
  EXPECT_EQ(text.next(buffer, 1), 0);
  TextLines none(nullptr, 0);
  EXPECT_EQ(none.next(buffer, 5), 0);
  EXPECT_TRUE(none.at_end());
}

TEST(TextDecoder, LineReaderReadsNoFurtherThanItsLine) {
  // Between calls the file stands at the next line, whatever the encoding,
  // so other reads can follow a line.
  for (bool little : {true, false}) {
    ScratchDir dir;
    dir.write("u.txt", utf16("ab\ncd\n", little));
    std::FILE* f = std::fopen(dir.path("u.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    wchar_t buffer[FL_LINE_CAPACITY];
    EXPECT_EQ(fl_read_line(f, buffer), 3);
    EXPECT_EQ(std::ftell(f), 8);
    EXPECT_EQ(fl_read_line(f, buffer), 3);
    EXPECT_STREQ(buffer, L"cd\n");
    EXPECT_EQ(fl_read_line(f, buffer), 0);
    std::fclose(f);
  }
}

// The system's texts (error reasons, paths) as the user's locale writes
// them: German reasons keep their umlauts, UTF-8 paths their letters, and a
// stray byte its Latin-1 value; in the C locale the same.
TEST(SystemTexts, ReadInTheLocalesEncoding) {
  struct Case {
    const char* what;
    std::function<std::wstring()> text;
    std::wstring expected;
  };
  {
    velamor::testing::GermanMessages german;
    ASSERT_TRUE(german.ok());
    const Case cases[] = {
        {"a reason with an umlaut", [] { return fl_system_reason(ENXIO); }, velamor::testing::kGermanNoDevice},
        {"a reason with a sharp s", [] { return fl_system_reason(ERANGE); },
         L"Das numerische Ergebnis ist au\u00dferhalb des g\u00fcltigen Bereiches"},
        {"a path in UTF-8", [] { return fl_system_text("/home/j\xc3\xbcrgen/Messungen"); }, L"/home/j\u00fcrgen/Messungen"},
        {"a stray byte", [] { return fl_system_text("a\xff" "b"); }, L"a\u00ffb"},
        {"a length", [] { return fl_system_text("abc", 2); }, L"ab"},
        {"no text", [] { return fl_system_text(nullptr); }, L""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(c.text(), c.expected);
    }
  }
  const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
  const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
  std::setlocale(LC_CTYPE, "C");
  std::setlocale(LC_MESSAGES, "C");
  EXPECT_EQ(fl_system_reason(ENXIO), L"No such device or address");
  EXPECT_EQ(fl_system_text("/home/j\xc3\xbcrgen"), L"/home/j\u00fcrgen");
  std::setlocale(LC_CTYPE, ctype.c_str());
  std::setlocale(LC_MESSAGES, messages.c_str());
}

// Paths in messages: whole where they fit, else "..." and their end; never
// a shorter path. The lengths the system takes are counted in the UTF-8
// bytes of each part and of the whole.
TEST(SystemTexts, PathsInMessagesAndTheLengthsTheSystemTakes) {
  EXPECT_EQ(fl_path_in_text(L"/dir/name.txt", 13), L"/dir/name.txt");
  EXPECT_EQ(fl_path_in_text(L"/dir/name.txt", 12), L".../name.txt");
  EXPECT_EQ(fl_path_in_text(L"/dir/name.txt", 2), L"..");
  struct Case {
    const char* what;
    std::wstring path;
    int error;
  } cases[] = {
      {"a short path", L"/tmp/a.txt", 0},
      {"a name of 255 bytes", L"/tmp/" + std::wstring(255, L'n'), 0},
      {"a name of 256 bytes", L"/tmp/" + std::wstring(256, L'n'), ENAMETOOLONG},
      {"a name of 128 two-byte characters", L"/tmp/" + std::wstring(128, L'\u00E9'), ENAMETOOLONG},
      {"a folder of 256 bytes", L"/" + std::wstring(256, L'f') + L"/a.txt", ENAMETOOLONG},
      {"4095 bytes in parts of 200", [] {
         std::wstring p;
         while (p.size() + 201 <= 4095) p += L"/" + std::wstring(200, L'p');
         return p + L"/" + std::wstring(4095 - p.size() - 1, L'q');
       }(), 0},
      {"4096 bytes in parts of 200", [] {
         std::wstring p;
         while (p.size() + 201 <= 4096) p += L"/" + std::wstring(200, L'p');
         return p + L"/" + std::wstring(4096 - p.size() - 1, L'q');
       }(), ENAMETOOLONG},
  };
  for (const Case& c : cases) EXPECT_EQ(fl_path_length_error(c.path.c_str()), c.error) << c.what;
}
