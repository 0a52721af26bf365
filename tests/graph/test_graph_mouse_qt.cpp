// The graph view's mouse in the running application, offscreen: the
// read-out in the status bar, each drag and resize of each item kind, the
// frame handles, the add operations and the double clicks.
#include "graph_view_fixture_qt.h"

#include <QFocusEvent>
#include <QStatusBar>

#include <cstring>

namespace velamor {
namespace {

using testing::GraphViewTest;

// The fixture opens a measured document, takes the graph view of plot A, puts it on the test
// clock, enlarges it and places the items, so every test starts from the same laid-out graph.
class GraphMouseTest : public GraphViewTest {
 protected:
  void SetUp() override {
    GraphViewTest::SetUp();
    doc = NewMeasuredDocument();
    ASSERT_NE(doc, nullptr);
    cp = GraphOf(doc, kViewPlotA);
    ASSERT_NE(cp, nullptr);
    UseTestClock(cp);
    Enlarge(cp);
    PlaceItems(cp);
    // The first move after the view came only starts the throttle's count.
    Move(cp, QPoint(2, 2));
  }
  PlotRecord* P() { return cp->plot(); }
  std::wstring Pane(int i) { return Main()->StatusPaneText(i); }
  // The window's pixel width. Drags are divided by it to turn pixels into the stored fractions;
  // for example, 24 px over a 600 px window is 0.04.
  double WW() { return P()->hit_window.right - P()->hit_window.left; }
  double WH() { return P()->hit_window.bottom - P()->hit_window.top; }

  CZeltaDoc* doc = nullptr;
  graph::CZeltaViewPlot* cp = nullptr;
};

// ---- Read-out -------------------------------------------------------------------------------------

TEST_F(GraphMouseTest, ReadOutShowsTheDataValuesUnderTheCursor) {
  const PlotHitRect f = P()->hit_frame;
  const QPoint p((f.left + f.right) / 2, (f.top + f.bottom) / 2);
  Move(cp, p);
  double x = 0, y = 0;
  ASSERT_TRUE(cp->PixelToData(p.x(), p.y(), &x, &y));
  // The expected text comes from the same ReadoutPaneText formatter the view uses, so only the
  // value under the cursor is being tested, not the number format.
  EXPECT_EQ(Pane(1), ReadoutPaneText(L"x = ", x, true, L"", app->Context()));
  EXPECT_EQ(Pane(2), ReadoutPaneText(L"y = ", y, true, L"", app->Context()));
  // The x pane must begin with its prefix at position 0.
  EXPECT_EQ(Pane(1).rfind(L"x = ", 0), 0u);
  // Outside the frame both panes are emptied.
  Move(cp, QPoint(2, 2));
  EXPECT_EQ(Pane(1), L"");
  EXPECT_EQ(Pane(2), L"");
}

// On axes whose span lies beyond the reals the read-out is the value under
// the cursor, written as a number: the middle of -1e308 .. 1e308 reads 0
// within a pixel's worth, not infinity.
TEST_F(GraphMouseTest, ReadOutOfARangeToTheEndsOfTheRealsIsTheValueUnderTheCursor) {
  // Both axes are made linear and given a span of 2e308, which is more than the largest double.
  // The expected value below is therefore worked in long double.
  for (int a : {PL_AXIS_BOTTOM, PL_AXIS_LEFT}) {
    PlotAxis& ax = P()->axis[a];
    ax.log = 0;
    ax.minimum = -1e308;
    ax.maximum = 1e308;
  }
  cp->Repaint();
  const PlotHitRect f = P()->hit_frame;
  const int fw = f.right - f.left, fh = f.bottom - f.top;
  const QPoint p(f.left + fw / 2, f.top + fh / 2);
  Move(cp, p);
  struct ReadOut {
    std::wstring text;
    const wchar_t* prefix;
    long double share;  // of the way from the minimum
    int pixels;
  };
  // The share is the cursor's place along the frame, using the same integer halving as the point.
  // For fw = 401 it is 200/401, about 0.4988. Pixel rows grow downward, so for y the share from
  // the minimum is one minus the row's share.
  const ReadOut panes[] = {{Pane(1), L"x = ", static_cast<long double>(fw / 2) / fw, fw},
                           {Pane(2), L"y = ", 1.0L - static_cast<long double>(fh / 2) / fh, fh}};
  for (const ReadOut& pane : panes) {
    SCOPED_TRACE(ml_to_utf8(pane.text.c_str()));
    ASSERT_EQ(pane.text.rfind(pane.prefix, 0), 0u);
    // The number starts after the four-character prefix and ends at the first space. With no
    // space, find gives npos, and substr then takes the rest of the text.
    const std::wstring number = pane.text.substr(4, pane.text.find(L' ', 4) - 4);
    ASSERT_FALSE(number.empty());
    // Only digits, a point, e and signs are allowed, so words such as inf or nan fail here.
    EXPECT_EQ(number.find_first_not_of(L"0123456789.e+-"), std::wstring::npos) << "a number written out";
    int overflow = 0;
    const double v = ml_strtod(number.c_str(), &overflow, nullptr);
    ASSERT_TRUE(std::isfinite(v) && overflow == 0);
    const long double want = -1e308L + pane.share * 2e308L;
    // A pixel's worth of the span is the tolerance. For fw = 400 that is 5e305.
    EXPECT_LE(std::fabs(v - want), 2e308L / pane.pixels);
  }
}

// On logarithmic axes whose decades reach beyond the reals (the decade of
// 1e308 ends at 10^309) every pixel of the frame's edges reads a positive
// number written out, the top-right corner too.
TEST_F(GraphMouseTest, ReadOutAtTheEdgesOfLogarithmicAxesToTheEndsOfTheRealsIsANumber) {
  // These log axes run from 1e300 up to 1.5e308, so the top decade reaches past the largest
  // double.
  for (int a : {PL_AXIS_BOTTOM, PL_AXIS_LEFT}) {
    PlotAxis& ax = P()->axis[a];
    ax.log = 1;
    ax.minimum = 1e300;
    ax.maximum = 1.5e308;
  }
  cp->Repaint();
  const PlotHitRect f = P()->hit_frame;
  // The points are the top-right corner, the bottom edge one pixel in from the left, and the
  // bottom-right corner.
  for (const QPoint p : {QPoint(f.right, f.top), QPoint(f.left + 1, f.bottom), QPoint(f.right, f.bottom)}) {
    Move(cp, p);
    for (const std::wstring& text : {Pane(1), Pane(2)}) {
      SCOPED_TRACE(ml_to_utf8(text.c_str()));
      // There must be more than the four-character prefix, so that a number follows it.
      ASSERT_GT(text.size(), 4u);
      const std::wstring number = text.substr(4, text.find(L' ', 4) - 4);
      EXPECT_EQ(number.find_first_not_of(L"0123456789.e+-"), std::wstring::npos) << "a number written out";
      int overflow = 0;
      const double v = ml_strtod(number.c_str(), &overflow, nullptr);
      EXPECT_TRUE(std::isfinite(v) && v > 0 && overflow == 0);
    }
  }
}

TEST_F(GraphMouseTest, LinkExpressionsShowBracketedAndKeepTheUsersVariables) {
  // link[0] is applied to the x read-out and link[1] to the y read-out.
  ml_copy_text(P()->link[0], L"2*x", PL_LINK_CHARS);
  ml_copy_text(P()->link[1], L"y/1e-12", PL_LINK_CHARS);
  wchar_t r[256];
  // The user's own x carries 13 significant digits, so that any rounding left behind by the
  // read-out's use of x would show.
  ASSERT_EQ(engine->Evaluate(L"x=0.1234567890123", r, nullptr, nullptr), 1);
  const PlotHitRect f = P()->hit_frame;
  const QPoint p((f.left + 3 * f.right) / 4, (f.top + f.bottom) / 2);
  Move(cp, p);
  double x = 0, y = 0;
  ASSERT_TRUE(cp->PixelToData(p.x(), p.y(), &x, &y));
  wchar_t twice[256], scaled[256];
  ASSERT_EQ(engine->EvaluateExpression(L"2*0", twice, nullptr, nullptr), 1);  // the engine's result form
  // The expected brackets are evaluated with z bound instead of x, so building them never touches
  // the user's x.
  engine->BindVariable(L'z', x);
  ASSERT_EQ(engine->EvaluateExpression(L"2*z", twice, nullptr, nullptr), 1);
  engine->BindVariable(L'z', y);
  ASSERT_EQ(engine->EvaluateExpression(L"z/1e-12", scaled, nullptr, nullptr), 1);
  // Each link's result is appended as three spaces, an opening bracket, the value and a closing
  // bracket.
  EXPECT_NE(Pane(1).find(std::wstring(L"   [ ") + twice + L" ]"), std::wstring::npos) << Pane(1);
  EXPECT_NE(Pane(2).find(std::wstring(L"   [ ") + scaled + L" ]"), std::wstring::npos) << Pane(2);
  // The user's x is back at full precision; y, never set, is still unset.
  double back = 0;
  ASSERT_TRUE(engine->Variable(L'x', &back));
  EXPECT_EQ(back, 0.1234567890123);
  EXPECT_FALSE(engine->Variable(L'y', &back));
}

// Three cases get no bracket: a link that is an assignment, a link without x, and any link while
// the document's busy flag is set. Clearing the flag brings the bracket back.
TEST_F(GraphMouseTest, NoBracketForALinkWithoutItsVariableOrABusyDocument) {
  const PlotHitRect f = P()->hit_frame;
  const QPoint p = Centre(f);
  // A stored link that is not an expression in x is never run.
  ml_copy_text(P()->link[0], L"x=7", PL_LINK_CHARS);
  Move(cp, p);
  EXPECT_EQ(Pane(1).find(L"["), std::wstring::npos) << Pane(1);
  double x = 0;
  EXPECT_FALSE(engine->Variable(L'x', &x)) << "the assignment did not run";
  ml_copy_text(P()->link[0], L"2*3", PL_LINK_CHARS);
  // Each later move goes one pixel further, so every check follows a move to a new position.
  Move(cp, p + QPoint(1, 0));
  EXPECT_EQ(Pane(1).find(L"["), std::wstring::npos) << Pane(1);
  ml_copy_text(P()->link[0], L"2*x", PL_LINK_CHARS);
  *doc->GetBusyFlag() = 1;
  Move(cp, p + QPoint(2, 0));
  EXPECT_EQ(Pane(1).find(L"["), std::wstring::npos) << Pane(1);
  *doc->GetBusyFlag() = 0;
  Move(cp, p + QPoint(3, 0));
  EXPECT_NE(Pane(1).find(L"["), std::wstring::npos) << Pane(1);
}

// The test clock advances step_us on each reading. At 10 ms a reading, the press, the release and
// the move all fall within 50 ms, so the move leaves the pane empty. At 60 ms a reading the next
// move is past the window and fills it.
TEST_F(GraphMouseTest, AMoveWithin50msOfAPressIsNotProcessed) {
  const QPoint p = Centre(P()->hit_frame);
  Move(cp, QPoint(2, 2));
  ASSERT_EQ(Pane(1), L"");
  step_us = 10000;  // 10 ms a reading
  Press(cp, QPoint(3, 3));
  Release(cp, QPoint(3, 3));
  Move(cp, p);
  EXPECT_EQ(Pane(1), L"") << "within 50 ms of the press";
  step_us = 60000;
  Move(cp, p);
  EXPECT_NE(Pane(1), L"");
}

// ---- Drags ----------------------------------------------------------------------------------------

// The stored rectangle of what a case drags.
PlotRect* RectOf(PlotRecord* p, int what) {
  switch (what) {
    case 0: return &p->text[0].rect;
    case 1: return &p->line[0].pos;
    case 2: return &p->rect[0].pos;
    case 3: return &p->ellipse[0].pos;
    case 4: return &p->curve[0].legend_rect;
    case 5: return &p->axis[PL_AXIS_BOTTOM].title_rect;
    default: return &p->axis[PL_AXIS_LEFT].title_rect;
  }
}

// Each case drags by the same offset. Whole moves both corners, First moves only x1 and y1, and
// Second moves only x2 and y2, all by the offset divided by the window's size.
TEST_F(GraphMouseTest, EachItemKindMovesAndResizesByTheDragInFractions) {
  enum Grip { Whole, First, Second };
  struct Case {
    const char* name;
    int what;  // RectOf
    Grip grip;
  };
  const Case cases[] = {
      {"text", 0, Whole},          {"line", 1, Whole},           {"line end 0", 1, First},
      {"line end 1", 1, Second},   {"rectangle", 2, Whole},      {"rectangle corner 0", 2, First},
      {"rectangle corner 1", 2, Second}, {"ellipse", 3, Whole},  {"ellipse corner 0", 3, First},
      {"ellipse corner 1", 3, Second},   {"legend", 4, Whole},   {"bottom-axis title", 5, Whole},
      {"left-axis title", 6, Whole},
  };
  const QPoint d(24, -18);  // up: the bottom-axis title lies near the window's edge
  for (const Case& c : cases) {
    PlotRecord* p = P();
    // The order matches RectOf, so c.what picks the hit box of the same item.
    const PlotHitRect hits[] = {p->hit_text[0], p->hit_line[0], p->hit_rect[0], p->hit_ellipse[0],
                                p->hit_legend_box, p->hit_axis_title[PL_AXIS_BOTTOM],
                                p->hit_axis_title[PL_AXIS_LEFT]};
    const PlotHitRect h = hits[c.what];
    QPoint from = Centre(h);
    // An end or corner grip is pressed exactly on that corner of the hit box. Whole grips are
    // pressed at its centre.
    if (c.grip == First) from = QPoint(h.left, h.top);
    if (c.grip == Second) from = QPoint(h.right, h.bottom);
    const PlotRect before = *RectOf(p, c.what);
    // The second curve's legend is kept to show that dragging the legend box moves every legend
    // together.
    const PlotRect legend1 = p->curve[1].legend_rect;
    // The flag is cleared so that the check after the drag proves the drag itself set it.
    doc->SetModifiedFlag(false);
    Drag(cp, from, from + d);
    const PlotRect after = *RectOf(p, c.what);
    // d's int parts divided by the double widths give fractions; for example, 24 / 800 is 0.03 and
    // -18 / 600 is -0.03.
    const double fx = d.x() / WW(), fy = d.y() / WH();
    // first holds for Whole and First; second holds for Whole and Second.
    const bool first = c.grip != Second, second = c.grip != First;
    EXPECT_NEAR(after.x1 - before.x1, first ? fx : 0, 1e-12) << c.name;
    EXPECT_NEAR(after.y1 - before.y1, first ? fy : 0, 1e-12) << c.name;
    EXPECT_NEAR(after.x2 - before.x2, second ? fx : 0, 1e-12) << c.name;
    EXPECT_NEAR(after.y2 - before.y2, second ? fy : 0, 1e-12) << c.name;
    if (c.what == 4) {
      EXPECT_NEAR(p->curve[1].legend_rect.x1 - legend1.x1, fx, 1e-12) << "every legend moves";
    }
    EXPECT_TRUE(doc->IsModified()) << c.name;
  }
}

TEST_F(GraphMouseTest, ADropNearTheWindowEdgeMovesNothingAndLeavesTheDocument) {
  const PlotRect before = P()->text[0].rect;
  doc->SetModifiedFlag(false);
  // The drop point (5,5) is near the window's edge, so the drag is abandoned and the rectangle and
  // the modified flag stay as they were.
  Drag(cp, Centre(P()->hit_text[0]), QPoint(5, 5));
  EXPECT_EQ(P()->text[0].rect.x1, before.x1);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(GraphMouseTest, APlainClickOnAnItemLeavesTheDocumentUnmodified) {
  const char* names[] = {"text", "line", "rectangle", "ellipse", "legend", "bottom-axis title", "left-axis title"};
  for (int what = 0; what < 7; ++what) {
    PlotRecord* p = P();
    const PlotHitRect hits[] = {p->hit_text[0], p->hit_line[0], p->hit_rect[0], p->hit_ellipse[0],
                                p->hit_legend_box, p->hit_axis_title[PL_AXIS_BOTTOM],
                                p->hit_axis_title[PL_AXIS_LEFT]};
    const PlotRect before = *RectOf(p, what);
    doc->SetModifiedFlag(false);
    Press(cp, Centre(hits[what]));
    Release(cp, Centre(hits[what]));
    EXPECT_FALSE(doc->IsModified()) << names[what];
    // memcmp asks for the same bytes, so even a rounding-sized change from a click without
    // movement would fail.
    EXPECT_EQ(std::memcmp(RectOf(p, what), &before, sizeof before), 0) << names[what];
  }
}

// The test runs once ending the drag with Esc and once by sending a focus-out event. In both, the
// cursor returns to the arrow, the drag state clears, and the later release drops nothing.
TEST_F(GraphMouseTest, EscOrALossOfFocusEndsTheDrag) {
  for (bool by_focus : {false, true}) {
    const QPoint from = Centre(P()->hit_text[0]);
    const PlotRect before = P()->text[0].rect;
    doc->SetModifiedFlag(false);
    Press(cp, from);
    // Two moves with the left button held start the drag. The size-all cursor then confirms it is
    // under way.
    Move(cp, from + QPoint(20, 14), Qt::LeftButton);
    Move(cp, from + QPoint(40, 28), Qt::LeftButton);
    ASSERT_EQ(cp->cursor().shape(), Qt::SizeAllCursor) << "dragging";
    if (!by_focus) SavePicture(cp->grab().toImage(), "graph_text_drag_before_esc.png");
    if (by_focus) {
      QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(cp, &out);
    } else {
      QTest::keyClick(cp, Qt::Key_Escape);
    }
    EXPECT_EQ(cp->cursor().shape(), Qt::ArrowCursor) << (by_focus ? "focus lost" : "Esc") << ": the cursor goes back";
    EXPECT_FALSE(cp->state().Dragging());
    if (!by_focus) SavePicture(cp->grab().toImage(), "graph_text_drag_after_esc.png");
    // After the drag has ended, a move stays an arrow because no drag is in progress.
    Move(cp, QPoint(from.x() + 60, from.y() + 40));
    EXPECT_EQ(cp->cursor().shape(), Qt::ArrowCursor) << "over the whole graph";
    Release(cp, from + QPoint(40, 28));
    EXPECT_EQ(std::memcmp(&P()->text[0].rect, &before, sizeof before), 0) << "nothing dropped";
    EXPECT_FALSE(doc->IsModified());
  }
}

TEST_F(GraphMouseTest, TheFrameIsSelectedThenResizedAndMovedByItsHandles) {
  const PlotHitRect f = P()->hit_frame;
  // A click in the frame away from the items selects it and shows the handles.
  const QPoint inside(f.left + 8, f.bottom - 8);
  Press(cp, inside);
  Release(cp, inside);
  ASSERT_EQ(cp->state().frame_selected, 1);
  // Handle box 3 is the one whose drag changes only x2. It is used as the right-hand handle.
  const PlotHitRect right = cp->state().handle_boxes[3];
  ASSERT_GT(right.right, right.left);
  const PlotRect before = P()->frame_rect;
  doc->SetModifiedFlag(false);
  Drag(cp, Centre(right), Centre(right) + QPoint(-40, 0));
  // Moving 40 px left pulls x2 back by 40 / WW, with a pixel and a half of tolerance; for example,
  // with WW = 800 that is 0.05 ± 0.001875.
  EXPECT_NEAR(P()->frame_rect.x2, before.x2 - 40 / WW(), 1.5 / WW());
  EXPECT_EQ(P()->frame_rect.x1, before.x1);
  EXPECT_TRUE(doc->IsModified());
  // The centre handle moves the whole frame.
  cp->Repaint();
  const PlotHitRect centre = cp->state().handle_boxes[4];
  const PlotRect mid = P()->frame_rect;
  Drag(cp, Centre(centre), Centre(centre) + QPoint(10, 12));
  EXPECT_NEAR(P()->frame_rect.x1 - mid.x1, 10 / WW(), 1.5 / WW());
  EXPECT_NEAR(P()->frame_rect.y1 - mid.y1, 12 / WH(), 1.5 / WH());
}

TEST_F(GraphMouseTest, CursorFollowsTheFrameHandles) {
  const PlotHitRect f = P()->hit_frame;
  Press(cp, QPoint(f.left + 8, f.bottom - 8));
  Release(cp, QPoint(f.left + 8, f.bottom - 8));
  // Handle 0 shows the vertical resize cursor, handle 1 the horizontal one, and the centre handle
  // 4 the move cursor. Outside the frame the cursor is an arrow.
  Move(cp, Centre(cp->state().handle_boxes[0]));
  EXPECT_EQ(cp->cursor().shape(), Qt::SizeVerCursor);
  Move(cp, Centre(cp->state().handle_boxes[1]));
  EXPECT_EQ(cp->cursor().shape(), Qt::SizeHorCursor);
  Move(cp, Centre(cp->state().handle_boxes[4]));
  EXPECT_EQ(cp->cursor().shape(), Qt::SizeAllCursor);
  Move(cp, QPoint(2, 2));
  EXPECT_EQ(cp->cursor().shape(), Qt::ArrowCursor);
}

// ---- Adding ---------------------------------------------------------------------------------------

TEST_F(GraphMouseTest, AddModesAddOneItemFromTheRubberBand) {
  struct Case {
    int command;
    // A member pointer selects which item count a case checks.
    int32_t PlotRecord::*count;
    QPoint a, b;
    bool added;
  };
  const Case cases[] = {
      {ID_GRAPH_ADD_LINE, &PlotRecord::line_count, {150, 300}, {220, 300}, true},  // a horizontal line
      {ID_GRAPH_ADD_RECTANGLE, &PlotRecord::rect_count, {150, 120}, {230, 190}, true},
      {ID_GRAPH_ADD_RECTANGLE, &PlotRecord::rect_count, {150, 120}, {150, 190}, false},  // no width
      {ID_GRAPH_ADD_ELLIPSE, &PlotRecord::ellipse_count, {260, 300}, {200, 240}, true},
  };
  for (const Case& c : cases) {
    RunOn(cp, c.command);
    // The count before the drag is also the index the new item takes.
    const int before = P()->*c.count;
    doc->SetModifiedFlag(false);
    Drag(cp, c.a, c.b);
    EXPECT_EQ(P()->*c.count, before + (c.added ? 1 : 0)) << c.command;
    // An update result with no check value counts as unchecked.
    EXPECT_FALSE(UpdateOn(cp, c.command).Check().value_or(0)) << "the mode ends after one item";
    if (!c.added) continue;
    EXPECT_TRUE(doc->IsModified());
    // The point with the smaller x comes first, in fractions of the client area.
    const QPoint first = c.a.x() < c.b.x() ? c.a : c.b;
    const PlotRect* pos = c.command == ID_GRAPH_ADD_LINE      ? &P()->line[before].pos
                          : c.command == ID_GRAPH_ADD_ELLIPSE ? &P()->ellipse[before].pos
                                                              : &P()->rect[before].pos;
    EXPECT_DOUBLE_EQ(pos->x1, first.x() / P()->client_width) << c.command;
    EXPECT_DOUBLE_EQ(pos->y1, first.y() / P()->client_height) << c.command;
  }
}

TEST_F(GraphMouseTest, AddTextOpensTheTextDialogAtTheClick) {
  RunOn(cp, ID_GRAPH_ADD_TEXT);
  EXPECT_TRUE(UpdateOn(cp, ID_GRAPH_ADD_TEXT).Check().value_or(0));
  // The item hook plays the dialog: it writes "New" into the next free text slot and raises the
  // count. A new item arrives with index -1.
  apply_items = true;
  on_item = [](PlotEditSite& site, const PlotItemCall& call) {
    PlotRecord* p = site.EditedPlot();
    ml_copy_text(p->text[p->text_count].text, L"New", PL_TEXT_CHARS);
    EXPECT_EQ(call.index, -1);
    ++p->text_count;
  };
  doc->SetModifiedFlag(false);
  const QPoint at(200, 150);
  Press(cp, at);
  Release(cp, at);
  ASSERT_EQ(item_calls.size(), 1u);
  EXPECT_EQ(item_calls[0].kind, PlotItemDialogKind::NewText);
  EXPECT_EQ(item_calls[0].label, L"Text:");
  // The dialog is anchored at the click in screen coordinates, and it receives the view's screen
  // rectangle.
  const QPoint global = cp->mapToGlobal(at);
  EXPECT_EQ(item_calls[0].anchor_x, global.x());
  EXPECT_EQ(item_calls[0].anchor_y, global.y());
  EXPECT_EQ(item_calls[0].view_screen.right - item_calls[0].view_screen.left, cp->width());
  // The graph starts with one text, so the dialog's added item makes two.
  EXPECT_EQ(P()->text_count, 2);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_FALSE(UpdateOn(cp, ID_GRAPH_ADD_TEXT).Check().value_or(0));
}

// ---- Double clicks --------------------------------------------------------------------------------

TEST_F(GraphMouseTest, DoubleClicksOpenTheDialogOfEachItem) {
  struct Case {
    QPoint at;
    PlotItemDialogKind kind;
  };
  // Each double click on an item's centre opens that item's dialog for item 0, editable unless the
  // text has an owner set.
  const PlotHitRect line = P()->hit_line[0];
  const Case cases[] = {
      {Centre(P()->hit_text[0]), PlotItemDialogKind::Text},
      {Centre(line), PlotItemDialogKind::Line},
      {Centre(P()->hit_rect[0]), PlotItemDialogKind::Rectangle},
      {Centre(P()->hit_ellipse[0]), PlotItemDialogKind::Ellipse},
  };
  for (const Case& c : cases) {
    item_calls.clear();
    DoubleClick(cp, c.at);
    ASSERT_EQ(item_calls.size(), 1u) << int(c.kind);
    EXPECT_EQ(item_calls[0].kind, c.kind);
    EXPECT_EQ(item_calls[0].index, 0);
    EXPECT_FALSE(item_calls[0].read_only);
  }
  // A text the fitting session placed is read-only in its dialog.
  P()->text[0].owner = 3;
  item_calls.clear();
  DoubleClick(cp, Centre(P()->hit_text[0]));
  ASSERT_EQ(item_calls.size(), 1u);
  EXPECT_TRUE(item_calls[0].read_only);
}

TEST_F(GraphMouseTest, DoubleClickOnALegendMakesTheMeasuredCurveCurrent) {
  P()->current_curve = 1;
  DoubleClick(cp, Centre(P()->hit_legend[1]));
  // Legend 1 belongs to the fit curve, so double-clicking it leaves the current curve at 1.
  EXPECT_EQ(P()->current_curve, 1) << "the fit curve's legend does nothing";
  DoubleClick(cp, Centre(P()->hit_legend[0]));
  EXPECT_EQ(P()->current_curve, 0);
}

// Two pixels outside the frame's bottom or left edge, on the axis line, opens the axes page. The
// axis labels open the scale page. Each opens for that axis and the current curve.
TEST_F(GraphMouseTest, DoubleClicksOnAnAxisOpenItsPages) {
  const PlotHitRect f = P()->hit_frame;
  struct Case {
    QPoint at;
    int page, axis;
  };
  const Case cases[] = {
      {QPoint((f.left + f.right) / 2 + 7, f.bottom + 2), kOptionsAxes, PL_AXIS_BOTTOM},
      {Centre(P()->hit_axis_labels[PL_AXIS_BOTTOM]), kOptionsScale, PL_AXIS_BOTTOM},
      {QPoint(f.left - 2, (f.top + f.bottom) / 2 + 9), kOptionsAxes, PL_AXIS_LEFT},
      {Centre(P()->hit_axis_labels[PL_AXIS_LEFT]), kOptionsScale, PL_AXIS_LEFT},
  };
  for (const Case& c : cases) {
    options_calls.clear();
    DoubleClick(cp, c.at);
    ASSERT_EQ(options_calls.size(), 1u) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(options_calls[0].page, c.page);
    EXPECT_EQ(options_calls[0].axis, c.axis);
    EXPECT_EQ(options_calls[0].curve, P()->current_curve);
  }
}

}  // namespace
}  // namespace velamor
