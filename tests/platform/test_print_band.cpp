// A printed header or footer line: its two texts keep apart and inside the
// band, the kept one whole where it fits, a text too wide for its room
// shortened with "..." to the longest beginning that fits.
#include <gtest/gtest.h>

#include <string>

#include "platform/dc_record.h"
#include "platform/print_band.h"

namespace velamor {
namespace {

// A context with a 10-pixel font: "W"/"M" 9 wide, blanks and "." 3, other letters 6.
class Band : public ::testing::Test {
 protected:
  void SetUp() override {
    DcFontSpec desc;
    desc.pixel_height = 10;
    DcFont* font = dc_create_font(desc);
    dc.select_font(font);
    font->release();
  }
  int32_t Width(const std::wstring& text) {
    DcSize size{};
    dc.text_extent(text.c_str(), static_cast<int32_t>(text.size()), &size);
    return size.cx;
  }
  RecordingDc dc;
};

bool BeginsWith(const std::wstring& text, const std::wstring& head) { return text.compare(0, head.size(), head) == 0; }

TEST_F(Band, FitTextToWidthShortensToTheLongestBeginning) {
  const std::wstring text = L"abcdefghjk";  // 10 letters of 6: 60 wide; "..." is 9
  struct Case {
    int32_t width;
    std::wstring shown;
  } cases[] = {
      {60, L"abcdefghjk"}, {200, L"abcdefghjk"}, {59, L"abcdefgh..."},  // 48 + 9 = 57
      {57, L"abcdefgh..."}, {56, L"abcdefg..."}, {15, L"a..."},        {14, L"..."},
      {9, L"..."},         {8, L""},           {0, L""},
  };
  for (const Case& c : cases) {
    const std::wstring shown = FitTextToWidth(&dc, text, c.width);
    EXPECT_EQ(shown, c.shown) << c.width;
    EXPECT_LE(Width(shown), c.width) << c.width;
  }
  // No blank is left before the "...".
  EXPECT_EQ(FitTextToWidth(&dc, L"ab cd", 25), L"ab...");  // "ab " + "..." fits
  EXPECT_EQ(FitTextToWidth(&dc, L"", 100), L"");
}

TEST_F(Band, TheTwoTextsKeepApartAndInsideTheBand) {
  const std::wstring title = L"Sample B7 annealed at 300 K : Datasheet";
  const std::wstring date = L"2026/12/17 - 21:55:15";
  const std::wstring page = L"Page 12 of 55";
  const std::wstring credit = L"Velamor admittance spectroscopy - Morvangel, morvangel.example";
  struct Case {
    const char* what;
    int32_t width;
    std::wstring left, right;
    BandKeeps keeps;
  } cases[] = {
      {"header, room for both", 600, title, date, BandKeeps::Right},
      {"header, a long title", 240, title, date, BandKeeps::Right},
      {"header, the date alone fits", 120, title, date, BandKeeps::Right},
      {"header, not even the date", 60, title, date, BandKeeps::Right},
      {"footer, room for both", 600, page, credit, BandKeeps::Left},
      {"footer, a small page", 250, page, credit, BandKeeps::Left},
      {"footer, the credit alone", 200, L"", credit, BandKeeps::Right},
      {"an empty band", 0, title, date, BandKeeps::Right},
  };
  for (const Case& c : cases) {
    dc.clear();
    const DcRect rect{30, 5, 30 + c.width, 25};
    DrawPrintBand(&dc, rect, c.left, c.right, DC_DT_BOTTOM, c.keeps);
    const std::vector<DcCall> drawn = dc.calls(DcOp::draw_text);
    ASSERT_LE(drawn.size(), 2u) << c.what;
    std::wstring left_shown, right_shown;
    int32_t left_end = rect.left, right_start = rect.right;
    for (const DcCall& d : drawn) {
      const int32_t l = d.args[0], r = d.args[2];
      const uint32_t flags = static_cast<uint32_t>(d.args[4]);
      EXPECT_GE(l, rect.left) << c.what;
      EXPECT_LE(r, rect.right) << c.what;
      EXPECT_LE(Width(d.text), r - l) << c.what << ": the text fits its box";
      EXPECT_NE(flags & DC_DT_SINGLELINE, 0u) << c.what;
      EXPECT_NE(flags & DC_DT_NOPREFIX, 0u) << c.what;
      EXPECT_NE(flags & DC_DT_BOTTOM, 0u) << c.what;
      if ((flags & DC_DT_RIGHT) != 0) {
        EXPECT_EQ(r, rect.right) << c.what << ": at the band's right";
        right_shown = d.text;
        right_start = l;
      } else {
        EXPECT_EQ(l, rect.left) << c.what << ": at the band's left";
        left_shown = d.text;
        left_end = r;
      }
    }
    EXPECT_LE(left_end, right_start) << c.what << ": the two boxes keep apart";
    // The texts as drawn (left-aligned and right-aligned in their boxes)
    // keep a gap of "MM" between them.
    if (!left_shown.empty() && !right_shown.empty()) {
      EXPECT_GE((rect.right - Width(right_shown)) - (rect.left + Width(left_shown)), Width(L"MM"))
          << c.what << ": a gap between the texts";
    }
    // The kept text is whole where the band holds it; a shortened text is
    // a beginning of its own and ends with "...".
    const std::wstring& kept_text = c.keeps == BandKeeps::Left ? c.left : c.right;
    const std::wstring& kept_shown = c.keeps == BandKeeps::Left ? left_shown : right_shown;
    if (Width(kept_text) <= c.width) {
      EXPECT_EQ(kept_shown, kept_text) << c.what;
    }
    for (const auto& [shown, text] : {std::pair{left_shown, c.left}, std::pair{right_shown, c.right}}) {
      if (shown.empty() || shown == text) continue;
      ASSERT_GE(shown.size(), 3u) << c.what;
      EXPECT_EQ(shown.substr(shown.size() - 3), L"...") << c.what;
      EXPECT_TRUE(BeginsWith(text, shown.substr(0, shown.size() - 3))) << c.what;
    }
  }
  // Room for both: both whole.
  dc.clear();
  DrawPrintBand(&dc, DcRect{0, 0, 600, 20}, title, date, DC_DT_BOTTOM, BandKeeps::Right);
  ASSERT_EQ(dc.calls(DcOp::draw_text).size(), 2u);
  EXPECT_EQ(dc.calls(DcOp::draw_text)[0].text, title);
  EXPECT_EQ(dc.calls(DcOp::draw_text)[1].text, date);
}

}  // namespace
}  // namespace velamor
