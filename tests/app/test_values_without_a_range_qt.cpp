// Measurements whose values leave an axis no range of its own, in the
// running program, offscreen: a frequency repeated within the rounding, and
// G/w below the logarithmic floor with CP all equal. Imported, both graphs
// shown and auto-scaled from the Graph menu, every axis has a range with
// every point inside it, and File > Save As writes the document without a
// word. The graphs go to the test output.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cmath>
#include <string>

#include "datasheet/datasheet_view.h"
#include "graph/graph_view.h"
#include "resources/command_ids.h"
#include "shell/zelta_doc.h"
#include "support/running_app_qt.h"
#include "support/scratch_dir.h"

namespace velamor {
namespace {

class ValuesWithoutARangeTest : public testing::RunningAppTest {
 protected:
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }
  void RegisterMore() override { main_size = QSize(1200, 900); }
  void Activate(QWidget* view) {
    for (QMdiSubWindow* w : Main()->MdiArea()->subWindowList())
      if (w->widget() == view || w->isAncestorOf(view)) Main()->MdiArea()->setActiveSubWindow(w);
    Settle();
  }
  testing::ScratchDir dir{"velamor-no-range"};
};

// Every point of the curve's columns lies within its axes' ranges.
void ExpectPointsInside(const PlotRecord* plot, const DataColumn& x, const DataColumn& y) {
  const PlotAxis& bottom = plot->axis[PL_AXIS_BOTTOM];
  const PlotAxis& left = plot->axis[PL_AXIS_LEFT];
  for (int i = 0; i < y.length; ++i) {
    EXPECT_LE(bottom.minimum, x.values[i]) << "row " << i;
    EXPECT_GE(bottom.maximum, x.values[i]) << "row " << i;
    EXPECT_LE(left.minimum, y.values[i]) << "row " << i;
    EXPECT_GE(left.maximum, y.values[i]) << "row " << i;
  }
}

TEST_F(ValuesWithoutARangeTest, AutoScaleShowsThePointsAndTheDocumentSaves) {
  const struct {
    const char* file;
    const char* picture;
  } cases[] = {
      {"frequencies-within-rounding", "values_without_a_range_frequencies_within_rounding"},
      {"conductance-below-the-log-floor", "values_without_a_range_conductance_below_the_log_floor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Execute(ID_FILE_NEW);
    CZeltaDoc* doc = Active();
    ASSERT_NE(doc, nullptr);
    prompter.ChooseFile(QString(VELAMOR_TEST_DATA "/%1.txt").arg(c.file).toStdWString());
    Execute(ID_DATASHEET_IMPORT_ASCII);
    ASSERT_EQ(doc->Data()->data[DOC_COL_F].length, 4);

    Execute(ID_VIEW_GRAPH_CONDUCTANCE);
    Execute(ID_VIEW_GRAPH_CAPACITANCE);
    for (int kind : {kViewPlotA, kViewPlotB}) {
      auto* view = dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(kind));
      ASSERT_NE(view, nullptr);
      for (QMdiSubWindow* sub : Main()->MdiArea()->subWindowList())
        if (sub->isAncestorOf(view)) sub->resize(560, 420);
      Activate(view);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
      Execute(ID_GRAPH_AUTO_SCALE);
      const int graph = kind == kViewPlotA ? DOC_GRAPH_CAPACITANCE : DOC_GRAPH_CONDUCTANCE;
      const PlotRecord* plot = doc->Plot(graph);
      for (const PlotAxis& a : plot->axis) {
        EXPECT_TRUE(std::isfinite(a.minimum) && std::isfinite(a.maximum) && a.minimum < a.maximum)
            << a.minimum << " .. " << a.maximum;
      }
      ExpectPointsInside(plot, doc->Data()->data[DOC_COL_F], doc->Data()->data[graph == 0 ? DOC_COL_CP : DOC_COL_GW]);
      Settle();
      testing::SaveImage(view->RenderImage(),
                         (std::string(c.picture) + (kind == kViewPlotA ? "_cp" : "_gw")).c_str());
    }

    // Saved without a word: a message box would be a question the
    // prompter was not given.
    const std::wstring path = dir.wpath(std::string(c.file) + ".vlm");
    prompter.ChooseFile(path);
    Execute(ID_FILE_SAVE_AS);
    EXPECT_EQ(doc->OwnPath(), path);
    EXPECT_FALSE(doc->IsModified());
    Execute(ID_FILE_CLOSE);
    EXPECT_TRUE(prompter.Done());
  }
}

}  // namespace
}  // namespace velamor
