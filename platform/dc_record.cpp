/*
 * Records each DcContext call in a log, with the pen, brush, font, colours, background mode and
 * text alignment at that moment, instead of drawing. Text is measured with synthetic widths and
 * line metrics built from the font's pixel height. Every logged call goes through record(), which
 * raises a per-operation counter; should_fail() reads that counter, so a request for the n-th call
 * of an operation sees this call's number. Fallible calls are logged before the failure check, so
 * a failed call still appears, with failed set. Pens and brushes are counted here on top of the
 * base class's own creation and deletion.
 */
#include "platform/dc_record.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

namespace {

// Null text counts as empty; a negative count means the text is terminated, and wcslen gives its
// length.
int32_t text_length(const wchar_t* text, int32_t count) {
  if (text == nullptr) return 0;
  if (count < 0) return static_cast<int32_t>(std::wcslen(text));
  return count;
}

// The enumerator's value indexes op_counts_, which the constructor sizes from the last enumerator,
// set_window_org.
int32_t op_index(DcOp op) { return static_cast<int32_t>(op); }

}  // namespace

// Values outside the listed operations fall through to "?".
const char* dc_op_name(DcOp op) {
  switch (op) {
    case DcOp::create_pen: return "create_pen";
    case DcOp::create_brush: return "create_brush";
    case DcOp::delete_pen: return "delete_pen";
    case DcOp::delete_brush: return "delete_brush";
    case DcOp::select_pen: return "select_pen";
    case DcOp::select_brush: return "select_brush";
    case DcOp::select_font: return "select_font";
    case DcOp::set_text_color: return "set_text_color";
    case DcOp::set_bk_color: return "set_bk_color";
    case DcOp::set_bk_mode: return "set_bk_mode";
    case DcOp::set_text_align: return "set_text_align";
    case DcOp::set_poly_fill_mode: return "set_poly_fill_mode";
    case DcOp::move_to: return "move_to";
    case DcOp::line_to: return "line_to";
    case DcOp::polyline: return "polyline";
    case DcOp::polygon: return "polygon";
    case DcOp::rectangle: return "rectangle";
    case DcOp::ellipse: return "ellipse";
    case DcOp::fill_rect: return "fill_rect";
    case DcOp::text_out: return "text_out";
    case DcOp::draw_text: return "draw_text";
    case DcOp::text_extent: return "text_extent";
    case DcOp::char_abc_widths: return "char_abc_widths";
    case DcOp::text_metrics: return "text_metrics";
    case DcOp::intersect_clip_rect: return "intersect_clip_rect";
    case DcOp::select_clip_rect: return "select_clip_rect";
    case DcOp::set_window_org: return "set_window_org";
  }
  return "?";
}

RecordingDc::RecordingDc(int32_t width, int32_t height)
    : op_counts_(op_index(DcOp::set_window_org) + 1, 0), width_(width), height_(height) {}

// ----- Failure on request -----------------------------------------------------

void RecordingDc::fail(DcOp op, int32_t nth) { fails_.push_back({op, nth}); }

// The checks run in order: the global cut-off, the single global call, then the per-operation
// requests; the first match wins. Example: after fail_after(2), the third and every later fallible
// call fails; fail(DcOp::text_out, 2) fails only the second text_out since construction or
// clear(), and earlier failed calls count toward that number.
bool RecordingDc::should_fail(DcOp op) {
  // Raised on every fallible call, including ones that then fail, so fail_once_at numbers line up
  // with fallible_calls().
  ++fallible_count_;
  const int32_t n = op_counts_[op_index(op)];  // already counted by record()
  if (fail_after_ >= 0 && fallible_count_ > fail_after_) return true;
  if (fail_once_at_ > 0 && fallible_count_ == fail_once_at_) return true;
  for (const FailRequest& f : fails_)
    if (f.op == op && (f.nth == 0 || f.nth == n)) return true;
  return false;
}

// The returned reference points into calls_ and stays valid only until the next record(), so
// callers set failed on it right away.
DcCall& RecordingDc::record(DcOp op, std::vector<int32_t> args, std::wstring text) {
  ++op_counts_[op_index(op)];
  DcCall c;
  c.op = op;
  c.args = std::move(args);
  c.text = std::move(text);
  c.pen = pen_value_;
  c.brush = brush_value_;
  c.font = font_spec_;
  c.text_color = text_color_;
  c.bk_color = bk_color_;
  c.bk_mode = bk_mode_;
  c.text_align = text_align_;
  calls_.push_back(std::move(c));
  return calls_.back();
}

// The live pen and brush counts and the selected objects are kept, so leaks are still counted
// across a clear().
void RecordingDc::clear() {
  calls_.clear();
  fails_.clear();
  std::fill(op_counts_.begin(), op_counts_.end(), 0);
  fail_after_ = -1;
  fail_once_at_ = 0;
  fallible_count_ = 0;
}

// ----- What was recorded ------------------------------------------------------

std::vector<DcCall> RecordingDc::calls(DcOp op) const {
  std::vector<DcCall> out;
  for (const DcCall& c : calls_)
    if (c.op == op) out.push_back(c);
  return out;
}

int32_t RecordingDc::count(DcOp op) const {
  int32_t n = 0;
  for (const DcCall& c : calls_)
    if (c.op == op) ++n;
  return n;
}

int32_t RecordingDc::op_count(DcOp op) const { return op_counts_[op_index(op)]; }

// Only line_to and polyline give segments; polygons, rectangles and ellipses give none. Example: a
// polyline through (0,0), (5,0), (5,5) logs six values and yields (0,0)-(5,0) and then
// (5,0)-(5,5).
std::vector<DcSegment> RecordingDc::segments() const {
  std::vector<DcSegment> out;
  for (const DcCall& c : calls_) {
    // Calls made with the null pen drew nothing visible, so they are skipped.
    if (c.pen.style == DC_PEN_NULL) continue;
    if (c.op == DcOp::line_to) {
      out.push_back({c.args[0], c.args[1], c.args[2], c.args[3], c.pen});
    } else if (c.op == DcOp::polyline) {
      for (size_t i = 2; i + 1 < c.args.size(); i += 2)
        out.push_back({c.args[i - 2], c.args[i - 1], c.args[i], c.args[i + 1], c.pen});
    }
  }
  return out;
}

// Compares by identity, so a created object with the same values as a default still counts as not
// restored.
bool RecordingDc::defaults_selected() const {
  return pen_ == &default_pen_ && brush_ == &default_brush_ && font_ == default_font_;
}

// ----- Objects and selection ---------------------------------------------------

DcPen* RecordingDc::create_pen(DcPenStyle style, int32_t width, DcColor color) {
  // A failed create returns null without touching live_pens_, so it is not counted as a pen to
  // delete.
  DcCall& c = record(DcOp::create_pen, {static_cast<int32_t>(style), width, static_cast<int32_t>(color)});
  if (should_fail(DcOp::create_pen)) {
    c.failed = true;
    return nullptr;
  }
  ++live_pens_;
  return DcContext::create_pen(style, width, color);
}

DcBrush* RecordingDc::create_solid_brush(DcColor color) {
  DcCall& c = record(DcOp::create_brush, {static_cast<int32_t>(color)});
  if (should_fail(DcOp::create_brush)) {
    c.failed = true;
    return nullptr;
  }
  ++live_brushes_;
  return DcContext::create_solid_brush(color);
}

// Deleting null or a stock pen is still logged, but it changes no count and is not passed on.
void RecordingDc::delete_pen(DcPen* pen) {
  record(DcOp::delete_pen);
  if (pen == nullptr || is_stock(pen)) return;
  --live_pens_;
  DcContext::delete_pen(pen);
}

void RecordingDc::delete_brush(DcBrush* brush) {
  record(DcOp::delete_brush);
  if (brush == nullptr || is_stock(brush)) return;
  --live_brushes_;
  DcContext::delete_brush(brush);
}

// The counter is raised so that should_fail() sees this call's number, then lowered because
// record() raises it for real. Recording after the base call gives the entry the state after the
// selection. A requested failure leaves the selection unchanged, and a null return from the base
// counts as a failure too.
DcPen* RecordingDc::select_pen(DcPen* pen) {
  ++op_counts_[op_index(DcOp::select_pen)];
  DcPen* old = nullptr;
  bool failed = should_fail(DcOp::select_pen);
  if (!failed) old = DcContext::select_pen(pen);
  failed = failed || old == nullptr;
  --op_counts_[op_index(DcOp::select_pen)];
  record(DcOp::select_pen).failed = failed;
  return failed ? nullptr : old;
}

DcBrush* RecordingDc::select_brush(DcBrush* brush) {
  ++op_counts_[op_index(DcOp::select_brush)];
  DcBrush* old = nullptr;
  bool failed = should_fail(DcOp::select_brush);
  if (!failed) old = DcContext::select_brush(brush);
  failed = failed || old == nullptr;
  --op_counts_[op_index(DcOp::select_brush)];
  record(DcOp::select_brush).failed = failed;
  return failed ? nullptr : old;
}

DcFont* RecordingDc::select_font(DcFont* font) {
  ++op_counts_[op_index(DcOp::select_font)];
  DcFont* old = nullptr;
  bool failed = should_fail(DcOp::select_font);
  if (!failed) old = DcContext::select_font(font);
  failed = failed || old == nullptr;
  --op_counts_[op_index(DcOp::select_font)];
  // For select_font, the entry's text is the face of the font that is now selected.
  DcCall& c = record(DcOp::select_font);
  c.failed = failed;
  c.text = font_spec_.face;
  return failed ? nullptr : old;
}

DcColor RecordingDc::set_text_color(DcColor color) {
  // The base is called first, so the logged state already holds the new value.
  DcColor old = DcContext::set_text_color(color);
  record(DcOp::set_text_color, {static_cast<int32_t>(color)});
  return old;
}

DcColor RecordingDc::set_bk_color(DcColor color) {
  DcColor old = DcContext::set_bk_color(color);
  record(DcOp::set_bk_color, {static_cast<int32_t>(color)});
  return old;
}

int32_t RecordingDc::set_bk_mode(int32_t mode) {
  int32_t old = DcContext::set_bk_mode(mode);
  record(DcOp::set_bk_mode, {mode});
  return old;
}

uint32_t RecordingDc::set_text_align(uint32_t align) {
  uint32_t old = DcContext::set_text_align(align);
  record(DcOp::set_text_align, {static_cast<int32_t>(align)});
  return old;
}

int32_t RecordingDc::set_poly_fill_mode(int32_t mode) {
  int32_t old = DcContext::set_poly_fill_mode(mode);
  record(DcOp::set_poly_fill_mode, {mode});
  return old;
}

// ----- Lines and shapes ----------------------------------------------------------

DcPoint RecordingDc::move_to(int32_t x, int32_t y) {
  record(DcOp::move_to, {x, y});
  return DcContext::move_to(x, y);
}

// No drawing and no base call: the entry takes the current position as the start, and pos_ moves
// to the end point, so segments() gets both ends.
void RecordingDc::line_to(int32_t x, int32_t y) {
  record(DcOp::line_to, {pos_.x, pos_.y, x, y});
  pos_ = {x, y};
}

void RecordingDc::polyline(const DcPoint* points, int32_t count) {
  std::vector<int32_t> a;
  // A null points array logs no coordinates, and the current position does not move.
  for (int32_t i = 0; points != nullptr && i < count; ++i) {
    a.push_back(points[i].x);
    a.push_back(points[i].y);
  }
  record(DcOp::polyline, std::move(a));
}

void RecordingDc::polygon(const DcPoint* points, int32_t count) {
  std::vector<int32_t> a;
  for (int32_t i = 0; points != nullptr && i < count; ++i) {
    a.push_back(points[i].x);
    a.push_back(points[i].y);
  }
  record(DcOp::polygon, std::move(a));
}

void RecordingDc::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  record(DcOp::rectangle, {left, top, right, bottom});
}

void RecordingDc::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  record(DcOp::ellipse, {left, top, right, bottom});
}

void RecordingDc::fill_rect(const DcRect& r, const DcBrush* brush) {
  // A null brush is logged with a fixed value instead of being dereferenced.
  const DcBrush b = brush != nullptr ? *brush : DcBrush{true, 0};
  record(DcOp::fill_rect, {r.left, r.top, r.right, r.bottom, b.hollow ? 1 : 0, static_cast<int32_t>(b.color)});
}

// ----- Text ----------------------------------------------------------------------

namespace {

// The synthetic metrics are computed in 64 bits and saturate at the 32-bit
// limits, so that a huge font gives huge sizes instead of overflowing.
int32_t saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

// Three width classes from the em height h (at least 1), rounded to the nearest pixel: 0.9h for W,
// M, w and m, 0.3h for narrow marks and letters, and 0.6h otherwise. Weight 600 or more adds one
// pixel, and the result is at least 1. Example at h = 16: W is 14, i is 5, x is 10 and bold x is
// 11.
int32_t RecordingDc::char_width(const DcFontSpec& font, wchar_t ch) {
  const int64_t h = std::max<int64_t>(1, font.pixel_height);
  int64_t w;
  if (ch == L'W' || ch == L'M' || ch == L'm' || ch == L'w')
    w = (h * 9 + 5) / 10;
  else if (ch == L'.' || ch == L',' || ch == L'i' || ch == L'l' || ch == L'I' || ch == L' ' || ch == L'!')
    w = (h * 3 + 5) / 10;
  else
    w = (h * 6 + 5) / 10;
  if (font.weight >= 600) w += 1;
  return saturate(std::max<int64_t>(1, w));
}

// Ascent is h and descent is h/4 rounded up. The line height is their sum, so the internal leading
// equals the descent. Example at h = 16: ascent 16, descent 4, height 20, internal leading 4.
DcTextMetrics RecordingDc::metrics_for(const DcFontSpec& font) {
  const int64_t h = std::max<int64_t>(1, font.pixel_height);
  DcTextMetrics m;
  m.ascent = saturate(h);
  m.descent = saturate((h + 3) / 4);
  m.height = saturate(h + (h + 3) / 4);
  m.internal_leading = saturate(int64_t{m.height} - h);
  m.external_leading = 0;
  m.ave_char_width = char_width(font, L'x');
  m.max_char_width = char_width(font, L'W');
  return m;
}

bool RecordingDc::text_out(int32_t x, int32_t y, const wchar_t* text, int32_t count) {
  const int32_t n = text_length(text, count);
  // The text is logged before the failure check, so a failed call still shows what it would have
  // drawn.
  DcCall& c = record(DcOp::text_out, {x, y}, std::wstring(text != nullptr ? text : L"", n));
  if (should_fail(DcOp::text_out)) {
    c.failed = true;
    return false;
  }
  return true;
}

int32_t RecordingDc::draw_text(const wchar_t* text, int32_t count, DcRect* rect, uint32_t flags) {
  const int32_t n = text_length(text, count);
  std::wstring s(text != nullptr ? text : L"", n);
  DcCall& c = record(DcOp::draw_text,
                     rect != nullptr ? std::vector<int32_t>{rect->left, rect->top, rect->right, rect->bottom,
                                                            static_cast<int32_t>(flags)}
                                     : std::vector<int32_t>{0, 0, 0, 0, static_cast<int32_t>(flags)},
                     s);
  // Without a rectangle, the call logs zeros for it and fails, returning 0.
  if (should_fail(DcOp::draw_text) || rect == nullptr) {
    c.failed = true;
    return 0;
  }
  const DcTextMetrics m = metrics_for(font_spec_);
  // Lines split at line feeds (or one line), carriage returns ignored.
  int64_t lines = 1;
  int64_t widest = 0;
  int64_t width = 0;
  for (wchar_t ch : s) {
    if (ch == L'\r') continue;
    if (ch == L'\n' && (flags & DC_DT_SINGLELINE) == 0) {
      ++lines;
      widest = std::max(widest, width);
      width = 0;
      continue;
    }
    // Each ampersand is left out of the width as a prefix mark, unless DC_DT_NOPREFIX is given.
    if (ch == L'&' && (flags & DC_DT_NOPREFIX) == 0) continue;
    width += char_width(font_spec_, ch);
  }
  // The last line counts toward the widest. Example at h = 16 with no flags: "ab\ncd" is two lines
  // of width 20, so 40 is returned; with DC_DT_CALCRECT, the rectangle becomes 20 wide and 40
  // high.
  widest = std::max(widest, width);
  // The height is returned whether or not DC_DT_CALCRECT asks for the rectangle to change.
  const int32_t height = saturate(lines * m.height);
  if ((flags & DC_DT_CALCRECT) != 0) {
    rect->right = saturate(int64_t{rect->left} + widest);
    rect->bottom = saturate(int64_t{rect->top} + height);
  }
  return height;
}

bool RecordingDc::text_extent(const wchar_t* text, int32_t count, DcSize* size) {
  const int32_t n = text_length(text, count);
  DcCall& c = record(DcOp::text_extent, {}, std::wstring(text != nullptr ? text : L"", n));
  if (should_fail(DcOp::text_extent) || size == nullptr) {
    c.failed = true;
    return false;
  }
  int64_t w = 0;
  // Line feeds are measured here as ordinary characters, and cy is always one line height.
  for (int32_t i = 0; i < n; ++i) w += char_width(font_spec_, text[i]);
  size->cx = saturate(w);
  size->cy = metrics_for(font_spec_).height;
  return true;
}

bool RecordingDc::char_abc_widths(wchar_t ch, DcAbc* abc) {
  DcCall& c = record(DcOp::char_abc_widths, {static_cast<int32_t>(ch)});
  if (should_fail(DcOp::char_abc_widths) || abc == nullptr) {
    c.failed = true;
    return false;
  }
  const int32_t w = char_width(font_spec_, ch);
  // Italic glyphs lean over their right edge: a negative c.
  abc->a = 0;
  // Example at h = 16, italic: x has w = 10, so c is -2 and b is 12, and a + b + c stays equal to
  // the advance.
  abc->c = font_spec_.italic ? -std::max<int32_t>(1, font_spec_.pixel_height / 8) : 0;
  abc->b = w - abc->a - abc->c;
  return true;
}

bool RecordingDc::text_metrics(DcTextMetrics* metrics) {
  DcCall& c = record(DcOp::text_metrics);
  if (should_fail(DcOp::text_metrics) || metrics == nullptr) {
    c.failed = true;
    return false;
  }
  *metrics = metrics_for(font_spec_);
  return true;
}

// ----- Clipping and coordinates ----------------------------------------------------

void RecordingDc::intersect_clip_rect(const DcRect& r) {
  record(DcOp::intersect_clip_rect, {r.left, r.top, r.right, r.bottom});
  // Kept in device coordinates.
  DcRect d{r.left - window_org_.x, r.top - window_org_.y, r.right - window_org_.x, r.bottom - window_org_.y};
  DcRect cur = clipped_ ? clip_ : DcRect{0, 0, width_, height_};
  // Example: window origin (10, 0), no clip yet on a 1024x768 device, rect (20, 0, 50, 30): the
  // clip becomes (10, 0, 40, 30).
  clip_ = {std::max(cur.left, d.left), std::max(cur.top, d.top), std::min(cur.right, d.right),
           std::min(cur.bottom, d.bottom)};
  // A disjoint rectangle leaves an empty clip of zero width or height instead of a reversed one.
  if (clip_.right < clip_.left) clip_.right = clip_.left;
  if (clip_.bottom < clip_.top) clip_.bottom = clip_.top;
  clipped_ = true;
}

void RecordingDc::select_clip_rect(const DcRect* r) {
  if (r == nullptr) {
    record(DcOp::select_clip_rect);
    clipped_ = false;
    return;
  }
  record(DcOp::select_clip_rect, {r->left, r->top, r->right, r->bottom});
  // Clearing clipped_ first makes the intersection start from the whole device.
  clipped_ = false;
  intersect_clip_rect(*r);
  // The inner call's entry and counter are removed, so the log shows one select_clip_rect.
  calls_.pop_back();  // the inner intersect is part of this call
  --op_counts_[op_index(DcOp::intersect_clip_rect)];
}

DcRect RecordingDc::clip_box() {
  // Adding the window origin turns the device clip back into logical coordinates.
  const DcRect d = clipped_ ? clip_ : DcRect{0, 0, width_, height_};
  return {d.left + window_org_.x, d.top + window_org_.y, d.right + window_org_.x, d.bottom + window_org_.y};
}

DcPoint RecordingDc::set_window_org(int32_t x, int32_t y) {
  record(DcOp::set_window_org, {x, y});
  return DcContext::set_window_org(x, y);
}
