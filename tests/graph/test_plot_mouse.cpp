// The graph view's mouse editing on plain events: line hit tests, the
// throttle, each drag of each item kind, the add operations, the frame and
// zoom drags, double clicks, the modes and removing items.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "graph/plot_mouse.h"

namespace velamor {
namespace {

constexpr int64_t kLater = 1000000;  // a second after the press: beyond the throttle

// One record of each item kind, with pixel hit boxes in a 400 × 300 client area and positions as
// fractions of it: text box left 120 is 120/400 = 0.3, top 60 is 60/300 = 0.2. def is the defaults
// record that RemoveSelectedItem refills freed slots from.
struct Fixture {
  Fixture() {
    // Zeroes the whole record, padding included, before pl_init, so the byte-for-byte comparisons
    // in later tests start from a fixed state.
    std::memset(static_cast<void*>(plot.get()), 0, sizeof(PlotRecord));
    pl_init(plot.get());
    std::memset(static_cast<void*>(def.get()), 0, sizeof(PlotRecord));
    pl_init(def.get());
    plot->curve_count = 1;
    plot->client_width = 400;
    plot->client_height = 300;
    plot->hit_window = {0, 0, 400, 300};
    plot->hit_frame = {100, 50, 300, 250};
    plot->text_count = 1;
    plot->hit_text[0] = {120, 60, 180, 80};
    plot->text[0].rect = {0.3, 0.2, 0.45, 0.27};
    plot->line_count = 1;
    plot->hit_line[0] = {200, 100, 260, 160};
    plot->line[0].pos = {0.5, 0.33, 0.65, 0.53};
    plot->rect_count = 1;
    plot->hit_rect[0] = {110, 170, 150, 210};
    plot->rect[0].pos = {0.275, 0.57, 0.375, 0.7};
    plot->ellipse_count = 1;
    plot->hit_ellipse[0] = {230, 190, 280, 230};
    plot->ellipse[0].pos = {0.575, 0.63, 0.7, 0.77};
    plot->hit_legend_box = {310, 60, 390, 90};
    plot->hit_legend[0] = {310, 60, 390, 75};
    plot->curve[0].legend_rect = {0.78, 0.2, 0.97, 0.25};
    plot->axis[PL_AXIS_BOTTOM].title_shown = 1;
    plot->hit_axis_title[PL_AXIS_BOTTOM] = {180, 270, 220, 285};
    plot->axis[PL_AXIS_LEFT].title_shown = 1;
    plot->hit_axis_title[PL_AXIS_LEFT] = {20, 130, 35, 170};
    // The view state works on its own copies of the hit boxes and frame handles, so these two
    // calls must follow every hit-box assignment above.
    CopyHitBoxes(&s, plot.get());
    FrameHandleBoxes(plot->hit_frame, s.handle_boxes);
  }
  // Press, move (processed), release.
  MouseOutcome Drag(DcPoint from, DcPoint to) {
    MousePress(&s, plot.get(), from, 1);
    // The press was stamped at time 1, so a stamp a second later passes the throttle and the move
    // counts.
    EXPECT_TRUE(ThrottleMove(&s, kLater));
    MouseDrag(&s, plot.get(), to);
    return MouseRelease(&s, plot.get(), to, true);
  }
  std::unique_ptr<PlotRecord> plot = std::make_unique<PlotRecord>();
  std::unique_ptr<PlotRecord> def = std::make_unique<PlotRecord>();
  PlotViewState s;
};

TEST(HitTestLine, VerticalHorizontalAndSloped) {
  struct Case { PlotHitRect box; uint8_t dir; int x, y; bool hit; };
  const Case cases[] = {
      {{100, 50, 102, 150}, 0, 96, 100, true},   {{100, 50, 102, 150}, 0, 104, 150, true},
      {{100, 50, 102, 150}, 0, 105, 100, false}, {{100, 50, 102, 150}, 0, 100, 151, false},
      {{50, 100, 150, 102}, 0, 60, 96, true},    {{50, 100, 150, 102}, 0, 60, 95, false},
      {{0, 0, 90, 90}, 0, 45, 45, true},         {{0, 0, 90, 90}, 0, 80, 10, false},
      {{0, 0, 90, 90}, 1, 80, 10, true},         {{0, 0, 90, 90}, 1, 45, 45, true},
      {{0, 0, 90, 90}, 1, 10, 10, false},        {{0, 0, 90, 90}, 0, 90, 90, false},
  };
  // Direction 0 runs from the box's top-left to its bottom-right and direction 1 from top-right to
  // bottom-left. A thin box is checked along its left or top edge with a reach of 4 pixels: x 96
  // and 104 hit around left 100, while 105 misses.
  for (const Case& c : cases)
    EXPECT_EQ(HitTestLine(c.box, c.dir, c.x, c.y), c.hit) << c.x << "," << c.y << " dir " << int(c.dir);
}

TEST(Throttle, MovesWithin50msOfAPressAreSkipped) {
  Fixture f;
  // The press itself stamps the throttle at 1 000 000; the stamps are microseconds, so 50 000 is
  // the 50 ms gap.
  MousePress(&f.s, f.plot.get(), {150, 150}, 1000000);
  EXPECT_FALSE(ThrottleMove(&f.s, 1000000 + 20000));
  EXPECT_FALSE(ThrottleMove(&f.s, 1000000 + 49000));
  // A move exactly 50 000 after the stamp is processed and restamps, so the one 10 000 later is
  // skipped again.
  EXPECT_TRUE(ThrottleMove(&f.s, 1000000 + 50000));
  EXPECT_FALSE(ThrottleMove(&f.s, 1000000 + 60000));
  PlotViewState fresh;
  EXPECT_FALSE(ThrottleMove(&fresh, 5)) << "no stamp yet: the move only stamps";
  EXPECT_EQ(fresh.throttle_stamp, 5);
}

TEST(MouseDrag, MovesEachItemKindByTheFractionOffset) {
  // pos reads the rectangle of one item kind; the captureless lambdas below turn into these
  // function pointers, so a single loop covers every kind.
  struct Case { DcPoint from; PlotRect (*pos)(PlotRecord*); PlotRect before; };
  const Case cases[] = {
      {{130, 70}, [](PlotRecord* p) { return p->text[0].rect; }, {0.3, 0.2, 0.45, 0.27}},
      {{230, 130}, [](PlotRecord* p) { return p->line[0].pos; }, {0.5, 0.33, 0.65, 0.53}},
      {{130, 190}, [](PlotRecord* p) { return p->rect[0].pos; }, {0.275, 0.57, 0.375, 0.7}},
      {{255, 210}, [](PlotRecord* p) { return p->ellipse[0].pos; }, {0.575, 0.63, 0.7, 0.77}},
      {{350, 80}, [](PlotRecord* p) { return p->curve[0].legend_rect; }, {0.78, 0.2, 0.97, 0.25}},
  };
  for (const Case& c : cases) {
    Fixture f;
    // −40 pixels is −40/400 = −0.1 of the width and +30 is 30/300 = +0.1 of the height; every kind
    // moves whole by both.
    const MouseOutcome out = f.Drag(c.from, {c.from.x - 40, c.from.y + 30});
    EXPECT_TRUE(out.modified);
    EXPECT_TRUE(out.repaint);
    const PlotRect r = c.pos(f.plot.get());
    EXPECT_NEAR(r.x1, c.before.x1 - 0.1, 1e-12) << c.from.x;
    EXPECT_NEAR(r.y1, c.before.y1 + 0.1, 1e-12) << c.from.x;
    EXPECT_NEAR(r.x2, c.before.x2 - 0.1, 1e-12) << c.from.x;
    EXPECT_NEAR(r.y2, c.before.y2 + 0.1, 1e-12) << c.from.x;
  }
}

TEST(MouseDrag, AxisTitlesMove) {
  // A 40-pixel drag to the right adds 40/400 = 0.1 to both x ends of the title, whatever the
  // title's rectangle was before.
  for (int axis : {PL_AXIS_BOTTOM, PL_AXIS_LEFT}) {
    Fixture f;
    const PlotRect before = f.plot->axis[axis].title_rect;
    const PlotHitRect h = f.plot->hit_axis_title[axis];
    f.Drag({h.left + 2, h.top + 2}, {h.left + 42, h.top + 2});
    EXPECT_NEAR(f.plot->axis[axis].title_rect.x1, before.x1 + 0.1, 1e-12) << axis;
    EXPECT_NEAR(f.plot->axis[axis].title_rect.x2, before.x2 + 0.1, 1e-12) << axis;
  }
}

TEST(MouseDrag, ResizesByEndsAndCorners) {
  {
    Fixture f;  // line end 1 (bottom-right for direction 0)
    // A press right on the box's corner (260, 160) takes end 1 alone: +40, +30 pixels adds 0.1 to
    // x2 and y2, and x1 stays put.
    f.Drag({260, 160}, {300, 190});
    EXPECT_NEAR(f.plot->line[0].pos.x2, 0.75, 1e-12);
    EXPECT_NEAR(f.plot->line[0].pos.y2, 0.63, 1e-12);
    EXPECT_EQ(f.plot->line[0].pos.x1, 0.5);
  }
  {
    Fixture f;  // rectangle corner 0
    // Corner 0 moves by −40, −30: 0.275 − 0.1 = 0.175 and 0.57 − 0.1 = 0.47, with the opposite
    // corner fixed.
    f.Drag({110, 170}, {70, 140});
    EXPECT_NEAR(f.plot->rect[0].pos.x1, 0.175, 1e-12);
    EXPECT_NEAR(f.plot->rect[0].pos.y1, 0.47, 1e-12);
    EXPECT_EQ(f.plot->rect[0].pos.x2, 0.375);
  }
  {
    Fixture f;  // ellipse corner 1
    f.Drag({280, 230}, {320, 260});
    EXPECT_NEAR(f.plot->ellipse[0].pos.x2, 0.8, 1e-12);
    EXPECT_NEAR(f.plot->ellipse[0].pos.y2, 0.87, 1e-12);
  }
}

TEST(MouseDrag, DropNearTheWindowEdgeKeepsTheItemAndTheDocument) {
  Fixture f;
  // x 395 is within 5 pixels of the 400-wide window's edge, and such a drop is ignored and clears
  // the dragged index.
  const MouseOutcome out = f.Drag({130, 70}, {395, 70});
  EXPECT_FALSE(out.modified) << "nothing moved";
  EXPECT_EQ(f.plot->text[0].rect.x1, 0.3);
  EXPECT_EQ(f.s.index[kTextDragged], -1);
}

// A press and a release that leave an item where it was change nothing, so
// the document is not marked: a plain click, and a drag that comes back.
TEST(MouseDrag, AClickThatMovesNothingLeavesTheDocumentUnmodified) {
  struct Case {
    const char* what;
    DcPoint at;
  } cases[] = {{"text", {130, 70}},           {"line", {230, 130}},         {"line end", {260, 160}},
               {"rectangle", {130, 190}},     {"rectangle corner", {110, 170}}, {"ellipse", {255, 210}},
               {"ellipse corner", {280, 230}}, {"legend", {350, 80}},        {"bottom-axis title", {200, 277}},
               {"left-axis title", {27, 150}}};
  for (const Case& c : cases)
    for (bool wander : {false, true}) {
      Fixture f;
      // A byte copy of the whole record to compare against after the release.
      const std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(f.plot.get()),
                                              reinterpret_cast<unsigned char*>(f.plot.get() + 1));
      MousePress(&f.s, f.plot.get(), c.at, 1);
      // Every case point lies on an item, so the press alone must start a drag.
      ASSERT_TRUE(f.s.Dragging()) << c.what;
      if (wander) {
        EXPECT_TRUE(ThrottleMove(&f.s, kLater));
        // Two moves after one throttle pass: out by 20, 15 and back, so the release point equals
        // the press point.
        MouseDrag(&f.s, f.plot.get(), {c.at.x + 20, c.at.y + 15});
        MouseDrag(&f.s, f.plot.get(), c.at);
      }
      const MouseOutcome out = MouseRelease(&f.s, f.plot.get(), c.at, true);
      EXPECT_FALSE(out.modified) << c.what << (wander ? " (dragged back)" : "");
      EXPECT_TRUE(out.repaint) << c.what;
      EXPECT_EQ(std::memcmp(f.plot.get(), before.data(), before.size()), 0) << c.what;
      EXPECT_FALSE(f.s.Dragging()) << c.what;
    }
}

// Losing the capture (Esc, the focus going elsewhere) ends the drag: the
// cursor goes back, the outline and the moved boxes go, the record stays.
TEST(MouseDrag, EndingTheCaptureEndsTheDrag) {
  struct Case {
    const char* what;
    DcPoint at;
    bool zoom;
  } cases[] = {{"text", {130, 70}, false},     {"line end", {260, 160}, false},   {"legend", {350, 80}, false},
               {"left-axis title", {27, 150}, false}, {"frame handle", {0, 0}, false}, {"zoom", {200, 120}, true}};
  for (const Case& c : cases) {
    Fixture f;
    f.s.zoom_mode = c.zoom ? 1 : 0;
    DcPoint at = c.at;
    // The frame handle's point comes from the handle boxes that FrameHandleBoxes built, not from
    // the case table.
    const bool handle = std::strcmp(c.what, "frame handle") == 0;
    if (handle) {
      const PlotHitRect& h = f.s.handle_boxes[3];
      at = {(h.left + h.right) / 2, (h.top + h.bottom) / 2};
    }
    const PlotHitRect frame = f.plot->hit_frame;
    const PlotHitRect legend = f.s.legend_box, left_title = f.s.left_title_box;
    const std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(f.plot.get()),
                                            reinterpret_cast<unsigned char*>(f.plot.get() + 1));
    MousePress(&f.s, f.plot.get(), at, 1);
    EXPECT_TRUE(ThrottleMove(&f.s, kLater));
    const DcPoint to{at.x + 30, at.y + 20};
    MouseDrag(&f.s, f.plot.get(), to);
    ASSERT_TRUE(f.s.Dragging()) << c.what;
    // A handle drag keeps the cursor of the box under it; the others show theirs everywhere.
    if (!handle) {
      // (5, 5) is far from every item, so a cursor other than the arrow there can only come from
      // the drag.
      ASSERT_NE(CursorAt(&f.s, {5, 5}), PlotCursor::Arrow) << c.what << ": the drag's cursor";
    }

    EXPECT_TRUE(EndCapture(&f.s, f.plot.get())) << c.what;
    EXPECT_FALSE(f.s.captured);
    EXPECT_FALSE(f.s.Dragging()) << c.what;
    EXPECT_EQ(f.s.outline.kind, DragOutline::None);
    EXPECT_EQ(CursorAt(&f.s, {5, 5}), PlotCursor::Arrow) << c.what << ": the cursor goes back";
    EXPECT_EQ(std::memcmp(&f.plot->hit_frame, &frame, sizeof frame), 0) << c.what;
    EXPECT_EQ(std::memcmp(&f.s.legend_box, &legend, sizeof legend), 0) << c.what;
    EXPECT_EQ(std::memcmp(&f.s.left_title_box, &left_title, sizeof left_title), 0) << c.what;
    EXPECT_EQ(std::memcmp(f.plot.get(), before.data(), before.size()), 0) << c.what;
    // After EndCapture the release finds no drag: nothing is stored and no repaint is asked for.
    const MouseOutcome out = MouseRelease(&f.s, f.plot.get(), to, true);
    EXPECT_FALSE(out.modified) << c.what << ": a release after the capture ended drops nothing";
    EXPECT_FALSE(out.repaint) << c.what;
    EXPECT_FALSE(EndCapture(&f.s, f.plot.get())) << "nothing left to end";
  }
}

TEST(MouseDrag, OutlinesFollowTheDrag) {
  Fixture f;
  MousePress(&f.s, f.plot.get(), {130, 70}, 1);
  // MouseDrag is called without ThrottleMove, so the throttle is a separate check the caller
  // makes; a move of 2, 1 stays under the threshold.
  MouseOutcome out = MouseDrag(&f.s, f.plot.get(), {132, 71});
  EXPECT_FALSE(out.outline) << "under the 4-pixel threshold";
  out = MouseDrag(&f.s, f.plot.get(), {140, 75});
  EXPECT_TRUE(out.outline);
  EXPECT_EQ(f.s.outline.kind, DragOutline::FocusRect);
  EXPECT_EQ(f.s.outline.a.x, 130);
  // The outline is the text box (120, 60) shifted by the 10, 5 move.
  EXPECT_EQ(f.s.outline.a.y, 65);
  out = MouseRelease(&f.s, f.plot.get(), {140, 75}, true);
  EXPECT_EQ(f.s.outline.kind, DragOutline::None);
}

TEST(AddItems, RubberBandsAddOneItemThenTheModeEnds) {
  struct Case { int kind; DcPoint a, b; bool added; };
  // A line needs a nonzero length, while a rectangle or ellipse needs both a width and a height;
  // the ellipse case is dragged backwards to check that the corners are ordered.
  const Case cases[] = {
      {kAddLine, {120, 120}, {200, 120}, true},  {kAddLine, {120, 120}, {120, 120}, false},
      {kAddRect, {120, 120}, {200, 180}, true},  {kAddRect, {120, 120}, {200, 120}, false},
      {kAddEllipse, {200, 180}, {120, 120}, true}, {kAddEllipse, {120, 120}, {120, 180}, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    ToggleAddMode(&f.s, c.kind);
    const int before = AddKindCount(f.plot.get(), c.kind);
    const MouseOutcome out = f.Drag(c.a, c.b);
    // Whether an item was added or not, one drag ends the add mode and the outcome reports
    // modified.
    EXPECT_EQ(AddKindCount(f.plot.get(), c.kind), before + (c.added ? 1 : 0)) << c.kind;
    EXPECT_EQ(f.s.add_mode[c.kind], 0);
    EXPECT_TRUE(out.modified);
    if (c.added && c.kind == kAddEllipse) {
      const PlotShape& e = f.plot->ellipse[before];
      // The corners come out ordered: 120/400 = 0.3, 120/300 = 0.4, 200/400 = 0.5.
      EXPECT_DOUBLE_EQ(e.pos.x1, 0.3);
      EXPECT_DOUBLE_EQ(e.pos.y1, 0.4);
      EXPECT_DOUBLE_EQ(e.pos.x2, 0.5);
      EXPECT_EQ(e.width, 1);
    }
  }
}

TEST(AddItems, FullKindAddsNothing) {
  Fixture f;
  ToggleAddMode(&f.s, kAddRect);
  // 16 rectangles fill the kind, so the drag adds none and UpdateAddMode reports that the mode
  // cannot be used.
  f.plot->rect_count = 16;
  const MouseOutcome out = f.Drag({120, 120}, {200, 180});
  EXPECT_EQ(f.plot->rect_count, 16);
  EXPECT_FALSE(out.modified);
  EXPECT_FALSE(UpdateAddMode(&f.s, f.plot.get(), kAddRect));
}

TEST(AddItems, TextAsksForTheTextDialogAtTheAnchor) {
  Fixture f;
  ToggleAddMode(&f.s, kAddText);
  MousePress(&f.s, f.plot.get(), {150, 150}, 1);
  // In text mode the press only arms the add; the text itself comes from the dialog that the
  // release asks for.
  EXPECT_EQ(f.s.add_armed[kAddText], 1);
  const MouseOutcome out = MouseRelease(&f.s, f.plot.get(), {150, 150}, true);
  EXPECT_EQ(out.request, PlotRequest::NewText);
  // Index 1 is the next free text slot after the fixture's one text, and the anchor keeps the
  // press point for placing the dialog.
  EXPECT_EQ(out.index, 1);
  EXPECT_EQ(f.s.drag_anchor.x, 150);
}

TEST(ZoomDrag, ZoomsToTheBandWithoutModifying) {
  Fixture f;
  f.plot->axis[PL_AXIS_BOTTOM].minimum = 0;
  f.plot->axis[PL_AXIS_BOTTOM].maximum = 100;
  ToggleZoomMode(&f.s);
  // The frame spans x 100 to 300 for the bottom axis's 0 to 100, so x 150 maps to (150 − 100)/200
  // × 100 = 25 as the new minimum.
  const MouseOutcome out = f.Drag({150, 100}, {250, 200});
  EXPECT_FALSE(out.modified);
  EXPECT_TRUE(out.repaint);
  EXPECT_NEAR(f.plot->axis[PL_AXIS_BOTTOM].minimum, 25, 1e-9);
}

TEST(FrameSelection, PressSelectsThenHandlesResize) {
  Fixture f;
  // A press inside the frame that hits no item selects the frame.
  MouseOutcome out = MousePress(&f.s, f.plot.get(), {160, 120}, 1);
  EXPECT_EQ(f.s.frame_selected, 1);
  EXPECT_TRUE(out.repaint);
  MouseRelease(&f.s, f.plot.get(), {160, 120}, true);
  // (200, 250) lies on the frame's bottom edge, so the drag moves that edge down to 280.
  out = f.Drag({200, 250}, {200, 280});
  EXPECT_TRUE(out.modified);
  // The bottom edge goes where it was dropped, whatever the record's own
  // top (here not the drawn one, as where the margins grew for labels).
  EXPECT_NEAR(f.plot->frame_rect.y2, 280.0 / 300, 1e-12);
  // The stored fraction has to give back exactly pixel 280, so rounding up does not land on 281.
  EXPECT_EQ(std::ceil(f.plot->frame_rect.y2 * 300), 280.0);
  EXPECT_EQ(CursorAt(&f.s, {200, 250}), PlotCursor::SizeNS);
  EXPECT_EQ(CursorAt(&f.s, {100, 150}), PlotCursor::SizeWE);
  EXPECT_EQ(CursorAt(&f.s, {200, 150}), PlotCursor::SizeAll);
  // A press outside the frame deselects it.
  out = MousePress(&f.s, f.plot.get(), {5, 5}, 1);
  EXPECT_EQ(f.s.frame_selected, 0);
}

TEST(DoubleClick, RequestsByWhatLiesUnderThePoint) {
  struct Case { DcPoint p; PlotRequest req; int page, axis; };
  const Case cases[] = {
      {{130, 70}, PlotRequest::EditText, 0, 1},   {{230, 130}, PlotRequest::EditLine, 0, 1},
      {{130, 190}, PlotRequest::EditRect, 0, 1},  {{255, 210}, PlotRequest::EditEllipse, 0, 1},
      {{160, 252}, PlotRequest::Options, kPageAxes, PL_AXIS_BOTTOM},
      {{98, 150}, PlotRequest::Options, kPageAxes, PL_AXIS_LEFT},
      {{200, 275}, PlotRequest::Options, kPageAxes, PL_AXIS_BOTTOM},
  };
  for (const Case& c : cases) {
    Fixture f;
    const MouseOutcome out = MouseDoubleClick(&f.s, f.plot.get(), c.p, true, nullptr);
    EXPECT_EQ(out.request, c.req) << c.p.x << "," << c.p.y;
    if (c.req == PlotRequest::Options) {
      EXPECT_EQ(out.page, c.page);
      EXPECT_EQ(out.axis, c.axis);
    }
  }
  Fixture f;
  // With a bottom-axis labels box in place, a double click on the labels opens the scale page
  // instead.
  f.plot->hit_axis_labels[PL_AXIS_BOTTOM] = {100, 262, 300, 268};
  const MouseOutcome out = MouseDoubleClick(&f.s, f.plot.get(), {150, 265}, true, nullptr);
  EXPECT_EQ(out.page, kPageScale);
}

TEST(DoubleClick, LegendOfAFitCurveDoesNothing) {
  Fixture f;
  DataColumn measured{}, fit{};
  measured.id = 2;
  fit.id = 5;
  f.plot->curve_count = 2;
  // The curves point at locals that stay alive through every call in this test.
  f.plot->curve[0].y = &measured;
  f.plot->curve[1].y = &fit;
  f.plot->hit_legend[1] = {310, 75, 390, 90};
  f.plot->current_curve = 0;
  auto is_fit = [](int32_t id) { return id == 5; };
  // (320, 80) lies on curve 1's legend, and the is_fit check on id 5 makes that double click leave
  // the current curve and skip the repaint.
  MouseOutcome out = MouseDoubleClick(&f.s, f.plot.get(), {320, 80}, true, is_fit);
  EXPECT_EQ(f.plot->current_curve, 0);
  EXPECT_FALSE(out.repaint);
  f.plot->current_curve = 1;
  // (320, 65) is curve 0's legend, a measured curve, so it becomes current and the view repaints.
  out = MouseDoubleClick(&f.s, f.plot.get(), {320, 65}, true, is_fit);
  EXPECT_EQ(f.plot->current_curve, 0);
  EXPECT_TRUE(out.repaint);
}

TEST(Modes, ZoomAndAddModesExcludeEachOther) {
  PlotViewState s;
  ToggleZoomMode(&s);
  EXPECT_EQ(s.zoom_mode, 1);
  ToggleZoomMode(&s);
  EXPECT_EQ(s.zoom_mode, 0);
  ToggleZoomMode(&s);
  ToggleAddMode(&s, kAddLine);
  EXPECT_EQ(s.zoom_mode, 0);
  EXPECT_EQ(s.add_mode[kAddLine], 1);
  ToggleAddMode(&s, kAddText);
  EXPECT_EQ(s.add_mode[kAddLine], 0);
  EXPECT_EQ(s.add_mode[kAddText], 1);
  ToggleZoomMode(&s);
  EXPECT_EQ(s.add_mode[kAddText], 0);
  // While a zoom drag is under way the toggle is ignored.
  s.zoom_drag = 1;
  ToggleZoomMode(&s);
  EXPECT_EQ(s.zoom_mode, 1) << "no toggle during a zoom drag";
}

TEST(RemoveItem, FirstOfThreeTextsAndItsFont) {
  Fixture f;
  f.plot->text_count = 3;
  for (int i = 0; i < 3; ++i) {
    std::swprintf(f.plot->text[i].text, PL_TEXT_CHARS, L"text %d", i);
    // Each text gets a font of its own, so the removal's release of text 0's font can be told
    // apart.
    f.plot->text[i].font.handle = pl_font_create(&f.plot->text[i].font);
  }
  DcFont* second = f.plot->text[1].font.handle;
  DcFont* first = f.plot->text[0].font.handle;
  // The extra reference keeps the font alive after the removal, so its count can still be read; it
  // drops from 2 to 1.
  first->add_ref();  // watch the removed font's count
  std::wcscpy(f.def->text[0].text, L"default 0");
  f.s.index[kSelectedText] = 0;
  f.s.frame_selected = 1;
  EXPECT_TRUE(RemoveSelectedItem(&f.s, f.plot.get(), f.def.get()));
  EXPECT_EQ(first->refs(), 1) << "the removed text released its font";
  first->release();
  EXPECT_EQ(f.plot->text_count, 2);
  EXPECT_STREQ(f.plot->text[0].text, L"text 1");
  EXPECT_EQ(f.plot->text[0].font.handle, second);
  EXPECT_STREQ(f.plot->text[1].text, L"text 2");
  // The freed last slot is refilled from the defaults record's first text, without a font handle.
  EXPECT_STREQ(f.plot->text[2].text, L"default 0");
  EXPECT_EQ(f.plot->text[2].font.handle, nullptr);
  EXPECT_EQ(f.s.frame_selected, 0);
  // Releases the fonts created above for the two texts that remain.
  for (int i = 0; i < 2; ++i) pl_font_release(&f.plot->text[i].font);
}

TEST(RemoveItem, NothingSelectedOnlyDeselects) {
  Fixture f;
  f.s.frame_selected = 1;
  // With nothing selected, nothing is removed; only the frame selection is cleared.
  EXPECT_FALSE(RemoveSelectedItem(&f.s, f.plot.get(), f.def.get()));
  EXPECT_EQ(f.s.frame_selected, 0);
  EXPECT_EQ(f.plot->text_count, 1);
}

TEST(HitTestItem, SelectsForTheContextMenu) {
  Fixture f;
  EXPECT_TRUE(HitTestItem(&f.s, f.plot.get(), {230, 130}));
  EXPECT_STREQ(RemoveMenuText(&f.s), L"&Remove line");
  EXPECT_TRUE(HitTestItem(&f.s, f.plot.get(), {255, 210}));
  EXPECT_STREQ(RemoveMenuText(&f.s), L"&Remove ellipse");
  // (160, 240) is inside the frame but on no item, so nothing is selected for the menu.
  EXPECT_FALSE(HitTestItem(&f.s, f.plot.get(), {160, 240}));
  EXPECT_EQ(LegendCurveAt(&f.s, f.plot.get(), {320, 65}), 0);
  // (320, 85) is inside the legend box but outside the only curve's entry, which ends at 75.
  EXPECT_EQ(LegendCurveAt(&f.s, f.plot.get(), {320, 85}), -1);
}

}  // namespace
}  // namespace velamor
