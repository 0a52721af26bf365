/*
 * Draws one pass of a graph on a device context and the printed header and footer, with small text
 * helpers for the view's title, the options sheet's first page and export errors. DrawPlotPass
 * runs the pending auto scale, pl_check and pl_draw, then copies the hit boxes into the view state
 * and calls DrawSelectionMarks. DrawSelectionMarks draws only the first mark that applies, in the
 * order text, line, rectangle, ellipse, frame handles. OutlineBox, EndSquares and Rule select
 * their own pen or brush and put the previous ones back, so the caller's selections survive a
 * pass.
 */
#include "graph/plot_drawing.h"

#include <cwchar>

#include "graph/plot_geometry.h"
#include "platform/print_band.h"

namespace velamor {

namespace {

// An outline (no fill) of the box with a pen of the given style and colour.
void OutlineBox(DcContext* dc, const PlotHitRect& r, DcPenStyle style, DcColor color) {
  // If the pen cannot be made, nothing is drawn.
  DcPen* pen = dc->create_pen(style, 1, color);
  if (pen == nullptr) return;
  DcPen* old_pen = dc->select_pen(pen);
  // The hollow brush leaves the box's inside untouched, so only the outline appears.
  DcBrush* old_brush = dc->select_brush(dc->hollow_brush());
  dc->rectangle(r.left, r.top, r.right, r.bottom);
  // The old brush and pen go back before delete_pen, so the pen being deleted is no longer
  // selected.
  if (old_brush != nullptr) dc->select_brush(old_brush);
  if (old_pen != nullptr) dc->select_pen(old_pen);
  dc->delete_pen(pen);
}

// Two black 8 x 8 squares centred on the two points.
void EndSquares(DcContext* dc, DcPoint a, DcPoint b) {
  DcPen* pen = dc->create_pen(DC_PEN_SOLID, 1, dc_rgb(0, 0, 0));
  DcBrush* brush = dc->create_solid_brush(dc_rgb(0, 0, 0));
  if (pen != nullptr && brush != nullptr) {
    DcPen* old_pen = dc->select_pen(pen);
    DcBrush* old_brush = dc->select_brush(brush);
    for (const DcPoint& p : {a, b})
      dc->rectangle(p.x - kEndMarkHalf, p.y - kEndMarkHalf, p.x + kEndMarkHalf, p.y + kEndMarkHalf);
    if (old_brush != nullptr) dc->select_brush(old_brush);
    if (old_pen != nullptr) dc->select_pen(old_pen);
  }
  dc->delete_brush(brush);
  dc->delete_pen(pen);
}

// An index of -1 means no selection. The PL_MAX_ITEMS bound keeps the index inside the fixed hit
// arrays, even if a count is larger.
bool Selected(int index, int count) { return index >= 0 && index < count && index < PL_MAX_ITEMS; }

}  // namespace

void DrawSelectionMarks(const PlotRecord* plot, PlotViewState* s, DcContext* dc, bool for_window) {
  if (plot == nullptr || dc == nullptr) return;
  const int* ix = s->index;
  // Each branch returns after drawing, so at most one item's mark is drawn in a pass.
  if (Selected(ix[kSelectedText], plot->text_count)) {
    PlotHitRect r = plot->hit_text[ix[kSelectedText]];
    r.left -= kTextMarkWiden;
    OutlineBox(dc, r, DC_PEN_DOT, kTextMarkColor);
    return;
  }
  if (Selected(ix[kSelectedLine], plot->line_count)) {
    const int i = ix[kSelectedLine];
    DcPoint a, b;
    // LineEnds takes the line's two ends from its hit box and its direction.
    LineEnds(plot->hit_line[i], plot->line[i].direction, &a, &b);
    EndSquares(dc, a, b);
    return;
  }
  // Rectangles and ellipses are marked the same way: squares on the top-left and bottom-right
  // corners of the hit box.
  const struct {
    int index, count;
    const PlotHitRect* hits;
  } shapes[2] = {{ix[kSelectedRect], plot->rect_count, plot->hit_rect},
                 {ix[kSelectedEllipse], plot->ellipse_count, plot->hit_ellipse}};
  for (const auto& k : shapes)
    if (Selected(k.index, k.count)) {
      const PlotHitRect& r = k.hits[k.index];
      EndSquares(dc, DcPoint{r.left, r.top}, DcPoint{r.right, r.bottom});
      return;
    }
  // Frame handles appear only in the window, never in an export or a printed page.
  if (!for_window || !s->frame_selected) return;
  FrameHandleBoxes(plot->hit_frame, s->handle_boxes);
  for (const PlotHitRect& box : s->handle_boxes) OutlineBox(dc, box, DC_PEN_SOLID, kHandleColor);
}

bool DrawPlotPass(PlotRecord* plot, PlotViewState* s, bool for_window, const PlotErrorSink& report) {
  if (plot == nullptr) return false;
  auto tell = [&report](const wchar_t* text) {
    if (report && text != nullptr && text[0] != L'\0') report(text);
  };
  // The auto scale runs once per request. The new ranges are saved as the zoom reference that
  // later zoom-outs are measured against.
  if (s->auto_scale_request) {
    AutoScalePlot(plot, &s->zoom_reference);
    s->auto_scale_request = 0;
  }
  // The busy flag is cleared first, so a nonzero value afterwards can only come from this check.
  plot->busy = 0;
  pl_check(plot, 0);
  if (plot->busy != 0) {
    // A graph without curves fails its check quietly.
    if (plot->curve[0].x != nullptr && plot->curve[0].y != nullptr) tell(plot->error);
    return false;
  }
  pl_draw(plot);
  if (plot->busy != 0) {
    tell(plot->error);
    return false;
  }
  // Hit boxes are copied only after a successful draw, so a failed pass leaves the previous ones
  // in the state.
  CopyHitBoxes(s, plot);
  DrawSelectionMarks(plot, s, plot->dc, for_window);
  return true;
}

void FitPlotToPage(PlotRecord* plot, int32_t width, int32_t height) {
  if (plot == nullptr) return;
  // Both sides get one scale factor: a client of 800 x 600 fitted into 400 x 400 takes 0.5 and
  // becomes 400 x 300. A zero client size takes the box as it is.
  FitClientToBox(&plot->client_width, &plot->client_height, width, height);
}

void DetachPageCopy(const PlotRecord* record, PlotRecord* copy) {
  if (record == nullptr || copy == nullptr) return;
  auto detach = [](const PlotFont& held, PlotFont& font) {
    // A handle the copy shares with the record is still held by the record, so only a handle the
    // copy took on its own is released. Every handle is cleared either way.
    if (font.handle != nullptr && font.handle != held.handle) font.handle->release();
    font.handle = nullptr;
  };
  detach(record->title.font, copy->title.font);
  for (int i = 0; i < 4; ++i) {
    detach(record->axis[i].title.font, copy->axis[i].title.font);
    detach(record->axis[i].label_font, copy->axis[i].label_font);
  }
  for (int i = 0; i < PL_MAX_CURVES; ++i) detach(record->curve[i].legend.font, copy->curve[i].legend.font);
  for (int i = 0; i < PL_MAX_ITEMS; ++i) detach(record->text[i].font, copy->text[i].font);
}

std::wstring PrintDateText(const LocalTime& t) {
  // The buffer holds the fixed 19-character pattern with room to spare. Taking year % 100 keeps
  // two digits.
  wchar_t text[64] = {};
  std::swprintf(text, 64, L"%02d/%02d/%02d - %02d:%02d:%02d", t.day, t.month, t.year % 100, t.hour, t.minute,
                t.second);
  return text;
}

namespace {

void Rule(DcContext* dc, int32_t left, int32_t right, int32_t y) {
  // The rule is drawn with the context's default pen, and the previous pen is put back.
  DcPen* old_pen = dc->select_pen(dc->default_pen());
  dc->move_to(left, y);
  dc->line_to(right, y);
  if (old_pen != nullptr) dc->select_pen(old_pen);
}

}  // namespace

void DrawPrintHeader(DcContext* dc, const DcRect& rect, const std::wstring& title, const std::wstring& date) {
  if (dc == nullptr) return;
  // A transparent background keeps the band's text from painting over what is already there.
  const int32_t old_mode = dc->set_bk_mode(DC_TRANSPARENT);
  // The date keeps its room; a title too long for the rest is shortened.
  DrawPrintBand(dc, DcRect{rect.left, rect.top, rect.right, rect.bottom - 2}, title, date, DC_DT_BOTTOM,
                BandKeeps::Right);
  dc->set_bk_mode(old_mode);
  // The rule is drawn after the mode is restored, along the rectangle's bottom edge, 2 units below
  // the text band.
  Rule(dc, rect.left, rect.right, rect.bottom);
}

void DrawPrintFooter(DcContext* dc, const DcRect& rect) {
  if (dc == nullptr) return;
  // In the footer the rule comes first, along the top edge.
  Rule(dc, rect.left, rect.right, rect.top);
  const int32_t old_mode = dc->set_bk_mode(DC_TRANSPARENT);
  const DcColor old_text = dc->set_text_color(dc_rgb(0, 0, 0));
  // Shortened where the page is narrower than the line.
  DrawPrintBand(dc, rect, std::wstring(), kGraphPrintCredit, DC_DT_TOP, BandKeeps::Right);
  dc->set_text_color(old_text);
  dc->set_bk_mode(old_mode);
}

std::wstring GraphFrameTitle(const std::wstring& document_title, int kind) {
  std::wstring title = document_title;
  while (!title.empty() && title.back() == L'*') title.pop_back();
  // Any kind other than 0 gets the " : G/w" suffix.
  return title + (kind == 0 ? L" : CP" : L" : G/w");
}

int OptionsStartPage(const PlotRecord* plot, int page) {
  // Only page 0 is redirected. A null plot counts as a graph without curves.
  if (page == 0 && (plot == nullptr || plot->curve_count < 1)) return 1;
  return page;
}

std::wstring ExportFailureText(const wchar_t* reason) {
  std::wstring text = L"Cannot export graph: ";
  // A null or empty reason gets the plain text. The CRLF ends each message as its own line.
  text += (reason != nullptr && reason[0] != L'\0') ? reason : L"the file could not be written.";
  text += L"\r\n";
  return text;
}

}  // namespace velamor
