// Graph frames in the running program at its first start, offscreen: the
// size a new graph frame opens with in the 800 x 600 main window (and in a
// smaller one), and the axes of the graphs after File > Open of a text
// file and after Window > Duplicate, which rescale to the measured data as
// after Datasheet > Import ASCII.
#include <gtest/gtest.h>

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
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

// An ice-like spectrum: a relaxation near 3 kHz over a small leakage,
// 60 points from 20 Hz to 200 kHz.
const double kIce[8] = {0.0, 0.0, 2e-10, 3e-11, 8e-10, 5e-5, 1e-12, 1e-7};

class GraphFramesTest : public testing::RunningAppTest {
 protected:
  void RegisterViews() override {
    datasheet::RegisterDataViews(app.get());
    graph::RegisterGraphViews(app.get());
  }

  std::wstring WriteSpectrum(const char* name) {
    QString text = "F (Hz)\tCP (F)\tG (S)\n";
    const int n = 60;
    for (int i = 0; i < n; ++i) {
      const double f = 20.0 * std::pow(1e4, double(i) / (n - 1));
      text += QString::number(f, 'e', 9) + "\t" + QString::number(ml_admittance_cp(kIce, f), 'e', 9) + "\t" +
              QString::number(ml_admittance_gw(kIce, f) * 6.283185307179586 * f, 'e', 9) + "\n";
    }
    const std::wstring path = dir.wpath(name);
    QFile file(QString::fromStdWString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
  }

  graph::CZeltaViewPlot* GraphOf(Document* doc, int kind) {
    return dynamic_cast<graph::CZeltaViewPlot*>(doc->FindView(kind));
  }
  static QMdiSubWindow* FrameOf(QWidget* view) {
    for (QWidget* w = view; w != nullptr; w = w->parentWidget())
      if (auto* f = qobject_cast<QMdiSubWindow*>(w)) return f;
    return nullptr;
  }
  // Both graphs of the active document shown, the conductance graph opened
  // by its command.
  void ShowBothGraphs() {
    Execute(ID_VIEW_GRAPH_CONDUCTANCE);
    Execute(ID_VIEW_GRAPH_CAPACITANCE);
    Settle();
  }

  testing::ScratchDir dir{"velamor-graph-frames"};
};

// The first-start main window holds a whole 600 x 450 graph frame: the
// capacitance graph that File > New opens beside the datasheet, the
// conductance graph of View > Graph > Conductance and the graphs of a file
// opened with File > Open all open at that size and lie inside the client
// area. In a main window whose client area is lower, the frames take what
// it holds.
TEST_F(GraphFramesTest, NewGraphFramesOpenAt600By450OrWhatTheClientAreaHolds) {
  ASSERT_EQ(Main()->size(), QSize(800, 600)) << "the first start's main window";
  const std::wstring spectrum = WriteSpectrum("ice.txt");
  struct Step {
    const char* name;
    int main_w, main_h;  // 0: as it is
    bool open_file;      // File > Open of the spectrum, else File > New
  };
  const Step steps[] = {{"new", 0, 0, false}, {"open", 0, 0, true}, {"low_main", 800, 480, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.main_w != 0) {
      Main()->resize(s.main_w, s.main_h);
      Settle();
    }
    if (s.open_file) {
      prompter.ChooseFile(spectrum);
      Execute(ID_FILE_OPEN);
    } else {
      Execute(ID_FILE_NEW);
    }
    CZeltaDoc* doc = Active();
    ASSERT_NE(doc, nullptr);
    Execute(ID_VIEW_GRAPH_CONDUCTANCE);
    const QRect area = Main()->MdiArea()->viewport()->rect();
    const QSize expected(std::min(600, area.width()), std::min(450, area.height()));
    for (int kind : {kViewPlotA, kViewPlotB}) {
      graph::CZeltaViewPlot* v = GraphOf(doc, kind);
      ASSERT_NE(v, nullptr) << kind;
      QMdiSubWindow* frame = FrameOf(v);
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->size(), expected) << kind;
      EXPECT_TRUE(area.contains(frame->geometry())) << kind << ": the frame lies inside the client area";
    }
    testing::SavePicture(Main(), (std::string("graph_frames_") + s.name).c_str());
  }
  EXPECT_TRUE(prompter.Done());
}

// The axes both graphs show: bottom and left ranges.
struct Axes {
  double ranges[2][4];  // per graph: bottom min, max, left min, max
};

Axes AxesOf(CZeltaDoc* doc) {
  Axes a{};
  for (int g = 0; g < 2; ++g) {
    const PlotRecord* p = doc->Plot(g);
    a.ranges[g][0] = p->axis[PL_AXIS_BOTTOM].minimum;
    a.ranges[g][1] = p->axis[PL_AXIS_BOTTOM].maximum;
    a.ranges[g][2] = p->axis[PL_AXIS_LEFT].minimum;
    a.ranges[g][3] = p->axis[PL_AXIS_LEFT].maximum;
  }
  return a;
}

// File > Open of a text file (the import into a new document) and Window >
// Duplicate of a document give graphs whose axes are those of an import
// with Datasheet > Import ASCII, so every measured point lies inside them.
TEST_F(GraphFramesTest, OpenedAndDuplicatedSpectraRescaleTheirGraphs) {
  const std::wstring spectrum = WriteSpectrum("ice.txt");
  // The reference: a new document, then Datasheet > Import ASCII.
  Execute(ID_FILE_NEW);
  CZeltaDoc* imported = Active();
  ASSERT_NE(imported, nullptr);
  prompter.ChooseFile(spectrum);
  Execute(ID_DATASHEET_IMPORT_ASCII);
  ShowBothGraphs();
  const Axes reference = AxesOf(imported);
  const DocumentData* data = imported->Data();
  ASSERT_EQ(data->data[DOC_COL_F].length, 60);
  for (int g = 0; g < 2; ++g) {
    const DataColumn& y = data->data[g == 0 ? DOC_COL_CP : DOC_COL_GW];
    for (int i = 0; i < y.length; ++i) {
      EXPECT_LE(reference.ranges[g][0], data->data[DOC_COL_F].values[i]);
      EXPECT_GE(reference.ranges[g][1], data->data[DOC_COL_F].values[i]);
      EXPECT_LE(reference.ranges[g][2], y.values[i]) << g << " " << i;
      EXPECT_GE(reference.ranges[g][3], y.values[i]) << g << " " << i;
    }
  }

  struct Case {
    const char* name;
    int command;  // File > Open of the spectrum, or Window > Duplicate of the import
  };
  for (const Case& c : {Case{"open", ID_FILE_OPEN}, Case{"duplicate", ID_WINDOW_DUPLICATE}}) {
    SCOPED_TRACE(c.name);
    if (c.command == ID_FILE_OPEN) {
      prompter.ChooseFile(spectrum);
    } else {
      QMdiSubWindow* datasheet = FrameOf(dynamic_cast<QWidget*>(imported->FindView(kViewData)));
      ASSERT_NE(datasheet, nullptr);
      Main()->MdiArea()->setActiveSubWindow(datasheet);
      Settle();
    }
    Execute(c.command);
    CZeltaDoc* doc = Active();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc, imported);
    ASSERT_EQ(doc->Data()->data[DOC_COL_F].length, 60);
    ShowBothGraphs();
    const Axes got = AxesOf(doc);
    for (int g = 0; g < 2; ++g)
      for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(got.ranges[g][k], reference.ranges[g][k]) << g << " " << k;
    for (int kind : {kViewPlotA, kViewPlotB}) {
      graph::CZeltaViewPlot* v = GraphOf(doc, kind);
      ASSERT_NE(v, nullptr);
      const std::string name = std::string("graph_rescaled_") + c.name + (kind == kViewPlotA ? "_cp" : "_gw");
      testing::SaveImage(v->RenderImage(), name.c_str());
    }
  }
  EXPECT_TRUE(prompter.Done());
}

}  // namespace
}  // namespace velamor
