// A device context that draws nothing and records every call, for tests of
// drawing geometry. Qt-free. Text is measured with fixed synthetic metrics
// derived from the font's pixel height, so geometry tests depend on no font
// files; a test computes its expectations through the same context
// (text_extent, text_metrics). Any fallible call can be made to fail on
// request, and the context counts the pens and brushes still alive, so a
// test can check that a drawing stops cleanly and releases what it made.
#pragma once

#include <string>
#include <vector>

#include "platform/dc.h"

enum class DcOp : int32_t {
  create_pen,
  create_brush,
  delete_pen,
  delete_brush,
  select_pen,
  select_brush,
  select_font,
  set_text_color,
  set_bk_color,
  set_bk_mode,
  set_text_align,
  set_poly_fill_mode,
  move_to,
  line_to,
  polyline,
  polygon,
  rectangle,
  ellipse,
  fill_rect,
  text_out,
  draw_text,
  text_extent,
  char_abc_widths,
  text_metrics,
  intersect_clip_rect,
  select_clip_rect,
  set_window_org,
};

const char* dc_op_name(DcOp op);

// One recorded call with the state it was made in.
struct DcCall {
  DcOp op = DcOp::move_to;
  // Integer arguments:
  //   create_pen: style, width, colour; create_brush: colour
  //   move_to: x, y; line_to: from x, from y, to x, to y
  //   polyline, polygon: x0, y0, x1, y1, ...
  //   rectangle, ellipse, intersect_clip_rect, select_clip_rect: l, t, r, b
  //   fill_rect: l, t, r, b, brush hollow, brush colour
  //   text_out: x, y; draw_text: l, t, r, b (as given), flags
  //   set_*: the new value(s); select_*: nothing (state below is after it)
  std::vector<int32_t> args;
  std::wstring text;  // text_out, draw_text, text_extent; the face for select_font
  bool failed = false;
  // State when the call was made (after it for select_* and set_*).
  DcPen pen;
  DcBrush brush;
  DcFontSpec font;
  DcColor text_color = 0;
  DcColor bk_color = 0;
  int32_t bk_mode = 0;
  uint32_t text_align = 0;
};

// A line segment drawn (line_to or one piece of a polyline), with its pen.
struct DcSegment {
  int32_t x1, y1, x2, y2;
  DcPen pen;
};

class RecordingDc : public DcContext {
 public:
  // A device of the given size in pixels (the clip box without clipping).
  RecordingDc(int32_t width = 1024, int32_t height = 768);
  ~RecordingDc() override = default;

  // ----- Failure on request ---------------------------------------------------
  // The n-th call (1-based, counted from construction or clear()) of the
  // operation fails; n = 0 makes every later call of it fail.
  void fail(DcOp op, int32_t nth = 0);
  // Every fallible call after the first n fallible ones fails; -1 turns
  // this off. Fallible: create_*, select_*, text_out, draw_text,
  // text_extent, char_abc_widths, text_metrics.
  void fail_after(int32_t n) { fail_after_ = n; }
  // Only the n-th fallible call (1-based) fails; 0 turns this off. A sweep
  // over n reaches every early stop of a drawing once, while the calls that
  // restore the context afterwards succeed.
  void fail_once_at(int32_t n) { fail_once_at_ = n; }
  // Fallible calls made so far (handy to sweep fail_after over all of them).
  int32_t fallible_calls() const { return fallible_count_; }

  // ----- What was recorded ------------------------------------------------------
  const std::vector<DcCall>& calls() const { return calls_; }
  std::vector<DcCall> calls(DcOp op) const;
  int32_t count(DcOp op) const;
  // Every straight piece drawn with a visible pen, in order.
  std::vector<DcSegment> segments() const;
  // Forgets the log and the failure requests; the selection stays.
  void clear();
  void set_printing(bool printing) { printing_ = printing; }

  // Pens and brushes made and not yet deleted.
  int32_t live_pens() const { return live_pens_; }
  int32_t live_brushes() const { return live_brushes_; }
  // True when the stock pen, brush and font are selected again.
  bool defaults_selected() const;

  // ----- The device context ----------------------------------------------------------
  DcPen* create_pen(DcPenStyle style, int32_t width, DcColor color) override;
  DcBrush* create_solid_brush(DcColor color) override;
  void delete_pen(DcPen* pen) override;
  void delete_brush(DcBrush* brush) override;
  DcPen* select_pen(DcPen* pen) override;
  DcBrush* select_brush(DcBrush* brush) override;
  DcFont* select_font(DcFont* font) override;
  DcColor set_text_color(DcColor c) override;
  DcColor set_bk_color(DcColor c) override;
  int32_t set_bk_mode(int32_t mode) override;
  uint32_t set_text_align(uint32_t align) override;
  int32_t set_poly_fill_mode(int32_t mode) override;
  DcPoint move_to(int32_t x, int32_t y) override;
  void line_to(int32_t x, int32_t y) override;
  void polyline(const DcPoint* points, int32_t count) override;
  void polygon(const DcPoint* points, int32_t count) override;
  void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void fill_rect(const DcRect& rect, const DcBrush* brush) override;
  bool text_out(int32_t x, int32_t y, const wchar_t* text, int32_t count) override;
  int32_t draw_text(const wchar_t* text, int32_t count, DcRect* rect, uint32_t flags) override;
  bool text_extent(const wchar_t* text, int32_t count, DcSize* size) override;
  bool char_abc_widths(wchar_t ch, DcAbc* abc) override;
  bool text_metrics(DcTextMetrics* metrics) override;
  void intersect_clip_rect(const DcRect& rect) override;
  void select_clip_rect(const DcRect* rect) override;
  DcRect clip_box() override;
  DcPoint set_window_org(int32_t x, int32_t y) override;
  bool is_printing() const override { return printing_; }

  // The synthetic metrics: the advance of one character and the line
  // metrics for a font of the given em height in pixels.
  static int32_t char_width(const DcFontSpec& font, wchar_t ch);
  static DcTextMetrics metrics_for(const DcFontSpec& font);

 private:
  bool should_fail(DcOp op);
  DcCall& record(DcOp op, std::vector<int32_t> args = {}, std::wstring text = {});
  int32_t op_count(DcOp op) const;

  struct FailRequest {
    DcOp op;
    int32_t nth;
  };
  std::vector<DcCall> calls_;
  std::vector<FailRequest> fails_;
  std::vector<int32_t> op_counts_;
  int32_t fail_after_ = -1;
  int32_t fail_once_at_ = 0;
  int32_t fallible_count_ = 0;
  int32_t live_pens_ = 0;
  int32_t live_brushes_ = 0;
  int32_t width_;
  int32_t height_;
  bool clipped_ = false;
  DcRect clip_{};
  bool printing_ = false;
};
