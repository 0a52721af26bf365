/*
 * Turns presses, moves, releases and double clicks on the graph view into changes of the view
 * state and the plot record. Each handler returns a MouseOutcome that tells the caller whether to
 * repaint, draw a drag outline, mark the document modified or open a dialog. A press records the
 * button-down point and what it hit in PlotViewState's index slots (a selection slot and a drag
 * slot), or arms an add band, the zoom band or a frame handle, and sets captured. Moves shift only
 * the view's copies of the hit boxes and set the outline. The release writes the drag into the
 * record as fractions of the window and clears the drag slot. EndCapture abandons a drag and
 * restores the copies from the record.
 */
#include "graph/plot_mouse.h"

#include <cmath>
#include <cstdlib>

namespace velamor {

namespace {

// Either axis reaching the threshold counts: with threshold 3, an offset of (2, -3) counts.
bool Beyond(int32_t dx, int32_t dy, int32_t threshold) { return std::abs(dx) >= threshold || std::abs(dy) >= threshold; }

PlotHitRect MoveBox(const PlotHitRect& r, int32_t dx, int32_t dy) {
  return PlotHitRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

DragOutline Figure(DragOutline::Kind kind, DcPoint a, DcPoint b) { return DragOutline{kind, a, b}; }
DragOutline BoxFigure(DragOutline::Kind kind, const PlotHitRect& r) {
  return DragOutline{kind, DcPoint{r.left, r.top}, DcPoint{r.right, r.bottom}};
}
DragOutline LineFigure(const PlotHitRect& box, uint8_t direction) {
  DcPoint a, b;
  LineEnds(box, direction, &a, &b);
  return DragOutline{DragOutline::Line, a, b};
}

// Which end or corner box of an item's box holds the point: 0, 1 or -1.
int CornerAt(const PlotHitRect& box, DcPoint p) {
  // End 0 is the top-left end box and end 1 the bottom-right one. Top-left is tried first, so
  // where both end boxes hold the point it reports 0.
  if (InHitRect(EndBox(box.left, box.top), p.x, p.y)) return 0;
  if (InHitRect(EndBox(box.right, box.bottom), p.x, p.y)) return 1;
  return -1;
}
int LineEndAt(const PlotHitRect& box, uint8_t direction, DcPoint p) {
  DcPoint e0, e1;
  LineEnds(box, direction, &e0, &e1);
  // The ends follow the line's direction, as LineEnds gives them.
  if (InHitRect(EndBox(e0.x, e0.y), p.x, p.y)) return 0;
  if (InHitRect(EndBox(e1.x, e1.y), p.x, p.y)) return 1;
  return -1;
}

// The first text, line, rectangle or ellipse under the point, with its
// drag indices; false when none.
bool PressOnItem(PlotViewState* s, const PlotRecord* plot, DcPoint p) {
  // Order decides overlaps: texts, then lines, rectangles and ellipses, with the lowest index
  // winning within each. A hit sets the selection slot and the drag slot to the same index.
  int* ix = s->index;
  for (int i = 0; i < plot->text_count && i < PL_MAX_ITEMS; ++i)
    if (InHitRect(plot->hit_text[i], p.x, p.y)) {
      ix[kSelectedText] = ix[kTextDragged] = i;
      return true;
    }
  for (int i = 0; i < plot->line_count && i < PL_MAX_ITEMS; ++i) {
    const PlotHitRect& box = plot->hit_line[i];
    // A line's end boxes are tried before its body, so a press on an end drags that end instead of
    // moving the line.
    const int end = LineEndAt(box, plot->line[i].direction, p);
    if (end >= 0) {
      ix[kSelectedLine] = ix[kLineEndDragged] = i;
      ix[kWhichLineEnd] = end;
      return true;
    }
    if (HitTestLine(box, plot->line[i].direction, p.x, p.y)) {
      ix[kSelectedLine] = ix[kLineMoved] = i;
      return true;
    }
  }
  // A table so rectangles and ellipses share one loop. Each row names the index slots that its
  // hits fill.
  struct Shapes {
    int count;
    const PlotHitRect* hits;
    int selected, corner_dragged, which_corner, moved;
  };
  const Shapes shapes[2] = {
      {plot->rect_count, plot->hit_rect, kSelectedRect, kRectCornerDragged, kWhichRectCorner, kRectMoved},
      {plot->ellipse_count, plot->hit_ellipse, kSelectedEllipse, kEllipseCornerDragged, kWhichEllipseCorner,
       kEllipseMoved}};
  for (const Shapes& k : shapes)
    for (int i = 0; i < k.count && i < PL_MAX_ITEMS; ++i) {
      // As with lines, corners win over the body.
      const int corner = CornerAt(k.hits[i], p);
      if (corner >= 0) {
        ix[k.selected] = ix[k.corner_dragged] = i;
        ix[k.which_corner] = corner;
        return true;
      }
      if (InHitRect(k.hits[i], p.x, p.y)) {
        ix[k.selected] = ix[k.moved] = i;
        return true;
      }
    }
  return false;
}

void StartDrag(PlotViewState* s, DcPoint p, MouseOutcome* out) {
  // The press point, from which DropItem measures the drop offset.
  s->drag_anchor = p;
  s->captured = true;
  out->repaint = true;
}

// A press that hit no item: the legend, the axis titles, the frame handles,
// the frame (zoom or selection) or nothing.
void PressOffItems(PlotViewState* s, const PlotRecord* plot, DcPoint p, bool was_frame_selected,
                   MouseOutcome* out) {
  if (plot->curve_count > 0 && InHitRect(s->legend_box, p.x, p.y)) {
    s->index[kLegendDragged] = 0;
    StartDrag(s, p, out);
    return;
  }
  // A title box is hit only when that axis's title is shown.
  if (plot->axis[PL_AXIS_BOTTOM].title_shown && InHitRect(s->bottom_title_box, p.x, p.y)) {
    s->index[kBottomTitleDragged] = 0;
    StartDrag(s, p, out);
    return;
  }
  if (plot->axis[PL_AXIS_LEFT].title_shown && InHitRect(s->left_title_box, p.x, p.y)) {
    s->index[kLeftTitleDragged] = 0;
    StartDrag(s, p, out);
    return;
  }
  for (int k = 0; k < 5; ++k)
    if (InHitRect(s->handle_boxes[k], p.x, p.y)) {
      s->frame_handle = k;
      // Saved so EndCapture can put the frame back after DragFrameHandle moved it during the
      // feedback.
      s->frame_before_drag = plot->hit_frame;
      s->drag_anchor = p;
      s->frame_selected = 1;
      s->captured = true;
      // Repaints only when the frame was not already selected.
      if (!was_frame_selected) out->repaint = true;
      return;
    }
  if (InHitRect(plot->hit_frame, p.x, p.y)) {
    if (s->zoom_mode) {
      // A busy plot ignores a zoom press, and nothing is captured.
      if (plot->busy) return;
      // The band starts empty, at the press point.
      s->band_end = s->button_down;
      s->zoom_drag = 1;
      s->captured = true;
      // MousePress already cleared the frame selection, so a selected frame must be repainted
      // away.
      if (was_frame_selected) out->repaint = true;
      return;
    }
    s->frame_selected = 1;
    if (!was_frame_selected) out->repaint = true;
    return;
  }
  // A press on nothing deselects the frame.
  s->frame_selected = 0;
  if (was_frame_selected) out->repaint = true;
}

// Feedback of the item drags; false when none of them runs.
bool DragItem(PlotViewState* s, PlotRecord* plot, DcPoint p, DcPoint d, MouseOutcome* out) {
  int* ix = s->index;
  DcPoint& q = s->button_down;
  // Moves a box by the offset from the last accepted point and makes the current point the new
  // base. With the threshold, smaller moves are skipped and add up until one reaches it.
  auto follow = [&](PlotHitRect* box, DragOutline::Kind kind, bool threshold) {
    if (threshold && !Beyond(d.x, d.y, kDragThreshold)) return;
    *box = MoveBox(*box, d.x, d.y);
    q = p;
    s->outline = BoxFigure(kind, *box);
    out->outline = true;
  };
  // End drags need no threshold and move only one end.
  if (ix[kLineEndDragged] >= 0) {
    const int i = ix[kLineEndDragged];
    PlotHitRect& box = s->line_box[i];
    const uint8_t dir = plot->line[i].direction;
    const bool end0 = ix[kWhichLineEnd] == 0;
    box.left += end0 ? d.x : 0;
    box.right += end0 ? 0 : d.x;
    // For direction 0, end 0 is top-left, so its y edge is top. Otherwise end 0 is bottom-left, so
    // its y edge is bottom: direction 1, end 0 and d.y -5 move bottom up 5.
    if (dir == 0) {
      (end0 ? box.top : box.bottom) += d.y;
    } else {
      (end0 ? box.bottom : box.top) += d.y;
    }
    q = p;
    s->outline = LineFigure(box, dir);
    out->outline = true;
    return true;
  }
  // Each row holds the drag slot, the which-corner slot, and 0 for a rectangle or 1 for an
  // ellipse.
  const int corner_kinds[2][3] = {{kRectCornerDragged, kWhichRectCorner, 0}, {kEllipseCornerDragged, kWhichEllipseCorner, 1}};
  for (const auto& k : corner_kinds) {
    const int i = ix[k[0]];
    if (i < 0) continue;
    if (Beyond(d.x, d.y, kDragThreshold)) {
      PlotHitRect& box = k[2] == 0 ? s->rect_box[i] : s->ellipse_box[i];
      if (ix[k[1]] == 0) {
        box.left += d.x;
        box.top += d.y;
      } else {
        box.right += d.x;
        box.bottom += d.y;
      }
      q = p;
      s->outline = BoxFigure(k[2] == 0 ? DragOutline::FocusRect : DragOutline::Ellipse, box);
      out->outline = true;
    }
    // A corner drag counts as running even below the threshold, so no later drag is tried.
    return true;
  }
  if (ix[kTextDragged] >= 0) return follow(&s->text_box[ix[kTextDragged]], DragOutline::FocusRect, true), true;
  // A whole line moves with every event, without the threshold.
  if (ix[kLineMoved] >= 0) {
    const int i = ix[kLineMoved];
    s->line_box[i] = MoveBox(s->line_box[i], d.x, d.y);
    q = p;
    s->outline = LineFigure(s->line_box[i], plot->line[i].direction);
    out->outline = true;
    return true;
  }
  if (ix[kRectMoved] >= 0) return follow(&s->rect_box[ix[kRectMoved]], DragOutline::FocusRect, true), true;
  if (ix[kEllipseMoved] >= 0) return follow(&s->ellipse_box[ix[kEllipseMoved]], DragOutline::Ellipse, true), true;
  if (ix[kLegendDragged] >= 0) return follow(&s->legend_box, DragOutline::FocusRect, true), true;
  if (ix[kBottomTitleDragged] >= 0) return follow(&s->bottom_title_box, DragOutline::FocusRect, true), true;
  if (ix[kLeftTitleDragged] >= 0) return follow(&s->left_title_box, DragOutline::FocusRect, true), true;
  return false;
}

// The fraction offset of a pixel offset in the window's hit rectangle.
void FractionOffset(const PlotRecord* plot, DcPoint a, DcPoint p, double* fx, double* fy) {
  // Pixel offsets become fractions of the window: a 40-pixel move in a window 400 wide gives 0.1.
  // An empty window gives 0.
  const double ww = plot->hit_window.right - plot->hit_window.left;
  const double wh = plot->hit_window.bottom - plot->hit_window.top;
  *fx = ww > 0 ? (p.x - a.x) / ww : 0.0;
  *fy = wh > 0 ? (p.y - a.y) / wh : 0.0;
}

void MoveRect(PlotRect* r, double fx, double fy) {
  r->x1 += fx;
  r->x2 += fx;
  r->y1 += fy;
  r->y2 += fy;
}
// Corner 0 moves x1 and y1; any other corner moves x2 and y2.
void MoveCorner(PlotRect* r, int corner, double fx, double fy) {
  if (corner == 0) {
    r->x1 += fx;
    r->y1 += fy;
  } else {
    r->x2 += fx;
    r->y2 += fy;
  }
}

// The drop of an item drag into the record; false when no item drag ran.
// `moved` tells whether the drop moved or resized the item.
bool DropItem(PlotViewState* s, PlotRecord* plot, DcPoint p, bool* moved) {
  int* ix = s->index;
  const PlotHitRect& w = plot->hit_window;
  // The drop must lie more than kDropMargin pixels inside every edge of the window's hit
  // rectangle.
  const bool inside = w.left + kDropMargin < p.x && p.x < w.right - kDropMargin && w.top + kDropMargin < p.y &&
                      p.y < w.bottom - kDropMargin;
  double fx = 0, fy = 0;
  // Measured from drag_anchor, the press point, not from the last feedback point.
  FractionOffset(plot, s->drag_anchor, p, &fx, &fy);
  // A drop back at the press point, or one refused near the edge, changes nothing.
  *moved = inside && (fx != 0.0 || fy != 0.0);
  // Clears its slot whether or not the record changed, and reports whether that slot was active.
  auto drop = [&](int which, auto&& apply) {
    if (ix[which] < 0) return false;
    if (*moved) apply(ix[which]);
    ix[which] = -1;
    return true;
  };
  bool dropped = false;
  // |= lets every later slot still be cleared.
  dropped |= drop(kLineEndDragged, [&](int i) { MoveCorner(&plot->line[i].pos, ix[kWhichLineEnd], fx, fy); });
  dropped |= drop(kRectCornerDragged, [&](int i) { MoveCorner(&plot->rect[i].pos, ix[kWhichRectCorner], fx, fy); });
  dropped |= drop(kEllipseCornerDragged,
                  [&](int i) { MoveCorner(&plot->ellipse[i].pos, ix[kWhichEllipseCorner], fx, fy); });
  // The which-end and which-corner slots are cleared only when an end or corner drop happened.
  if (dropped) ix[kWhichLineEnd] = ix[kWhichRectCorner] = ix[kWhichEllipseCorner] = -1;
  dropped |= drop(kTextDragged, [&](int i) { MoveRect(&plot->text[i].rect, fx, fy); });
  dropped |= drop(kLineMoved, [&](int i) { MoveRect(&plot->line[i].pos, fx, fy); });
  dropped |= drop(kRectMoved, [&](int i) { MoveRect(&plot->rect[i].pos, fx, fy); });
  dropped |= drop(kEllipseMoved, [&](int i) { MoveRect(&plot->ellipse[i].pos, fx, fy); });
  // The legend drag moves the legend rectangle of every curve by the same offset.
  dropped |= drop(kLegendDragged, [&](int) {
    for (int c = 0; c < plot->curve_count && c < PL_MAX_CURVES; ++c) MoveRect(&plot->curve[c].legend_rect, fx, fy);
  });
  dropped |= drop(kBottomTitleDragged, [&](int) { MoveRect(&plot->axis[PL_AXIS_BOTTOM].title_rect, fx, fy); });
  dropped |= drop(kLeftTitleDragged, [&](int) { MoveRect(&plot->axis[PL_AXIS_LEFT].title_rect, fx, fy); });
  return dropped;
}

// The end of an add rubber band (kinds line, rectangle, ellipse).
void DropBand(PlotViewState* s, PlotRecord* plot, int add_kind, MouseOutcome* out) {
  // Disarmed even when the list is full. A full list keeps add mode on and reports nothing.
  s->add_armed[add_kind] = 0;
  const int count = AddKindCount(plot, add_kind);
  if (count < 0 || count > PL_MAX_ITEMS - 1) return;
  s->add_mode[add_kind] = 0;
  const DcPoint e = s->band_end, q = s->button_down;
  // A line needs its ends to differ in either coordinate. A rectangle or ellipse needs both to
  // differ, so a flat band adds nothing, yet the outcome still marks modified and repaints.
  const bool differs = add_kind == kAddLine ? (e.x != q.x || e.y != q.y) : (e.x != q.x && e.y != q.y);
  if (differs) AddItemFromRect(plot, e.x, e.y, q.x, q.y, add_kind - 1);
  out->modified = true;
  out->repaint = true;
}

bool AxisBandHit(const PlotRecord* plot, int axis, DcPoint p) {
  const PlotHitRect& f = plot->hit_frame;
  // Each band is a frame edge widened by half the handle size on both sides. A half size of 4 with
  // bottom at 300 gives rows 296 to 304. Any axis other than bottom, left and top takes the right
  // edge.
  const int32_t s = static_cast<int32_t>(FrameHandleHalfSize(f));
  PlotHitRect band{};
  switch (axis) {
    case PL_AXIS_BOTTOM: band = {f.left, f.bottom - s, f.right, f.bottom + s}; break;
    case PL_AXIS_LEFT: band = {f.left - s, f.top, f.left + s, f.bottom}; break;
    case PL_AXIS_TOP: band = {f.left, f.top - s, f.right, f.top + s}; break;
    default: band = {f.right - s, f.top, f.right + s, f.bottom}; break;
  }
  // The axis title box also counts as a hit.
  return InHitRect(band, p.x, p.y) || InHitRect(plot->hit_axis_title[axis], p.x, p.y);
}

}  // namespace

void LineEnds(const PlotHitRect& box, uint8_t direction, DcPoint* e0, DcPoint* e1) {
  // Direction 0 runs from top-left to bottom-right. Any other direction runs from bottom-left to
  // top-right.
  if (direction == 0) {
    *e0 = DcPoint{box.left, box.top};
    *e1 = DcPoint{box.right, box.bottom};
  } else {
    *e0 = DcPoint{box.left, box.bottom};
    *e1 = DcPoint{box.right, box.top};
  }
}

bool HitTestLine(const PlotHitRect& box, uint8_t direction, int32_t xi, int32_t yi) {
  const double l = box.left, t = box.top, r = box.right, b = box.bottom;
  const double x = xi, y = yi;
  // A box under 4 pixels wide is treated as a vertical strip 4 pixels either side of its left
  // edge. One under 4 high becomes a horizontal strip in the same way.
  if (r - l < 4) return l - 4 <= x && x <= l + 4 && t <= y && y <= b;
  if (b - t < 4) return t - 4 <= y && y <= t + 4 && l <= x && x <= r;
  if (!InHitRect(box, xi, yi) || !(l <= x && x <= r && t <= y && y <= b)) return false;
  // Ten sample points are spread one step apart across the width. Each accepts an x window of one
  // step either side and the line's y range over that window. For a box 90 wide and 45 high, step
  // is 10 and slope 0.5; at i = 3, x runs from 20 to 40 past left and y from 10 to 20 past top.
  const double w = r - l, h = b - t, slope = h / w, step = w / 9;
  for (int i = 0; i <= 9; ++i) {
    const double c = l + i * step;
    const double x0 = c - step, x1 = c + step;
    double y0, y1;
    if (direction == 0) {
      y0 = t + (x0 - l) * slope;
      y1 = t + (x1 - l) * slope;
    } else {
      // For the other direction y falls as x grows, so y0 is taken at x1 to keep y0 <= y1.
      y0 = b - (x1 - l) * slope;
      y1 = b - (x0 - l) * slope;
    }
    if (x0 <= x && x <= x1 && y0 <= y && y <= y1) return true;
  }
  return false;
}

bool PlotViewState::Dragging() const {
  if (zoom_drag || frame_handle >= 0) return true;
  const int drags[] = {kTextDragged,       kLineMoved,         kRectMoved,        kEllipseMoved,
                       kLegendDragged,     kBottomTitleDragged, kLeftTitleDragged, kLineEndDragged,
                       kRectCornerDragged, kEllipseCornerDragged};
  for (int d : drags)
    if (index[d] >= 0) return true;
  // An armed line, rectangle or ellipse band counts as a drag; an armed text does not.
  return add_armed[kAddLine] || add_armed[kAddRect] || add_armed[kAddEllipse];
}

bool EndCapture(PlotViewState* s, PlotRecord* plot) {
  // Captured without a drag still ends the capture and clears the outline, but returns false and
  // leaves the slots and boxes alone.
  const bool dragging = s->captured && s->Dragging();
  s->captured = false;
  s->outline = DragOutline{};
  if (!dragging) return false;
  const int drags[] = {kTextDragged,       kLineMoved,          kRectMoved,        kEllipseMoved,
                       kLegendDragged,     kBottomTitleDragged, kLeftTitleDragged, kLineEndDragged,
                       kRectCornerDragged, kEllipseCornerDragged, kWhichLineEnd,   kWhichRectCorner,
                       kWhichEllipseCorner};
  for (int d : drags) s->index[d] = -1;
  s->zoom_drag = 0;
  for (int k = kAddLine; k <= kAddEllipse; ++k) s->add_armed[k] = 0;
  if (plot != nullptr) {
    // The feedback moved the view's copies of the boxes and, for a frame
    // handle, the frame's box: back to where the record has them.
    if (s->frame_handle >= 0) plot->hit_frame = s->frame_before_drag;
    CopyHitBoxes(s, plot);
  }
  s->frame_handle = -1;
  return true;
}

int ElapsedMs(PlotViewState* s, int64_t now_us) {
  // A stamp of 0 means no start: the interval is 0.
  if (s->throttle_stamp == 0) {
    s->last_interval = 0;
    return 0;
  }
  const int64_t us = now_us - s->throttle_stamp;
  // An interval that is negative or beyond 32 bits counts as 0.
  s->last_interval = (us < 0 || us > int64_t(UINT32_MAX)) ? 0u : static_cast<uint32_t>(us);
  // Rounded up to whole milliseconds, so 1 µs gives 1 ms.
  return static_cast<int>(std::ceil(s->last_interval * 0.001));
}

bool ThrottleMove(PlotViewState* s, int64_t now_us) {
  const int ms = ElapsedMs(s, now_us);
  // A zero result, the first move after a reset stamp, restarts the stamp. Moves below
  // kThrottleMicros / 1000 ms return false without moving the stamp, so their time adds up.
  if (ms <= 0) s->throttle_stamp = now_us;
  if (ms < kThrottleMicros / 1000) return false;
  s->throttle_stamp = now_us;
  return true;
}

void CopyHitBoxes(PlotViewState* s, const PlotRecord* plot) {
  // Copies only live items. The legend box is kept as it was when there are no curves.
  for (int i = 0; i < plot->text_count && i < PL_MAX_ITEMS; ++i) s->text_box[i] = plot->hit_text[i];
  for (int i = 0; i < plot->line_count && i < PL_MAX_ITEMS; ++i) s->line_box[i] = plot->hit_line[i];
  for (int i = 0; i < plot->rect_count && i < PL_MAX_ITEMS; ++i) s->rect_box[i] = plot->hit_rect[i];
  for (int i = 0; i < plot->ellipse_count && i < PL_MAX_ITEMS; ++i) s->ellipse_box[i] = plot->hit_ellipse[i];
  if (plot->curve_count > 0) s->legend_box = plot->hit_legend_box;
  s->bottom_title_box = plot->hit_axis_title[PL_AXIS_BOTTOM];
  s->left_title_box = plot->hit_axis_title[PL_AXIS_LEFT];
}

MouseOutcome MousePress(PlotViewState* s, PlotRecord* plot, DcPoint p, int64_t now_us) {
  MouseOutcome out;
  // Cleared first, so every early return leaves nothing captured.
  s->captured = false;
  if (plot == nullptr || plot->curve_count < 1) return out;
  s->button_down = p;
  // Taken before clearing, so repaints happen only when a selection disappears.
  const bool was_frame_selected = s->frame_selected != 0;
  const bool was_item_selected = s->AnyItemSelected();
  s->frame_selected = 0;
  s->zoom_drag = 0;
  s->frame_handle = -1;
  for (int& a : s->add_armed) a = 0;
  s->ClearIndices();
  // Each press restarts the move throttle.
  s->throttle_stamp = now_us;
  s->outline = DragOutline{};

  // Text add mode only arms on the press. The text is asked for at the release, and nothing is
  // captured.
  if (s->add_mode[kAddText]) {
    if (plot->busy) return out;
    s->drag_anchor = p;
    s->add_armed[kAddText] = 1;
    return out;
  }
  // Line, rectangle and ellipse modes start a captured band at the press point.
  for (int k = kAddLine; k <= kAddEllipse; ++k)
    if (s->add_mode[k]) {
      if (plot->busy) return out;
      s->add_armed[k] = 1;
      s->band_end = s->button_down;
      s->captured = true;
      return out;
    }
  if (PressOnItem(s, plot, p)) {
    StartDrag(s, p, &out);
    return out;
  }
  if (was_item_selected) out.repaint = true;
  PressOffItems(s, plot, p, was_frame_selected, &out);
  return out;
}

MouseOutcome MouseDrag(PlotViewState* s, PlotRecord* plot, DcPoint p) {
  MouseOutcome out;
  if (plot == nullptr || !s->captured || !s->Dragging()) return out;
  const DcPoint q = s->button_down;
  const DcPoint d{p.x - q.x, p.y - q.y};
  // A line band follows every move. Rectangle and ellipse bands update only once the pointer is
  // beyond the threshold from the press.
  if (s->add_armed[kAddLine]) {
    s->band_end = p;
    s->outline = Figure(DragOutline::Line, q, p);
    out.outline = true;
    return out;
  }
  if (s->add_armed[kAddRect] || s->add_armed[kAddEllipse]) {
    if (Beyond(d.x, d.y, kDragThreshold)) {
      s->band_end = p;
      s->outline = Figure(s->add_armed[kAddRect] ? DragOutline::FocusRect : DragOutline::Ellipse, q, p);
      out.outline = true;
    }
    return out;
  }
  if (DragItem(s, plot, p, d, &out)) return out;
  if (s->zoom_drag) {
    const DcPoint e = s->band_end;
    // The zoom band compares with its last accepted end and needs strictly more than the
    // threshold.
    if (std::abs(p.x - e.x) > kDragThreshold || std::abs(p.y - e.y) > kDragThreshold) {
      s->band_end = p;
      s->outline = Figure(DragOutline::FocusRect, q, p);
      out.outline = true;
    }
    return out;
  }
  if (s->frame_handle >= 0) {
    const DcPoint a = s->drag_anchor;
    // Offsets come from the last applied point, which then moves, so each step adds only the new
    // part. hit_frame in the record moves now and is written at the release.
    if (std::abs(p.x - a.x) > kDragThreshold || std::abs(p.y - a.y) > kDragThreshold) {
      DragFrameHandle(plot, s->frame_handle, p.x - a.x, p.y - a.y);
      s->outline = BoxFigure(DragOutline::FocusRect, plot->hit_frame);
      s->drag_anchor = p;
      out.outline = true;
    }
  }
  return out;
}

MouseOutcome MouseRelease(PlotViewState* s, PlotRecord* plot, DcPoint p, bool has_document) {
  MouseOutcome out;
  // Asks the caller to erase any outline still drawn.
  if (s->outline.kind != DragOutline::None) out.outline = true;
  s->outline = DragOutline{};
  if (plot == nullptr || !has_document) {
    s->captured = false;
    return out;
  }
  // An armed text add needs no capture. It asks for a new text in the next slot unless the texts
  // are full.
  if (s->add_mode[kAddText] && s->add_armed[kAddText]) {
    s->captured = false;
    if (plot->text_count < 0 || plot->text_count > PL_MAX_ITEMS - 1) return out;
    out.request = PlotRequest::NewText;
    out.index = plot->text_count;
    return out;
  }
  if (!s->captured) return out;
  s->captured = false;
  // Bands are ended before item drops are tried.
  for (int k = kAddLine; k <= kAddEllipse; ++k)
    if (s->add_armed[k]) {
      DropBand(s, plot, k, &out);
      return out;
    }
  bool moved = false;
  if (DropItem(s, plot, p, &moved)) {
    // An item drop always repaints, but marks modified only when the item moved.
    out.modified = moved;
    out.repaint = true;
    return out;
  }
  if (s->zoom_drag) {
    s->zoom_drag = 0;
    const DcPoint e = s->band_end, q = s->button_down;
    // The zoom rectangle needs both coordinates to differ from the press point.
    if (e.x != q.x && e.y != q.y) {
      ZoomPlotToRect(plot, e.x, e.y, q.x, q.y);
      out.repaint = true;
    }
    return out;
  }
  if (s->frame_handle >= 0) {
    // A frame handle release always marks the document modified.
    ApplyFrameHandle(plot, s->frame_handle);
    s->frame_handle = -1;
    out.modified = true;
    out.repaint = true;
  }
  return out;
}

MouseOutcome MouseDoubleClick(PlotViewState* s, PlotRecord* plot, DcPoint p, bool has_document,
                              const std::function<bool(int32_t id)>& is_fit_column) {
  MouseOutcome out;
  s->captured = false;
  if (plot == nullptr || plot->curve_count < 1) return out;
  // The first hit wins, tried in this order: texts, lines, rectangles, ellipses, legend entries,
  // then axes.
  for (int i = 0; i < plot->text_count && i < PL_MAX_ITEMS; ++i)
    if (InHitRect(plot->hit_text[i], p.x, p.y)) return out.request = PlotRequest::EditText, out.index = i, out;
  for (int i = 0; i < plot->line_count && i < PL_MAX_ITEMS; ++i)
    if (HitTestLine(plot->hit_line[i], plot->line[i].direction, p.x, p.y))
      return out.request = PlotRequest::EditLine, out.index = i, out;
  for (int i = 0; i < plot->rect_count && i < PL_MAX_ITEMS; ++i)
    if (InHitRect(plot->hit_rect[i], p.x, p.y)) return out.request = PlotRequest::EditRect, out.index = i, out;
  for (int i = 0; i < plot->ellipse_count && i < PL_MAX_ITEMS; ++i)
    if (InHitRect(plot->hit_ellipse[i], p.x, p.y)) return out.request = PlotRequest::EditEllipse, out.index = i, out;
  for (int c = 0; c < plot->curve_count && c < PL_MAX_CURVES; ++c)
    if (InHitRect(plot->hit_legend[c], p.x, p.y)) {
      const DataColumn* y = plot->curve[c].y;
      // A legend entry becomes the current curve only with a document, and not when its y column
      // is a fit column. The click is consumed either way.
      if (has_document && !(y && is_fit_column && is_fit_column(y->id))) {
        plot->current_curve = c;
        out.repaint = true;
      }
      return out;
    }
  for (int a = PL_AXIS_BOTTOM; a <= PL_AXIS_RIGHT; ++a) {
    const bool band = AxisBandHit(plot, a, p);
    if (band || InHitRect(plot->hit_axis_labels[a], p.x, p.y)) {
      out.request = PlotRequest::Options;
      // The edge band or title opens the axes page; the axis labels open the scale page.
      out.page = band ? kPageAxes : kPageScale;
      out.curve = plot->current_curve;
      out.axis = a;
      return out;
    }
  }
  return out;
}

PlotCursor CursorAt(const PlotViewState* s, DcPoint p) {
  const int drags[] = {kTextDragged,       kLineMoved,         kRectMoved,        kEllipseMoved,
                       kLegendDragged,     kBottomTitleDragged, kLeftTitleDragged, kLineEndDragged,
                       kRectCornerDragged, kEllipseCornerDragged};
  // During any item drag the cursor is the move cursor.
  for (int d : drags)
    if (s->index[d] >= 0) return PlotCursor::SizeAll;
  if (s->zoom_drag) return PlotCursor::Cross;
  // Handles 0 and 2 resize up and down, 1 and 3 left and right, and 4 moves the frame.
  if (InHitRect(s->handle_boxes[0], p.x, p.y) || InHitRect(s->handle_boxes[2], p.x, p.y)) return PlotCursor::SizeNS;
  if (InHitRect(s->handle_boxes[1], p.x, p.y) || InHitRect(s->handle_boxes[3], p.x, p.y)) return PlotCursor::SizeWE;
  if (InHitRect(s->handle_boxes[4], p.x, p.y)) return PlotCursor::SizeAll;
  return PlotCursor::Arrow;
}

bool HitTestItem(PlotViewState* s, const PlotRecord* plot, DcPoint p) {
  if (plot == nullptr || plot->curve_count < 1) return false;
  s->ClearSelections();
  PlotViewState probe;
  // Tries the press on a fresh probe state, so the live drag slots stay as they are. Only the four
  // selection slots are copied back.
  if (!PressOnItem(&probe, plot, p)) return false;
  s->index[kSelectedText] = probe.index[kSelectedText];
  s->index[kSelectedLine] = probe.index[kSelectedLine];
  s->index[kSelectedRect] = probe.index[kSelectedRect];
  s->index[kSelectedEllipse] = probe.index[kSelectedEllipse];
  return true;
}

int LegendCurveAt(const PlotViewState* s, const PlotRecord* plot, DcPoint p) {
  // Gated by the view's copy of the legend box.
  if (plot == nullptr || plot->curve_count < 1 || !InHitRect(s->legend_box, p.x, p.y)) return -1;
  for (int c = 0; c < plot->curve_count && c < PL_MAX_CURVES; ++c)
    if (InHitRect(plot->hit_legend[c], p.x, p.y)) return c;
  return -1;
}

bool AddItemFromRect(PlotRecord* plot, int32_t ax, int32_t ay, int32_t bx, int32_t by, int kind) {
  if (plot == nullptr || plot->client_width < 1 || plot->client_height < 1) return false;
  // Orders the points by x; when ax equals bx, b comes first. Each y travels with its x.
  const bool a_first = ax < bx;
  const double x1 = a_first ? ax : bx, y1 = a_first ? ay : by;
  const double x2 = a_first ? bx : ax, y2 = a_first ? by : ay;
  const double wl = plot->hit_window.left, wt = plot->hit_window.top;
  // Pixels become fractions relative to the window's top-left, divided by the client size. x 250
  // with window left 50 and client width 400 gives 0.5.
  const PlotRect pos{(x1 - wl) / plot->client_width, (y1 - wt) / plot->client_height,
                     (x2 - wl) / plot->client_width, (y2 - wt) / plot->client_height};
  int32_t* count = kind == kShapeLine ? &plot->line_count : kind == kShapeRect ? &plot->rect_count : &plot->ellipse_count;
  // A full list adds nothing.
  if (*count < 0 || *count > PL_MAX_ITEMS - 1) return false;
  if (kind == kShapeLine) {
    PlotLineItem& l = plot->line[*count];
    l.pos = pos;
    l.style = 0;
    l.line_style = 0;
    l.width = 1;
  } else {
    PlotShape& sh = kind == kShapeRect ? plot->rect[*count] : plot->ellipse[*count];
    sh.pos = pos;
    sh.style = 0;
    sh.shape_style = 0;
    sh.width = 1;
  }
  // The count grows only after the slot is filled.
  ++*count;
  return true;
}

void ToggleZoomMode(PlotViewState* s) {
  // No toggling during a zoom drag. Turning zoom on clears every add mode and arm; turning it off
  // changes nothing else.
  if (s->zoom_drag) return;
  s->zoom_mode = !s->zoom_mode;
  if (!s->zoom_mode) return;
  for (int k = 0; k < kAddKindCount; ++k) s->add_mode[k] = s->add_armed[k] = 0;
  s->ClearIndices();
}

void ToggleAddMode(PlotViewState* s, int kind) {
  static const int selected[kAddKindCount] = {kSelectedText, kSelectedLine, kSelectedRect, kSelectedEllipse};
  s->add_armed[kind] = 0;
  s->index[selected[kind]] = -1;
  // Toggling the active kind turns it off. Otherwise it becomes the only mode, and zoom ends.
  if (s->add_mode[kind]) {
    s->add_mode[kind] = 0;
    return;
  }
  s->zoom_mode = 0;
  for (int k = 0; k < kAddKindCount; ++k) s->add_mode[k] = s->add_armed[k] = 0;
  s->ClearIndices();
  s->add_mode[kind] = 1;
}

int AddKindCount(const PlotRecord* plot, int kind) {
  switch (kind) {
    case kAddText: return plot->text_count;
    case kAddLine: return plot->line_count;
    case kAddRect: return plot->rect_count;
    // Any other kind is counted as ellipse.
    default: return plot->ellipse_count;
  }
}

bool UpdateAddMode(PlotViewState* s, const PlotRecord* plot, int kind) {
  // A full list turns its add mode off. The result tells whether adding is possible: a plot with
  // curves and a free slot.
  if (plot == nullptr || AddKindCount(plot, kind) >= PL_MAX_ITEMS) s->add_mode[kind] = 0;
  return plot != nullptr && plot->curve_count > 0 && AddKindCount(plot, kind) < PL_MAX_ITEMS;
}

namespace {

template <class Item>
void RemoveAt(Item* items, int32_t* count, PlotHitRect* hits, int i, const Item* defaults) {
  // Shifts the later items down. The freed last slot is refilled from `defaults` and its hit box
  // cleared.
  for (int k = i; k + 1 < *count; ++k) items[k] = items[k + 1];
  --*count;
  items[*count] = defaults[i];
  hits[*count] = PlotHitRect{};
}

}  // namespace

bool RemoveSelectedItem(PlotViewState* s, PlotRecord* plot, const PlotRecord* def) {
  bool removed = false;
  if (plot != nullptr && def != nullptr) {
    const int t = s->index[kSelectedText], l = s->index[kSelectedLine];
    const int r = s->index[kSelectedRect], e = s->index[kSelectedEllipse];
    // Removes one item only, the first valid selection in the order text, line, rectangle,
    // ellipse. An out-of-range index falls through to the next kind.
    if (t >= 0 && t < plot->text_count) {
      // The removed text's font goes with it; the texts after it keep theirs.
      pl_font_release(&plot->text[t].font);
      RemoveAt(plot->text, &plot->text_count, plot->hit_text, t, def->text);
      // The refilled slot is a copy: it owns no font of the default graph.
      plot->text[plot->text_count].font.handle = nullptr;
      removed = true;
    } else if (l >= 0 && l < plot->line_count) {
      RemoveAt(plot->line, &plot->line_count, plot->hit_line, l, def->line);
      removed = true;
    } else if (r >= 0 && r < plot->rect_count) {
      RemoveAt(plot->rect, &plot->rect_count, plot->hit_rect, r, def->rect);
      removed = true;
    } else if (e >= 0 && e < plot->ellipse_count) {
      RemoveAt(plot->ellipse, &plot->ellipse_count, plot->hit_ellipse, e, def->ellipse);
      removed = true;
    }
  }
  // Selections are cleared even when nothing was removed.
  s->ClearSelections();
  s->frame_selected = 0;
  return removed;
}

const wchar_t* RemoveMenuText(const PlotViewState* s) {
  // The menu follows the same priority as RemoveSelectedItem.
  if (s->index[kSelectedText] >= 0) return L"&Remove text";
  if (s->index[kSelectedLine] >= 0) return L"&Remove line";
  if (s->index[kSelectedRect] >= 0) return L"&Remove rectangle";
  if (s->index[kSelectedEllipse] >= 0) return L"&Remove ellipse";
  return L"&Remove";
}

}  // namespace velamor
