// The graph commands in the running application, offscreen: the modes and
// their enabling, the three context menus, removing items (Delete on the
// view only), the graph options on a chosen page, the BMP export read back,
// printing to PDF with the graph fitted into the page, and print preview.
#include "graph_view_fixture_qt.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <iomanip>
#include <limits>
#include <string>

#include "graph/line_page_widget.h"
#include "graph/plot_drawing.h"
#include "graph/plot_options_dlg.h"
#include "keep_picture_qt.h"
#include "platform/dc_qt.h"
#include "shell/edit_real.h"
#include "support/pdf_pages.h"
#include "support/scratch_dir.h"

namespace velamor {
namespace {

using testing::GraphViewTest;
using testing::KeepPdfPictures;
using testing::ScratchDir;

double Down(double v) {
  ml_round_down(&v);
  return v;
}
double Up(double v) {
  ml_round_up(&v);
  return v;
}

class GraphCommandsTest : public GraphViewTest {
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
    saved_runner_ = graph::CZeltaViewPlot::ContextMenuRunner();
    graph::CZeltaViewPlot::ContextMenuRunner() = [this](QMenu* menu, const QPoint&) -> QAction* {
      menus_shown++;
      for (QAction* a : AllActions(menu))
        if (a->text() == choose) return a;
      return nullptr;
    };
  }
  void TearDown() override {
    graph::CZeltaViewPlot::ContextMenuRunner() = saved_runner_;
    GraphViewTest::TearDown();
  }
  static QList<QAction*> AllActions(QMenu* menu) {
    QList<QAction*> all;
    for (QAction* a : menu->actions()) {
      if (a->menu() != nullptr)
        all += AllActions(a->menu());
      else
        all.append(a);
    }
    return all;
  }
  // A right click: the context menu at the point, answered by `choose`.
  void RightClick(QPoint p) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, cp->mapToGlobal(p));
    QApplication::sendEvent(cp, &e);
    Settle();
  }
  PlotRecord* P() { return cp->plot(); }

  CZeltaDoc* doc = nullptr;
  graph::CZeltaViewPlot* cp = nullptr;
  QString choose;
  int menus_shown = 0;

 private:
  graph::CZeltaViewPlot::MenuRunner saved_runner_;
};

// ---- Modes and their enabling ------------------------------------------------------------------

TEST_F(GraphCommandsTest, ZoomInTogglesAndTheAddModesExcludeIt) {
  RunOn(cp, ID_GRAPH_ZOOM_IN);
  EXPECT_EQ(UpdateOn(cp, ID_GRAPH_ZOOM_IN).Check().value_or(0), 1);
  RunOn(cp, ID_GRAPH_ZOOM_IN);
  EXPECT_EQ(UpdateOn(cp, ID_GRAPH_ZOOM_IN).Check().value_or(0), 0);
  RunOn(cp, ID_GRAPH_ZOOM_IN);
  RunOn(cp, ID_GRAPH_ADD_LINE);
  EXPECT_EQ(UpdateOn(cp, ID_GRAPH_ZOOM_IN).Check().value_or(0), 0) << "an add mode ends zoom mode";
  EXPECT_EQ(UpdateOn(cp, ID_GRAPH_ADD_LINE).Check().value_or(0), 1);
  RunOn(cp, ID_GRAPH_ADD_RECTANGLE);
  EXPECT_EQ(UpdateOn(cp, ID_GRAPH_ADD_LINE).Check().value_or(0), 0) << "one add mode at a time";
  RunOn(cp, ID_GRAPH_ZOOM_IN);
  EXPECT_EQ(UpdateOn(cp, ID_GRAPH_ADD_RECTANGLE).Check().value_or(0), 0) << "zoom mode ends the add modes";
}

TEST_F(GraphCommandsTest, AnAddCommandIsDisabledAtSixteenItemsAndItsModeEnds) {
  RunOn(cp, ID_GRAPH_ADD_ELLIPSE);
  ASSERT_EQ(UpdateOn(cp, ID_GRAPH_ADD_ELLIPSE).Check().value_or(0), 1);
  P()->ellipse_count = PL_MAX_ITEMS;
  const CmdUi ui = UpdateOn(cp, ID_GRAPH_ADD_ELLIPSE);
  EXPECT_FALSE(ui.IsEnabled());
  EXPECT_EQ(ui.Check().value_or(0), 0);
  EXPECT_EQ(cp->state().add_mode[kAddEllipse], 0);
  EXPECT_TRUE(UpdateOn(cp, ID_GRAPH_ADD_TEXT).IsEnabled());
}

TEST_F(GraphCommandsTest, GraphCommandsWantCurves) {
  EXPECT_TRUE(UpdateOn(cp, ID_GRAPH_AUTO_SCALE).IsEnabled());
  const int n = P()->curve_count;
  P()->curve_count = 0;
  for (int id : {ID_GRAPH_AUTO_SCALE, ID_GRAPH_ZOOM_IN, ID_GRAPH_ZOOM_OUT, ID_GRAPH_ADD_TEXT})
    EXPECT_FALSE(UpdateOn(cp, id).IsEnabled()) << id;
  for (int id : {ID_GRAPH_OPTIONS, ID_GRAPH_REMOVE_ITEM, ID_EXPORT_GRAPH, ID_FILE_PRINT})
    EXPECT_TRUE(UpdateOn(cp, id).IsEnabled()) << id;
  // Graph Options on a graph without curves opens on the Axes page.
  RunOn(cp, ID_GRAPH_OPTIONS);
  ASSERT_EQ(options_calls.size(), 1u);
  EXPECT_EQ(options_calls[0].page, kOptionsAxes);
  EXPECT_EQ(options_calls[0].axis, PL_AXIS_LEFT);
  P()->curve_count = n;
  RunOn(cp, ID_GRAPH_OPTIONS);
  ASSERT_EQ(options_calls.size(), 2u);
  EXPECT_EQ(options_calls[1].page, kOptionsCurve);
  EXPECT_EQ(options_calls[1].curve, 0);
}

TEST_F(GraphCommandsTest, ASheetThatCannotBeMadeIsReported) {
  options_made = false;
  prompter.Answer(PromptAnswer::Ok);
  RunOn(cp, ID_GRAPH_OPTIONS);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, L"Cannot show the 'Plot Options' dialog: insufficient memory.");
  EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
}

// ---- Zoom --------------------------------------------------------------------------------------

TEST_F(GraphCommandsTest, ZoomOutWidensTheRangesAsATable) {
  struct Case {
    uint8_t log;
    double mn, mx;
    double want_min, want_max;
  };
  const Case cases[] = {
      {0, 0, 1, Down(-0.2), Up(1.2)},
      {1, 1, 1000, Down(std::pow(10.0, -0.6)), Up(std::pow(10.0, 3.6))},
      {0, -4, 6, -Up(8), Up(8)},  // symmetric on the larger side
  };
  for (const Case& c : cases) {
    cp->state().zoom_reference = ZoomReference{};
    PlotAxis& a = P()->axis[PL_AXIS_BOTTOM];
    a.log = c.log;
    a.minimum = c.mn;
    a.maximum = c.mx;
    RunOn(cp, ID_GRAPH_ZOOM_OUT);
    EXPECT_DOUBLE_EQ(a.minimum, c.want_min) << c.mn << ".." << c.mx;
    EXPECT_DOUBLE_EQ(a.maximum, c.want_max) << c.mn << ".." << c.mx;
  }
  // Beyond 10 times the auto-scale span nothing more happens.
  RunOn(cp, ID_GRAPH_AUTO_SCALE);
  const double span = P()->axis[PL_AXIS_LEFT].maximum - P()->axis[PL_AXIS_LEFT].minimum;
  for (int i = 0; i < 12; ++i) RunOn(cp, ID_GRAPH_ZOOM_OUT);
  const double wide = P()->axis[PL_AXIS_LEFT].maximum - P()->axis[PL_AXIS_LEFT].minimum;
  EXPECT_LE(wide, 10 * span * 1.4 * 1.4 + 1e-30);
  RunOn(cp, ID_GRAPH_ZOOM_OUT);
  EXPECT_EQ(P()->axis[PL_AXIS_LEFT].maximum - P()->axis[PL_AXIS_LEFT].minimum, wide);
}

// Zoom Out from an axis to 1e308 stops at the widest finite range; the
// Scale page, opened from the bottom tick labels, shows that range and
// reads it back as it is, and its OK keeps it.
TEST_F(GraphCommandsTest, ZoomOutStopsAtTheWidestFiniteRangeWhichTheScalePageReadsBack) {
  constexpr double kMax = std::numeric_limits<double>::max();
  cp->state().zoom_reference = ZoomReference{};
  PlotAxis& a = P()->axis[PL_AXIS_BOTTOM];
  a.log = 0;
  a.minimum = 0;
  a.maximum = 1e308;
  cp->Repaint();
  for (int i = 0; i < 3; ++i) {
    RunOn(cp, ID_GRAPH_ZOOM_OUT);
    EXPECT_TRUE(std::isfinite(a.minimum) && std::isfinite(a.maximum)) << i << ": " << a.minimum << ".." << a.maximum;
  }
  EXPECT_EQ(a.minimum, -kMax);
  EXPECT_EQ(a.maximum, kMax);
  RunOn(cp, ID_GRAPH_ZOOM_OUT);
  EXPECT_EQ(a.minimum, -kMax) << "Zoom Out stops";
  EXPECT_EQ(a.maximum, kMax);
  cp->Repaint();
  const PlotHitRect labels = P()->hit_axis_labels[PL_AXIS_BOTTOM];
  EXPECT_GT(labels.right, labels.left) << "labelled";
  SavePicture(FrameOf(cp)->grab().toImage(), "graph_zoom_out_widest.png");

  QString shown_from, shown_to;
  int sheets = 0;
  GraphEditorHooks().show_options = [&](PlotEditSite& site, const PlotOptionsCall& call) {
    ++sheets;
    CPlotopt sheet(dynamic_cast<PlotEditTarget*>(&site));
    sheet.Prepare(call.page, call.curve, call.axis);
    sheet.resize(560, 420);
    sheet.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    CPlotoptScale* page = sheet.scale_page;
    EXPECT_TRUE(page->axis_button[PL_AXIS_BOTTOM]->isChecked());
    shown_from = page->from_edit->text();
    shown_to = page->to_edit->text();
    testing::KeepPicture(&sheet, "graph_options_scale_page_widest_range");
    // Typed again as shown, the range is read back and applied.
    testing::Type(page->from_edit, shown_from);
    testing::Type(page->to_edit, shown_to);
    QTest::mouseClick(sheet.ok_button, Qt::LeftButton);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    return true;
  };
  DoubleClick(cp, Centre(P()->hit_axis_labels[PL_AXIS_BOTTOM]));
  ASSERT_EQ(sheets, 1);
  EXPECT_EQ(EditRealValue(shown_from.toStdWString()), -kMax) << shown_from.toStdString();
  EXPECT_EQ(EditRealValue(shown_to.toStdWString()), kMax) << shown_to.toStdString();
  EXPECT_EQ(a.minimum, -kMax);
  EXPECT_EQ(a.maximum, kMax);
}

// A rubber band over the middle half of a narrow range far from 0 leaves a
// range the document's checks accept, inside the band's rounding, and the
// document saves without a word.
TEST_F(GraphCommandsTest, ARubberBandOverTheMiddleHalfOfANarrowRangeLeavesADocumentThatSaves) {
  struct Case {
    double mn, mx;
    const char* picture;
  } const cases[] = {{1e6, 1e6 + 0.1, "graph_zoom_in_1e6"}, {1e8, 1e8 + 0.5, "graph_zoom_in_1e8"}};
  testing::ScratchDir dir{"velamor-zoom-in"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    PlotAxis& x = P()->axis[PL_AXIS_BOTTOM];
    x.log = 0;
    x.minimum = c.mn;
    x.maximum = c.mx;
    cp->Repaint();
    SavePicture(FrameOf(cp)->grab().toImage(), QString(c.picture) + "_before.png");
    const PlotHitRect f = P()->hit_frame;
    const int fw = f.right - f.left, fh = f.bottom - f.top;
    const QPoint a(f.left + fw / 4, f.top + fh / 4), b(f.left + 3 * fw / 4, f.top + 3 * fh / 4);
    if (cp->state().zoom_mode == 0) RunOn(cp, ID_GRAPH_ZOOM_IN);
    ASSERT_EQ(cp->state().zoom_mode, 1);
    Drag(cp, a, b);
    EXPECT_TRUE(AxisRangeAccepted(x.minimum, x.maximum)) << std::setprecision(17) << x.minimum << " .. " << x.maximum;
    EXPECT_GE(x.minimum, c.mn);
    EXPECT_LE(x.maximum, c.mx);
    EXPECT_LT(x.maximum - x.minimum, c.mx - c.mn) << "zoomed in";
    cp->Repaint();
    SavePicture(FrameOf(cp)->grab().toImage(), QString(c.picture) + "_after.png");
    // Saved without a word: a refusal would be a message box the prompter
    // was not given.
    const std::wstring path = dir.wpath(std::string(c.picture) + ".vlm");
    prompter.ChooseFile(path);
    Execute(ID_FILE_SAVE_AS);
    EXPECT_EQ(doc->OwnPath(), path);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(prompter.Done());
    prompter.messages.clear();
  }
}

// A device context that keeps every text drawn through it with its box.
class TextTap : public ImageDc {
 public:
  using ImageDc::ImageDc;
  int32_t draw_text(const wchar_t* text, int32_t count, DcRect* rect, uint32_t flags) override {
    texts.emplace_back(std::wstring(text, static_cast<size_t>(count)), *rect);
    return ImageDc::draw_text(text, count, rect, flags);
  }
  std::vector<std::pair<std::wstring, DcRect>> texts;
};

// The bottom axes that showed no label, one that read alike six times and
// formats that cannot tell their ticks apart, in the view's own fonts at
// two sizes of the view: at least two labels, no two neighbours alike, each
// the value of its tick within a unit of its last digit.
TEST_F(GraphCommandsTest, BottomLabelsInTheViewsFontsTellTheirTicksApart) {
  struct Case {
    double mn, mx;
    const wchar_t* format;
    const char* picture;
  } const cases[] = {
      {-2.05e44, 1.087e155, L"%.0f", "graph_labels_1e155"},
      {100000000, 100000010, L"%.3f", "graph_labels_1e8"},
      {0, 2e-9, L"%.3f", "graph_labels_2e-9"},
      {1e15, 1e15 + 0.2, L"%.10e", "graph_labels_1e15"},
      {100000, 100001, L"%.0f", "graph_labels_1e5"},
      {-6.09e-241, 9.87e-238, L"%+.2e", "graph_labels_end_tick"},
  };
  const QSize frame_extra = FrameOf(cp)->size() - cp->size();
  for (const QSize view : {QSize(812, 612), cp->size()})
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.picture << " in " << view.width());
      FrameOf(cp)->resize(view + frame_extra);
      Settle();
      PlotAxis& x = P()->axis[PL_AXIS_BOTTOM];
      x.log = 0;
      x.minimum = c.mn;
      x.maximum = c.mx;
      x.title_shown = 0;
      ml_copy_text(x.format, c.format, PL_FORMAT_CHARS);
      cp->Repaint();
      TextTap tap(cp->width(), cp->height());
      P()->window = cp;
      P()->dc = &tap;
      DrawPlotPass(P(), &cp->state(), true, [](const wchar_t*) {});
      P()->dc = nullptr;
      P()->window = nullptr;
      SavePicture(tap.finish(), QString("%1_%2.png").arg(c.picture).arg(view.width()));
      const PlotHitRect f = P()->hit_frame;
      const int count = x.major_divisions;
      std::vector<std::pair<std::wstring, int>> labels;  // text and tick
      for (const auto& [text, box] : tap.texts) {
        if (box.top < f.bottom || box.top > f.bottom + 40) continue;
        const double centre = (box.left + box.right) / 2.0;
        labels.emplace_back(text, static_cast<int>(std::lround((centre - f.left) / (f.right - f.left) * count)));
      }
      std::string shown;
      for (const auto& l : labels) shown.append(1, ' ').append(ml_to_utf8(l.first.c_str()));
      SCOPED_TRACE(shown);
      EXPECT_GE(labels.size(), 2u);
      const long double mn = c.mn, mx = c.mx;
      const long double slack = 8 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(mn), std::fabs(mx));
      for (size_t i = 0; i < labels.size(); ++i) {
        if (i > 0 && std::fabs((labels[i].second - labels[i - 1].second) * (mx - mn) / count) > slack) {
          EXPECT_NE(labels[i].first, labels[i - 1].first) << "neighbours read alike";
        }
        int overflow = 0;
        const long double v = ml_strtod(labels[i].first.c_str(), &overflow, nullptr);
        const long double tick = mn + labels[i].second * (mx - mn) / count;
        // A unit of the text's last digit.
        const std::wstring& t = labels[i].first;
        const size_t e = t.find_first_of(L"eE");
        const std::wstring m = t.substr(0, e);
        const size_t point = m.find(L'.');
        const long double decimals = point == std::wstring::npos ? 0 : static_cast<long double>(m.size() - point - 1);
        const long double exponent = e == std::wstring::npos ? 0 : std::stold(t.substr(e + 1));
        EXPECT_LE(std::fabs(v - tick), std::pow(10.0L, exponent - decimals) + slack) << ml_to_utf8(t.c_str());
        EXPECT_EQ(overflow, 0);
      }
    }
}

TEST_F(GraphCommandsTest, ZoomInDragsARectangleOfTheFrame) {
  RunOn(cp, ID_GRAPH_AUTO_SCALE);
  P()->axis[PL_AXIS_BOTTOM].log = 0;
  P()->axis[PL_AXIS_BOTTOM].minimum = 0;
  P()->axis[PL_AXIS_BOTTOM].maximum = 100;
  P()->axis[PL_AXIS_LEFT].log = 0;
  P()->axis[PL_AXIS_LEFT].minimum = 0;
  P()->axis[PL_AXIS_LEFT].maximum = 100;
  cp->Repaint();
  const PlotHitRect f = P()->hit_frame;
  const int fw = f.right - f.left, fh = f.bottom - f.top;
  const QPoint a(f.left + fw / 4, f.top + fh / 4), b(f.left + 3 * fw / 4, f.top + 3 * fh / 4);
  RunOn(cp, ID_GRAPH_ZOOM_IN);
  doc->SetModifiedFlag(false);
  Drag(cp, b, a);
  const PlotAxis& x = P()->axis[PL_AXIS_BOTTOM];
  const PlotAxis& y = P()->axis[PL_AXIS_LEFT];
  EXPECT_DOUBLE_EQ(x.minimum, Down(100.0 * (fw / 4) / fw));
  EXPECT_DOUBLE_EQ(x.maximum, Up(100.0 - 100.0 * (fw - 3 * fw / 4) / fw));
  EXPECT_DOUBLE_EQ(y.minimum, Down(100.0 * (fh - 3 * fh / 4) / fh));
  EXPECT_DOUBLE_EQ(y.maximum, Up(100.0 - 100.0 * (fh / 4) / fh));
  EXPECT_FALSE(doc->IsModified()) << "zooming does not modify the document";
  // A rectangle of 10 pixels or less changes nothing.
  const double before = x.minimum;
  Drag(cp, a, a + QPoint(8, 40));
  EXPECT_EQ(x.minimum, before);
}

TEST_F(GraphCommandsTest, PixelToDataOnLinearAndLogarithmicAxes) {
  PlotAxis& x = P()->axis[PL_AXIS_BOTTOM];
  PlotAxis& y = P()->axis[PL_AXIS_LEFT];
  x.log = 0;
  x.minimum = 2;
  x.maximum = 10;
  y.log = 0;
  y.minimum = -1;
  y.maximum = 1;
  cp->Repaint();
  const PlotHitRect f = P()->hit_frame;
  double dx = 0, dy = 0;
  EXPECT_FALSE(cp->PixelToData(f.left, f.top + 5, &dx, &dy)) << "the left edge";
  EXPECT_FALSE(cp->PixelToData(f.right + 1, f.top + 5, &dx, &dy)) << "outside";
  ASSERT_TRUE(cp->PixelToData(f.right, f.bottom, &dx, &dy));
  EXPECT_DOUBLE_EQ(dx, 10);
  EXPECT_DOUBLE_EQ(dy, -1);
  ASSERT_TRUE(cp->PixelToData((f.left + f.right) / 2, f.top, &dx, &dy));
  EXPECT_DOUBLE_EQ(dy, 1);
  // A logarithmic axis is read over its whole decades.
  x.log = 1;
  x.minimum = 0.5;
  x.maximum = 200;
  cp->Repaint();
  ASSERT_TRUE(cp->PixelToData(P()->hit_frame.right, P()->hit_frame.bottom, &dx, &dy));
  EXPECT_DOUBLE_EQ(dx, 1000);
  // A logarithmic axis whose minimum is not above 0 has no decades.
  x.minimum = 0;
  EXPECT_FALSE(cp->PixelToData(P()->hit_frame.right, P()->hit_frame.bottom, &dx, &dy));
  x.minimum = -5;
  EXPECT_FALSE(cp->PixelToData(P()->hit_frame.right, P()->hit_frame.bottom, &dx, &dy));
}

// ---- Context menus -----------------------------------------------------------------------------

TEST_F(GraphCommandsTest, RightClicksShowTheItemCurveOrGraphMenu) {
  const PlotHitRect line = P()->hit_line[0];
  RightClick(Centre(line));
  EXPECT_EQ(cp->LastMenuResource(), graph::kMenuItem);
  EXPECT_EQ(cp->LastMenuTexts(), QStringList{"&Remove line"});
  RightClick(Centre(P()->hit_text[0]));
  EXPECT_EQ(cp->LastMenuTexts(), QStringList{"&Remove text"});
  RightClick(Centre(P()->hit_legend[0]));
  EXPECT_EQ(cp->LastMenuResource(), graph::kMenuCurve);
  EXPECT_EQ(cp->LastMenuTexts(), QStringList{"&Properties"});
  const QPoint empty(P()->hit_frame.left + 6, P()->hit_frame.bottom - 6);
  RightClick(empty);
  EXPECT_EQ(cp->LastMenuResource(), graph::kMenuGraph);
  EXPECT_TRUE(cp->LastMenuTexts().contains(">> Tau1"));
  EXPECT_TRUE(cp->LastMenuTexts().contains("View &Data"));
  EXPECT_EQ(cp->RightClickPoint().x, empty.x()) << "the guess commands read the click's point";
  EXPECT_EQ(menus_shown, 4);
}

TEST_F(GraphCommandsTest, PropertiesOnTheSecondLegendOpenTheCurvePageOnCurveOne) {
  choose = "&Properties";
  RightClick(Centre(P()->hit_legend[1]));
  ASSERT_EQ(options_calls.size(), 1u);
  EXPECT_EQ(options_calls[0].page, kOptionsCurve);
  EXPECT_EQ(options_calls[0].curve, 1);
}

TEST_F(GraphCommandsTest, TheGraphMenuRunsItsCommandsOnThisView) {
  choose = "&Zoom In";
  RightClick(QPoint(P()->hit_frame.left + 6, P()->hit_frame.bottom - 6));
  EXPECT_EQ(cp->state().zoom_mode, 1);
}

// ---- Removing ----------------------------------------------------------------------------------

TEST_F(GraphCommandsTest, RemovingTheFirstOfThreeTextsMovesTheOthersDown) {
  PlotRecord* p = P();
  p->text_count = 3;
  const wchar_t* names[] = {L"first", L"second", L"third"};
  for (int i = 0; i < 3; ++i) {
    ml_copy_text(p->text[i].text, names[i], PL_TEXT_CHARS);
    p->text[i].style = 0;
    p->text[i].rect = PlotRect{0.2 + 0.15 * i, 0.15, 0.3 + 0.15 * i, 0.2};
  }
  cp->CreatePlotFonts();
  cp->Repaint();
  DcFont* removed_font = p->text[0].font.handle;
  ASSERT_NE(removed_font, nullptr);
  removed_font->add_ref();
  const int refs = removed_font->refs();
  choose = "&Remove text";
  doc->SetModifiedFlag(false);
  RightClick(Centre(p->hit_text[0]));
  EXPECT_EQ(p->text_count, 2);
  EXPECT_EQ(std::wstring(p->text[0].text), L"second");
  EXPECT_EQ(std::wstring(p->text[1].text), L"third");
  EXPECT_EQ(std::wstring(p->text[2].text), std::wstring(app->DefaultGraph()->text[0].text));
  EXPECT_EQ(removed_font->refs(), refs - 1) << "the removed text's font is released";
  EXPECT_NE(p->text[0].font.handle, removed_font);
  EXPECT_TRUE(doc->IsModified());
  removed_font->release();
}

TEST_F(GraphCommandsTest, DeleteRemovesOnTheViewOnlyAndNothingSelectedModifiesNothing) {
  doc->SetModifiedFlag(false);
  cp->setFocus();
  Settle();
  QTest::keyClick(cp, Qt::Key_Delete);
  EXPECT_EQ(P()->rect_count, 1);
  EXPECT_FALSE(doc->IsModified()) << "nothing was selected";
  // A press on the rectangle selects it; Delete removes it.
  Press(cp, Centre(P()->hit_rect[0]));
  Release(cp, Centre(P()->hit_rect[0]));
  ASSERT_EQ(cp->state().index[kSelectedRect], 0);
  cp->setFocus();
  QTest::keyClick(cp, Qt::Key_Delete);
  EXPECT_EQ(P()->rect_count, 0);
  // Delete in an edit elsewhere stays the edit's.
  Press(cp, Centre(P()->hit_ellipse[0]));
  Release(cp, Centre(P()->hit_ellipse[0]));
  QLineEdit edit;
  edit.setText("abc");
  edit.show();
  edit.activateWindow();
  edit.setFocus();
  edit.setCursorPosition(0);
  QTest::keyClick(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text(), "bc");
  EXPECT_EQ(P()->ellipse_count, 1);
}

// ---- BMP export -----------------------------------------------------------------------------------

TEST_F(GraphCommandsTest, ExportWritesTheGraphAsABmpFile) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/graph.bmp";
  prompter.ChooseFile(path.toStdWString());
  RunOn(cp, ID_EXPORT_GRAPH);
  ASSERT_EQ(prompter.files.size(), 1u);
  EXPECT_FALSE(prompter.files[0].open);
  EXPECT_EQ(prompter.files[0].filter, L"Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||");
  EXPECT_EQ(prompter.files[0].default_ext, L"bmp");
  EXPECT_EQ(prompter.files[0].initial_name, L"*.bmp");
  QImage read(path, "BMP");
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.size(), cp->size());
  const QImage shown = cp->RenderImage().convertToFormat(QImage::Format_RGB32);
  int differ = 0;
  for (int y = 0; y < read.height(); ++y)
    for (int x = 0; x < read.width(); ++x)
      if (read.pixel(x, y) != shown.pixel(x, y)) ++differ;
  EXPECT_EQ(differ, 0);
  EXPECT_NE(app->Log()->Log().find(L"Graph exported."), std::wstring::npos);
  SavePicture(read, "graph_export_read_back.png");
  // The next export starts in the folder of this one.
  prompter.CancelFile();
  RunOn(cp, ID_EXPORT_GRAPH);
  ASSERT_EQ(prompter.files.size(), 2u);
  EXPECT_EQ(prompter.files[1].initial_folder, dir.path().toStdWString());
}

// A path of any length is written whole: the file that its first 249 or
// 255 characters name keeps its bytes. A name the system cannot take is
// refused with a box that names it.
TEST_F(GraphCommandsTest, ExportWritesTheFileOfTheWholePath) {
  velamor::testing::ScratchDir dir("velamor-graph");
  const std::wstring path = dir.write_long(".bmp", "", "trap", {249, 255});
  const std::string narrow(path.begin(), path.end());
  QFile::remove(QString::fromStdWString(path));
  prompter.ChooseFile(path);
  RunOn(cp, ID_EXPORT_GRAPH);
  EXPECT_TRUE(prompter.messages.empty());
  QImage read(QString::fromStdWString(path), "BMP");
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.size(), cp->size());
  for (size_t cut : {249u, 255u}) {
    QFile trap(QString::fromStdString(narrow.substr(0, cut)));
    ASSERT_TRUE(trap.open(QIODevice::ReadOnly)) << cut;
    EXPECT_EQ(trap.readAll(), QByteArray("trap")) << cut;
  }

  const std::wstring unnamable = dir.wpath(std::string(300, 'n') + ".bmp");
  prompter.ChooseFile(unnamable).Answer(PromptAnswer::Ok);
  RunOn(cp, ID_EXPORT_GRAPH);
  ASSERT_EQ(prompter.messages.size(), 1u);
  const std::wstring& text = prompter.messages[0].text;
  const char* reason = std::strerror(ENAMETOOLONG);
  EXPECT_EQ(text, L"Cannot export graph: " + std::wstring(reason, reason + std::strlen(reason)) + L": " + unnamable)
      << "the box names the whole path";
}

TEST_F(GraphCommandsTest, AFailedExportShowsItsOwnReason) {
  prompter.ChooseFile(L"/nonexistent-folder/graph.bmp").Answer(PromptAnswer::Ok);
  RunOn(cp, ID_EXPORT_GRAPH);
  ASSERT_EQ(prompter.messages.size(), 1u);
  const std::wstring& text = prompter.messages[0].text;
  // The library's text, then the system's reason and the file.
  const char* reason = std::strerror(ENOENT);
  EXPECT_EQ(text, L"Cannot export graph: Cannot open file.\r\n" + std::wstring(reason, reason + std::strlen(reason)) +
                      L": /nonexistent-folder/graph.bmp")
      << std::string(text.begin(), text.end());
  EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
  // Cancelling the file dialog exports nothing and asks nothing more.
  prompter.CancelFile();
  RunOn(cp, ID_EXPORT_GRAPH);
  EXPECT_EQ(prompter.messages.size(), 1u);
}

// ---- Printing ------------------------------------------------------------------------------------------

using velamor::testing::kPapers;
using velamor::testing::Paper;
using velamor::testing::UsePaper;

// The record as Save stores it.
std::vector<uint8_t> StoredImage(const PlotRecord* p) {
  std::vector<uint8_t> image(PL_RECORD_IMAGE_SIZE);
  pl_record_encode(p, image.data());
  return image;
}

// The first byte where two stored images differ, or -1.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// A print and a preview draw the page from the graph as the window has
// it and leave it so: the record (its item rectangles, client size and hit
// boxes, all that Save writes) is the same byte for byte right after the
// job and after the next paint, on every paper, and the document's file
// is the same as before.
TEST_F(GraphCommandsTest, PrintingAndPreviewLeaveTheGraphAsTheWindowHasIt) {
  // A second text, longer, in the window's middle; one text selected, as
  // its mark is printed too.
  PlotRecord* p = P();
  p->text_count = 2;
  p->text[1] = p->text[0];
  p->text[1].font.handle = nullptr;
  ml_copy_text(p->text[1].text, L"Sample 7, 300 K, 0.5 V bias", PL_TEXT_CHARS);
  p->text[1].rect = PlotRect{0.20, 0.70, 0.50, 0.75};
  cp->CreatePlotFonts();
  cp->state().index[kSelectedText] = 1;
  cp->Repaint();
  cp->Repaint();  // the texts' rectangles as the window measures them
  ScratchDir scratch;
  prompter.ChooseFile(scratch.wpath("before.vlm"));
  RunOn(cp, ID_FILE_SAVE_AS);
  QPrinter* printer = graph::GraphPrinter(app.get());
  auto saved_runner = graph::CZeltaViewPlot::PrintPreviewRunner();
  const char* jobs[] = {"print", "preview"};
  for (const Paper& paper : kPapers) {
    for (const char* job : jobs) {
      const std::string where = std::string(paper.name) + " " + job;
      const std::vector<uint8_t> before = StoredImage(P());
      const double width = P()->client_width, height = P()->client_height;
      const PlotHitRect text_box = cp->state().text_box[1];
      const QString pdf = testing::OutputFile(QString("graph_unchanged_%1_%2").arg(paper.name, job), ".pdf");
      UsePaper(printer, paper, pdf);
      if (std::string(job) == "print") {
        prompter.ChoosePrint();
        RunOn(cp, ID_FILE_PRINT);
      } else {
        // Each refresh of the preview runs the whole job again.
        graph::CZeltaViewPlot::PrintPreviewRunner() = [](QWidget*, QPrinter* pr,
                                                          const std::function<void(QPrinter*)>& run) {
          run(pr);
          run(pr);
        };
        RunOn(cp, ID_FILE_PRINT_PREVIEW);
        graph::CZeltaViewPlot::PrintPreviewRunner() = saved_runner;
      }
      ASSERT_GT(QFile(pdf).size(), 1000) << where;
      EXPECT_EQ(FirstDifference(StoredImage(P()), before), -1) << where << ": right after the job";
      EXPECT_EQ(P()->client_width, width) << where;
      EXPECT_EQ(P()->client_height, height) << where;
      EXPECT_EQ(cp->state().text_box[1].left, text_box.left) << where << ": the box the mouse finds the text in";
      EXPECT_EQ(cp->state().text_box[1].right, text_box.right) << where;
      cp->Repaint();
      EXPECT_EQ(FirstDifference(StoredImage(P()), before), -1) << where << ": after the next paint";
      EXPECT_EQ(P()->hit_text[1].left, text_box.left) << where << ": the text stays where it was";
      EXPECT_EQ(P()->hit_text[1].top, text_box.top) << where;
      EXPECT_EQ(P()->hit_text[0].left, cp->state().text_box[0].left) << where;
      if (std::string(job) == "print") KeepPdfPictures(pdf, QString("graph_unchanged_%1").arg(paper.name));
    }
  }
  prompter.ChooseFile(scratch.wpath("after.vlm"));
  RunOn(cp, ID_FILE_SAVE_AS);
  QFile a(QString::fromStdString(scratch.path("before.vlm"))), b(QString::fromStdString(scratch.path("after.vlm")));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  const QByteArray before_bytes = a.readAll(), after_bytes = b.readAll();
  EXPECT_GT(before_bytes.size(), 1000);
  EXPECT_TRUE(before_bytes == after_bytes) << "the document's file is the same after eight jobs";
}

TEST_F(GraphCommandsTest, PrintFitsTheWholeGraphIntoThePageBox) {
  struct Case {
    int w, h;  // the view's client size
  };
  const Case cases[] = {{600, 300}, {300, 600}, {500, 500}};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    FrameOf(cp)->resize(c.w + 40, c.h + 60);
    Settle();
    cp->resize(c.w, c.h);
    cp->Repaint();
    const double held_w = P()->client_width, held_h = P()->client_height;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    const QString pdf = dir.path() + QString("/graph_%1x%2.pdf").arg(c.w).arg(c.h);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(cp->PrintJob(&printer));
    const PrintMetrics& m = cp->print_metrics();
    ASSERT_GT(m.printable_width, 0);
    // One scale, the smaller one: the graph lies inside the box and fills
    // it one way (the page's copy of the record; the window keeps its own).
    const PlotRecord* page = cp->PrintedPage();
    ASSERT_NE(page, nullptr);
    const double scale = std::min(m.printable_width / held_w, m.printable_height / held_h);
    EXPECT_NEAR(page->client_width, held_w * scale, 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(page->client_height, held_h * scale, 1e-9) << c.w << "x" << c.h;
    EXPECT_LE(page->client_width, m.printable_width + 1e-9);
    EXPECT_LE(page->client_height, m.printable_height + 1e-9);
    EXPECT_EQ(P()->client_width, held_w) << "the window's record keeps its size";
    EXPECT_GT(QFile(pdf).size(), 1000);
  }
}

// The left axis title keeps clear of the widest tick label in small and
// large windows and on the printed page.
TEST_F(GraphCommandsTest, TheLeftAxisTitleKeepsClearOfTheLabelsAtEverySize) {
  auto clear = [this](const char* where, const PlotRecord* drawn = nullptr) {
    if (drawn == nullptr) drawn = P();
    const PlotHitRect title = drawn->hit_axis_title[PL_AXIS_LEFT];
    const PlotHitRect labels = drawn->hit_axis_labels[PL_AXIS_LEFT];
    ASSERT_GT(title.right, title.left) << where;
    ASSERT_GT(labels.right, labels.left) << where;
    EXPECT_LT(title.right, labels.left) << where << ": the title lies left of the widest label";
  };
  struct Size {
    int w, h;
  } sizes[] = {{300, 220}, {380, 280}, {480, 340}, {700, 520}, {1000, 720}};
  for (const Size& z : sizes) {
    FrameOf(cp)->resize(z.w, z.h);
    Settle();
    cp->Repaint();
    const std::string where = std::to_string(z.w) + " x " + std::to_string(z.h);
    clear(where.c_str());
    SavePicture(FrameOf(cp)->grab().toImage(), QString("graph_left_title_%1x%2.png").arg(z.w).arg(z.h));
  }
  // The printed page: the graph of a tall window drawn into the page's box
  // in page units, narrower than the page.
  FrameOf(cp)->resize(300, 600);
  Settle();
  cp->Repaint();
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(300);
  printer.setOutputFileName(dir.path() + "/graph.pdf");
  ASSERT_TRUE(cp->PrintJob(&printer));
  ASSERT_NE(cp->PrintedPage(), nullptr);
  clear("printed page", cp->PrintedPage());
  const PrintMetrics& m = cp->print_metrics();
  ImageDc page(m.printable_width, m.printable_height);
  cp->DrawPlot(&page, m.printable_width, m.printable_height);
  clear("page picture", cp->PrintedPage());
  SavePicture(page.finish(), "graph_left_title_printed.png");
  cp->Repaint();
}

// Sorts a printed line's words from left to right.
std::vector<testing::PdfWord> LeftToRight(std::vector<testing::PdfWord> words) {
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
  return words;
}

// The printed header and footer stay on the paper and clear of each other
// on every paper: the date whole at the right, the title left of it and
// shortened with "..." where the line has no room for it, the credit line
// whole or shortened inside the page.
TEST_F(GraphCommandsTest, PrintedHeaderAndFooterStayOnThePaperAndApart) {
  const QString credit = QString::fromWCharArray(velamor::kGraphPrintCredit);
  const QString titles[] = {"Run 7 : CP",
                            "Sample B7 annealed at 300 K, forward bias 0.5 V, guard ring on, second cool-down after the "
                            "long relaxation, repeated : CP"};
  static const QRegularExpression date_re(R"(^\d\d/\d\d/\d\d - \d\d:\d\d:\d\d$)");
  QPrinter* printer = graph::GraphPrinter(app.get());
  for (const Paper& paper : kPapers) {
    for (int t = 0; t < 2; ++t) {
      const std::string where = std::string(paper.name) + (t == 0 ? " short title" : " long title");
      FrameOf(cp)->setWindowTitle(titles[t]);
      const QString name = QString("graph_bands_%1_%2").arg(paper.name).arg(t == 0 ? "short" : "long");
      const QString pdf = testing::OutputFile(name, ".pdf");
      UsePaper(printer, paper, pdf);
      ASSERT_TRUE(cp->PrintJob(printer)) << where;
      KeepPdfPictures(pdf, name);
      const std::vector<testing::PdfPage> pages = testing::PdfPageWords(pdf);
      ASSERT_EQ(pages.size(), 1u) << where << ": pdftotext (poppler-utils) reads the page";
      const testing::PdfPage& page = pages[0];
      const auto header = LeftToRight(testing::FirstLine(page));
      const auto footer = LeftToRight(testing::LastLine(page));
      ASSERT_GE(header.size(), 4u) << where;
      const size_t n = header.size();
      EXPECT_TRUE(date_re.match(testing::Joined(header, n - 3)).hasMatch())
          << where << ": the date whole: " << testing::Joined(header, n - 3).toStdString();
      const QString title = testing::Joined(header, 0, n - 3);
      EXPECT_TRUE(testing::WholeOrShortened(title, titles[t])) << where << ": " << title.toStdString();
      if (t == 0) {
        EXPECT_EQ(title, titles[t]) << where << ": a short title is never shortened";
      }
      EXPECT_LT(header[n - 4].right, header[n - 3].left) << where << ": the title ends before the date";
      const QString shown_credit = testing::Joined(footer);
      EXPECT_TRUE(testing::WholeOrShortened(shown_credit, credit)) << where << ": " << shown_credit.toStdString();
      for (const auto* line : {&header, &footer})
        for (const testing::PdfWord& w : *line) {
          EXPECT_GE(w.left, 0.0) << where << ": " << w.text.toStdString();
          EXPECT_LE(w.right, page.width) << where << ": " << w.text.toStdString();
        }
    }
  }
}

// A print that cannot be made says so in a box and in the log, with the
// system's reason and the whole path of the file; without a file to print
// to and no printer, that there is no print system.
TEST_F(GraphCommandsTest, APrintThatCannotBeMadeSaysWhy) {
  ScratchDir scratch;
  auto reason = [](int error) {
    const char* r = std::strerror(error);
    return std::wstring(r, r + std::strlen(r));
  };
  const std::wstring too_long = scratch.wpath(std::string(300, 'g') + ".pdf");
  const std::wstring folder = QString::fromStdString(scratch.dir()).toStdWString();
  struct Case {
    std::wstring file;
    std::wstring says;
  };
  const Case cases[] = {
      {L"/nonexistent-folder/graph.pdf", reason(ENOENT) + L": /nonexistent-folder/graph.pdf"},
      {folder, reason(EISDIR) + L": " + folder},  // a folder, not a file
      {too_long, reason(ENAMETOOLONG) + L": " + too_long},
      {L"", L"No print system is available."},
  };
  QPrinter* printer = graph::GraphPrinter(app.get());
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(300);
  for (const Case& c : cases) {
    const std::string where(c.file.begin(), c.file.end());
    printer->setOutputFileName(QString::fromStdWString(c.file));
    const size_t asked = prompter.messages.size();
    prompter.ChoosePrint().Answer(PromptAnswer::Ok);
    RunOn(cp, ID_FILE_PRINT);
    ASSERT_EQ(prompter.messages.size(), asked + 1) << where << ": one box";
    EXPECT_EQ(prompter.messages.back().text, L"Cannot print graph: " + c.says) << where;
    EXPECT_EQ(prompter.messages.back().icon, PromptIcon::Error) << where;
    // The log keeps the beginning and the end of a long line.
    const std::wstring logged = (L"Cannot print graph: " + c.says).substr(0, 100);
    EXPECT_NE(app->Log()->Log().find(logged), std::wstring::npos) << where;
  }
  // A print that is made says nothing.
  printer->setOutputFileName(QString::fromStdWString(scratch.wpath("made.pdf")));
  const size_t asked = prompter.messages.size();
  prompter.ChoosePrint();
  RunOn(cp, ID_FILE_PRINT);
  EXPECT_EQ(prompter.messages.size(), asked);
  EXPECT_GT(QFile(QString::fromStdWString(scratch.wpath("made.pdf"))).size(), 1000);
}

TEST_F(GraphCommandsTest, PrintAsksThePrintQuestionAndPreviewRerunsTheJob) {
  QTemporaryDir dir;
  QPrinter* printer = graph::GraphPrinter(app.get());
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(300);
  printer->setOutputFileName(dir.path() + "/print.pdf");
  prompter.ChoosePrint();
  RunOn(cp, ID_FILE_PRINT);
  ASSERT_EQ(prompter.prints.size(), 1u);
  EXPECT_EQ(prompter.prints[0].min_page, 1);
  EXPECT_EQ(prompter.prints[0].max_page, 1);
  EXPECT_GT(QFile(dir.path() + "/print.pdf").size(), 1000);
  // A cancelled print dialog prints nothing.
  printer->setOutputFileName(dir.path() + "/cancelled.pdf");
  prompter.ChoosePrint(0, 0, false);
  RunOn(cp, ID_FILE_PRINT);
  EXPECT_FALSE(QFile::exists(dir.path() + "/cancelled.pdf"));
  // The preview reruns the whole job at each refresh.
  auto saved = graph::CZeltaViewPlot::PrintPreviewRunner();
  int runs = 0;
  graph::CZeltaViewPlot::PrintPreviewRunner() = [&](QWidget*, QPrinter*, const std::function<void(QPrinter*)>& job) {
    for (int i = 0; i < 2; ++i) {
      QPrinter p(QPrinter::HighResolution);
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setResolution(150);
      p.setOutputFileName(dir.path() + QString("/preview%1.pdf").arg(i));
      job(&p);
      ++runs;
    }
  };
  RunOn(cp, ID_FILE_PRINT_PREVIEW);
  graph::CZeltaViewPlot::PrintPreviewRunner() = saved;
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(QFile(dir.path() + "/preview0.pdf").size() > 1000, true);
  EXPECT_EQ(QFile(dir.path() + "/preview1.pdf").size() > 1000, true);
}

}  // namespace
}  // namespace velamor
