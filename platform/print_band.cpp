#include "platform/print_band.h"

#include <algorithm>

namespace velamor {

namespace {

constexpr wchar_t kEllipsis[] = L"...";
constexpr wchar_t kGap[] = L"MM";

// The width of a text; 0 for an empty one or where it cannot be measured.
int32_t WidthOf(DcContext* dc, const std::wstring& text) {
  if (text.empty()) return 0;
  DcSize size{};
  if (!dc->text_extent(text.c_str(), static_cast<int32_t>(text.size()), &size)) return 0;
  return size.cx;
}

void DrawIn(DcContext* dc, const std::wstring& text, int32_t left, int32_t top, int32_t right, int32_t bottom,
            uint32_t flags) {
  if (text.empty() || right <= left) return;
  DcRect r{left, top, right, bottom};
  dc->draw_text(text.c_str(), static_cast<int32_t>(text.size()), &r, flags);
}

}  // namespace

std::wstring FitTextToWidth(DcContext* dc, const std::wstring& text, int32_t width) {
  if (dc == nullptr || width <= 0 || text.empty()) return std::wstring();
  if (WidthOf(dc, text) <= width) return text;
  if (WidthOf(dc, kEllipsis) > width) return std::wstring();
  // The longest beginning that fits with "..." after it: widths grow with
  // the length, so the search halves the range each step.
  size_t fits = 0, too_long = text.size();
  while (too_long - fits > 1) {
    const size_t mid = fits + (too_long - fits) / 2;
    if (WidthOf(dc, text.substr(0, mid) + kEllipsis) <= width)
      fits = mid;
    else
      too_long = mid;
  }
  // No blank just before the "...".
  size_t end = fits;
  while (end > 0 && text[end - 1] == L' ') --end;
  return text.substr(0, end) + kEllipsis;
}

void DrawPrintBand(DcContext* dc, const DcRect& rect, const std::wstring& left, const std::wstring& right,
                   uint32_t vertical, BandKeeps keeps) {
  if (dc == nullptr) return;
  const int32_t band = rect.right - rect.left;
  if (band <= 0) return;
  const std::wstring& kept_text = keeps == BandKeeps::Left ? left : right;
  const std::wstring& other_text = keeps == BandKeeps::Left ? right : left;
  const std::wstring kept = FitTextToWidth(dc, kept_text, band);
  const int32_t kept_width = std::min(band, WidthOf(dc, kept));
  const int32_t gap = kept.empty() ? 0 : WidthOf(dc, kGap);
  const std::wstring other = FitTextToWidth(dc, other_text, band - kept_width - gap);
  const int32_t other_width = WidthOf(dc, other);
  // Each text in a box at its side of the band, half a gap wider than the
  // text (what the drawing may add to the measured width); the two boxes
  // keep at least half a gap between them.
  const int32_t kept_box = std::min(band, kept_width + gap / 2);
  const int32_t other_box = std::min(band - kept_box, other_width + gap / 2);
  const int32_t l_box = keeps == BandKeeps::Left ? kept_box : other_box;
  const int32_t r_box = keeps == BandKeeps::Left ? other_box : kept_box;
  const std::wstring& l = keeps == BandKeeps::Left ? kept : other;
  const std::wstring& r = keeps == BandKeeps::Left ? other : kept;
  const uint32_t flags = DC_DT_SINGLELINE | DC_DT_NOPREFIX | vertical;
  DrawIn(dc, l, rect.left, rect.top, rect.left + l_box, rect.bottom, flags | DC_DT_LEFT);
  DrawIn(dc, r, rect.right - r_box, rect.top, rect.right, rect.bottom, flags | DC_DT_RIGHT);
}

}  // namespace velamor
