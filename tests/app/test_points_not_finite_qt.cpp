// A document whose measured data hold a value that is not finite (a file may
// hold one, and the reader takes it): in the running program, offscreen,
// opened from its file with both graphs shown, Auto Scale on each graph
// leaves that point out, the document is saved without a word, and it opens
// again with the same values. The capacitance graph after the auto scale
// goes to the test output.
#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "graph/graph_view.h"
#include "graph/keep_picture_qt.h"
#include "datasheet/datasheet_view.h"
#include "resources/command_ids.h"
#include "shell/zelta_doc.h"
#include "support/running_app_qt.h"

namespace velamor {
namespace {

constexpr int kRows = 100;

class PointsNotFiniteTest : public testing::RunningAppTest {
 protected:
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }
  void SetUp() override {
    RunningAppTest::SetUp();
    if (HasFatalFailure()) return;
    Main()->resize(1200, 900);
  }
  std::wstring Path(const std::string& name) { return (QDir::homePath() + "/" + name.c_str()).toStdWString(); }
  void Activate(QWidget* view) {
    for (QMdiSubWindow* w : Main()->MdiArea()->subWindowList())
      if (w->widget() == view || w->isAncestorOf(view)) Main()->MdiArea()->setActiveSubWindow(w);
    Settle();
  }
  // A new document holding a measured spectrum, every point valid, with
  // `bad` at one point, saved under `path` and closed.
  void WriteDocument(const std::wstring& path, int column, int row, double bad) {
    Execute(ID_FILE_NEW);
    CZeltaDoc* doc = Active();
    ASSERT_NE(doc, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const double f = doc->GetValue(DOC_SET_DATA, 0, i);
      doc->SetValue(DOC_SET_DATA, 1, i, 1e-9 + 4e-9 / (1 + f / 1e4));
      doc->SetValue(DOC_SET_DATA, 2, i, 1e-10 + 2e-12 * std::sqrt(f));
      for (int c = 0; c < 3; ++c) doc->SetMask(DOC_SET_DATA, c, i, ML_POINT_VALID);
    }
    doc->SetValue(DOC_SET_DATA, column, row, bad);
    prompter.ChooseFile(path);
    Execute(ID_FILE_SAVE_AS);
    ASSERT_EQ(doc->OwnPath(), path);
    Execute(ID_FILE_CLOSE);
  }
  CZeltaDoc* Open(const std::wstring& path) {
    prompter.ChooseFile(path);
    Execute(ID_FILE_OPEN);
    CZeltaDoc* doc = Active();
    return doc != nullptr && doc->OwnPath() == path ? doc : nullptr;
  }
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(PointsNotFiniteTest, AutoScaleLeavesThemOutAndTheDocumentSavesAndOpensAgain) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    int column, row;
    double bad;
    const char* picture;  // of the capacitance graph; null: none
  } cases[] = {
      {"CP +Inf", 1, 40, inf, "points_not_finite_cp_plus_inf"},
      {"CP -Inf", 1, 0, -inf, nullptr},
      {"CP NaN", 1, 99, nan, nullptr},
      {"G/w +Inf", 2, 10, inf, nullptr},
      {"F +Inf", 0, 50, inf, "points_not_finite_f_plus_inf"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring first = Path("spectrum" + std::to_string(n) + ".vlm");
    const std::wstring second = Path("saved" + std::to_string(n++) + ".vlm");
    ASSERT_NO_FATAL_FAILURE(WriteDocument(first, c.column, c.row, c.bad));
    CZeltaDoc* doc = Open(first);
    ASSERT_NE(doc, nullptr);
    std::vector<double> values;
    for (int col = 0; col < 3; ++col)
      for (int i = 0; i < kRows; ++i) values.push_back(doc->GetValue(DOC_SET_DATA, col, i));

    Execute(ID_VIEW_GRAPH_CONDUCTANCE);
    Execute(ID_VIEW_GRAPH_CAPACITANCE);
    for (int kind : {kViewPlotB, kViewPlotA}) {
      auto* view = dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(kind));
      ASSERT_NE(view, nullptr);
      for (QMdiSubWindow* sub : Main()->MdiArea()->subWindowList())
        if (sub->isAncestorOf(view)) sub->resize(560, 420);
      Activate(view);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
      Execute(ID_GRAPH_AUTO_SCALE);
      const PlotRecord* plot = doc->Plot(kind == kViewPlotA ? DOC_GRAPH_CAPACITANCE : DOC_GRAPH_CONDUCTANCE);
      for (const PlotAxis& a : plot->axis) {
        EXPECT_TRUE(std::isfinite(a.minimum) && std::isfinite(a.maximum) && a.minimum < a.maximum)
            << a.minimum << " .. " << a.maximum;
      }
      if (kind == kViewPlotA && c.picture != nullptr) testing::KeepPicture(view, c.picture);
    }

    // Saved under another name, without a word; closed and opened again,
    // the same values.
    prompter.ChooseFile(second);
    Execute(ID_FILE_SAVE_AS);
    EXPECT_EQ(doc->OwnPath(), second);
    EXPECT_FALSE(doc->IsModified());
    Execute(ID_FILE_CLOSE);
    CZeltaDoc* again = Open(second);
    ASSERT_NE(again, nullptr);
    size_t k = 0;
    for (int col = 0; col < 3; ++col)
      for (int i = 0; i < kRows; ++i, ++k)
        EXPECT_TRUE(SameBits(again->GetValue(DOC_SET_DATA, col, i), values[k])) << "column " << col << " row " << i;
    EXPECT_EQ(again->CapacitancePlot()->curve_count, 2);
    Execute(ID_FILE_CLOSE);
    EXPECT_TRUE(prompter.Done());
  }
}

}  // namespace
}  // namespace velamor
