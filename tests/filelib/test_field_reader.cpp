// The import's field reader against a plain reading of its rule: ml_strtod
// on a terminated copy of the field, which must take the whole field (white
// space may stand before and after the number, nothing else), with the
// one-character digit rule and the refusal of out-of-range values and of
// names of infinity and not-a-number. Over a large random table of texts,
// both accept the same fields and give the same value, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

#include "filelib/filelib.h"

namespace {

// The rule read plainly: the field copied, read by ml_strtod, then checked.
bool reference_read(const std::wstring& field, double* value) {
  const int len = static_cast<int>(field.size());
  if (len < 1 || len >= 32) return false;
  wchar_t text[32];
  std::wmemcpy(text, field.data(), field.size());
  text[len] = L'\0';
  // One character is a digit or no number.
  if (len == 1 && !(text[0] >= L'0' && text[0] <= L'9')) return false;
  int overflow = 0;
  const wchar_t* stop = text;
  const double v = ml_strtod(text, &overflow, &stop);
  if (overflow != 0 || !std::isfinite(v)) return false;
  // Nothing but white space after the number.
  if (len > 1 && stop == text) return false;
  for (const wchar_t* k = stop; k < text + len; ++k)
    if (!(*k == L' ' || (*k >= L'\t' && *k <= L'\r'))) return false;
  if (len > 1) {
    const wchar_t* s = text;
    while (*s == L' ' || (*s >= L'\t' && *s <= L'\r')) ++s;
    if (*s == L'+' || *s == L'-') ++s;
    auto starts = [s](const char* word) {
      for (int i = 0; word[i]; ++i) {
        const wchar_t c = s[i] >= L'A' && s[i] <= L'Z' ? static_cast<wchar_t>(s[i] + 32) : s[i];
        if (c != static_cast<wchar_t>(word[i])) return false;
      }
      return true;
    };
    if (starts("nan") || starts("inf")) return false;
  }
  *value = v;
  return true;
}

uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// While it lives, this thread formats numbers in the C locale's form.
class CNumbers {
 public:
  CNumbers() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))), old_(uselocale(c_)) {}
  ~CNumbers() {
    uselocale(old_);
    freelocale(c_);
  }
  CNumbers(const CNumbers&) = delete;
  CNumbers& operator=(const CNumbers&) = delete;

 private:
  locale_t c_;
  locale_t old_;
};

// Texts of every kind a file may hold in a field. The numbers are printed
// with a decimal point, as files write them, whatever the test's locale.
std::vector<std::wstring> field_table() {
  const CNumbers c_numbers;
  std::vector<std::wstring> out;
  auto add = [&](const std::wstring& s) {
    if (!s.empty() && s.size() < 32) out.push_back(s);
  };
  for (const char* s : {"0", "5", "a", "-", "+", ".", "e", " ", "-0", "+0", "-.5", "+.5", ".5", "5.", "1e", "1e+",
                        "1e-", "1e5", "1E5", "1e+05", "1e-05", "-1.5e-3", "  12", "\t12", "12  ", "1.5abc", "abc",
                        "inf", "-inf", "+INF", "infinity", "nan", "-nan", "NaN(1)", "in", "na", "0x1p3", "0X10",
                        "1e309", "-1e309", "1e308", "1.7976931348623157e308", "1.7976931348623159e308",
                        "4.9e-324", "2.4e-324", "2.5e-324", "1e-320", "1e-400", "-1e-400", "2.2250738585072011e-308",
                        "2.2250738585072014e-308", "0.000000000000000000000000001", "00000000000000000000000000012",
                        "9007199254740993", "123456789012345678901234567890", "1..2", "1.2.3", "--1", "+-1", "-+1",
                        " -1", " +1", "1 2", "1,5", "1;5", "e5", ".e5", "5e5e5", "0.1e", "1e99999", "1e-99999",
                        "1\x01" "2", " \x0b" "3", "\r4.5"})
    add(widen(s));
  add(std::wstring(L"5\0" L"7", 3));         // a terminator inside the field
  add(L"\u00a012.5");                         // a no-break space before the number
  add(L"\u20003.25");                         // a wide space
  add(L"1\u00e92");                           // a letter beyond ASCII
  add(L"\u0661\u0662");                       // digits of another script
  std::mt19937_64 rnd(20261215);
  // Random doubles of every exponent, printed in several ways.
  const char* formats[] = {"%.17g", "%.9e", "%g", "%.3f", "%a", "%.0f", "%+.12E", "% .15g"};
  for (int i = 0; i < 40000; ++i) {
    double v;
    const uint64_t b = rnd();
    std::memcpy(&v, &b, sizeof v);
    if (!std::isfinite(v)) continue;
    char text[400];
    std::snprintf(text, sizeof text, formats[i % 8], v);
    add(widen(text));
  }
  // Numbers with white space after them, which the field still wholly holds.
  const char* after[] = {" ", "\t", "  ", "\t ", "\r", " \v"};
  for (int i = 0; i < 45000; ++i) {
    double v;
    const uint64_t b = rnd();
    std::memcpy(&v, &b, sizeof v);
    if (!std::isfinite(v)) continue;
    char text[400];
    std::snprintf(text, sizeof text, formats[i % 8], v);
    add(widen(std::string(text) + after[i % 6]));
  }
  // Decimal mantissas and exponents around the edges of the range.
  std::uniform_int_distribution<int> digit(0, 9), ndigits(1, 20), exponent(-345, 330), coin(0, 3);
  for (int i = 0; i < 60000; ++i) {
    std::string s;
    if (coin(rnd) == 0) s += "-";
    if (coin(rnd) == 1) s += "+";
    const int n = ndigits(rnd);
    const int point = coin(rnd) == 0 ? -1 : static_cast<int>(rnd() % static_cast<uint64_t>(n + 1));
    for (int k = 0; k < n; ++k) {
      if (k == point) s += ".";
      s += static_cast<char>('0' + digit(rnd));
    }
    if (coin(rnd) != 0) {
      s += coin(rnd) == 0 ? "E" : "e";
      const int e = exponent(rnd);
      if (e >= 0 && coin(rnd) == 0) s += "+";
      s += std::to_string(e);
    }
    if (coin(rnd) == 0) s += "x7";
    add(widen(s));
  }
  // Random strings of the characters numbers are made of, and some others.
  const wchar_t alphabet[] = L"0123456789.+-eE \t0123456789.eEinfatxINFNd,;\v";
  std::uniform_int_distribution<int> length(2, 31), pick(0, static_cast<int>(std::wcslen(alphabet)) - 1);
  for (int i = 0; i < 100000; ++i) {
    std::wstring s;
    const int n = length(rnd);
    for (int k = 0; k < n; ++k) s += alphabet[pick(rnd)];
    add(s);
  }
  return out;
}

}  // namespace

TEST(FieldReader, ReadsEveryFieldByTheWholeFieldRule) {
  const std::vector<std::wstring> table = field_table();
  ASSERT_GT(table.size(), 190000u);
  int accepted = 0, differing = 0;
  for (const std::wstring& field : table) {
    double expected = -7.0, got = -7.0;
    const bool want = reference_read(field, &expected);
    const bool have = fl_read_field(field.data(), static_cast<int>(field.size()), &got);
    accepted += want;
    if (want != have || (want && bits(expected) != bits(got))) {
      ++differing;
      if (differing <= 20) {
        std::string shown(field.begin(), field.end());
        ADD_FAILURE() << "field \"" << shown << "\": " << (want ? "accepted" : "refused") << " as " << expected
                      << ", now " << (have ? "accepted" : "refused") << " as " << got;
      }
    }
  }
  EXPECT_EQ(differing, 0);
  // The table holds both kinds.
  EXPECT_GT(accepted, 100000);
  EXPECT_GT(static_cast<int>(table.size()) - accepted, 1000);
}

TEST(FieldReader, EdgesOfTheRules) {
  const struct {
    const wchar_t* field;
    bool ok;
    double value;
  } cases[] = {
      {L"a", false, 0.0},        {L"5", true, 5.0},       {L"abc", false, 0.0},    {L"12", true, 12.0},
      {L"-0", true, -0.0},       {L"1e999", false, 0.0},  {L"-1e999", false, 0.0}, {L"inf", false, 0.0},
      {L" -nan", false, 0.0},    {L"1e-400", true, 0.0},  {L"+.5e1", true, 5.0},   {L"0x10", false, 0.0},
      {L"2.5e", false, 0.0},     {L"  3.5;", false, 0.0}, {L"  3.5 \t", true, 3.5}, {L"1,5", false, 0.0},
      {L"12abc", false, 0.0},    {L" ", false, 0.0},      {L"-", false, 0.0},      {L"1 2", false, 0.0},
      {L"\t-2.5e-3\r", true, -2.5e-3},
  };
  for (const auto& c : cases) {
    double v = -7.0;
    EXPECT_EQ(fl_read_field(c.field, static_cast<int>(std::wcslen(c.field)), &v), c.ok) << c.field;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.field;
      EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.field;
    }
  }
  double v = 0.0;
  EXPECT_FALSE(fl_read_field(L"", 0, &v));
  EXPECT_FALSE(fl_read_field(L"12345678901234567890123456789012", 32, &v));
}

#include "fl_test_files.h"

namespace {

// The text as UTF-16 little-endian with its mark: every line then goes
// through the decoder, none is read in place.
std::string as_utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

struct Imported {
  int result, status, rows;
  std::wstring message;
  std::vector<std::vector<uint64_t>> values;
  std::vector<std::vector<int>> status_bytes;
  std::vector<std::wstring> formats;
};

Imported import_file(const std::wstring& path, wchar_t separator, int length) {
  fl_test::Columns cols(3, length);
  MathContext ctx;
  ml_init(&ctx);
  ctx.pump = 0;
  int count = 3;
  Imported out{};
  out.result = fl_import_asciiv(path.c_str(), cols.data(), &count, &out.rows, nullptr, separator, 0, 0, &ctx);
  out.status = ctx.status;
  out.message = ctx.message;
  for (int c = 0; c < 3; ++c) {
    std::vector<uint64_t> v;
    std::vector<int> s;
    for (int i = 0; i < cols[c].length; ++i) {
      v.push_back(bits(cols[c].values[i]));
      s.push_back(cols[c].status[i]);
    }
    out.values.push_back(v);
    out.status_bytes.push_back(s);
    out.formats.emplace_back(cols[c].format);
  }
  return out;
}

}  // namespace

TEST(FieldReader, LinesReadInPlaceGiveWhatTheDecoderGives) {
  // Rows of every shape: CR LF and LF, blanks and tabs at the ends, a lone
  // CR inside, plus signs and points, empty fields, fields that are no
  // number, a line of 830 characters and one of 831, a short line that ends
  // the data, a last line without its LF.
  const std::string long_tail(830 - 12, ' ');
  const std::string texts[] = {
      "1.5;2;3\r\n+4e2;-.5;6.\n 7; 8 ;9\t \r\n1e-400;0.5;7\n1;;3\r\n",
      "10;20;30\n1\r2;3;4\n5;6\n" + std::string("1;2;3") + long_tail + "\n7;8;9\n",
      "10;20;30\n4;5;6" + std::string(826, ' ') + "\n7;8;9",
      "1;2;3\n4;5;6\nab\n7;8;9\n",
      "1;2;3\n4;1e999;6\n",
      "1;2;3\n4;abc;a\n",
      "1;2;3\n4;5,5;6\n",
      "\t1;2;3\n\t 4;5; ;\n",
      "0x1p3;-0;+.25e-1\n12345678901234567890;1.7976931348623157e308;4.9e-324\n",
  };
  fl_test::ScratchDir dir;
  int n = 0;
  for (const std::string& text : texts) {
    for (int length : {2, 100}) {
      SCOPED_TRACE(testing::Message() << "text " << n << ", columns of " << length);
      // The names are built by append: GCC 12 warns falsely (-Wrestrict)
      // on a literal joined to a string with +.
      const std::string number = std::to_string(n);
      const std::string plain = std::string("a").append(number).append(".txt");
      const std::string wide = std::string("w").append(number).append(".txt");
      const Imported in_place = import_file(dir.write(plain, text), L';', length);
      const Imported decoded = import_file(dir.write(wide, as_utf16(text)), L';', length);
      EXPECT_EQ(in_place.result, decoded.result);
      EXPECT_EQ(in_place.status, decoded.status);
      EXPECT_EQ(in_place.rows, decoded.rows);
      EXPECT_EQ(in_place.message, decoded.message);
      EXPECT_EQ(in_place.values, decoded.values);
      EXPECT_EQ(in_place.status_bytes, decoded.status_bytes);
      EXPECT_EQ(in_place.formats, decoded.formats);
    }
    ++n;
  }
  // The first text reads as its rows say.
  const Imported first = import_file(dir.write("first.txt", texts[0]), L';', 2);
  ASSERT_EQ(first.result, 5);
  EXPECT_EQ(first.values[0][1], bits(400.0));
  EXPECT_EQ(first.values[1][1], bits(-0.5));
  EXPECT_EQ(first.values[2][3], bits(7.0));
  EXPECT_EQ(first.status_bytes[1][4], ML_POINT_NEW);
}
