// The graph editor behind the graph views' hooks: the registration fills
// both hooks, an item dialog that cannot run answers "not applied" without
// showing, and the edit target reads the view's site.
#include <gtest/gtest.h>

#include "graph/plot_editor_qt.h"
#include "support/plot_fixture.h"
#include "support/widget_test_qt.h"

using namespace velamor;
using namespace velamor::testing;

namespace {

class FakeSite : public PlotEditSite {
 public:
  PlotRecord* EditedPlot() override { return plot.get(); }
  Document* EditedDocument() override { return nullptr; }
  int GraphKind() const override { return 0; }
  void MarkModified() override { ++modified; }
  void Redraw() override { ++redraws; }
  QWidget* DialogParent() override { return nullptr; }
  PlotWithFonts plot;
  int modified = 0;
  int redraws = 0;
};

class PlotEditorQtTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    saved_ = GraphEditorHooks();
  }
  void TearDown() override {
    GraphEditorHooks() = saved_;
    WidgetTest::TearDown();
  }
  PlotEditorHooks saved_;
};

}  // namespace

// Registration keeps a show_item hook that is already installed: after RegisterGraphEditor the
// call still reaches the counting lambda, so calls becomes 1, while the empty show_options hook is
// filled.
TEST_F(PlotEditorQtTest, RegistrationKeepsItemDialogsTheViewsInstalled) {
  GraphEditorHooks() = PlotEditorHooks{};
  int calls = 0;
  GraphEditorHooks().show_item = [&](PlotEditSite&, const PlotItemCall&) { return ++calls > 0; };
  RegisterGraphEditor(nullptr);
  FakeSite site;
  EXPECT_TRUE(GraphEditorHooks().show_item(site, PlotItemCall{}));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(GraphEditorHooks().show_options);
}

TEST_F(PlotEditorQtTest, RegistrationFillsTheHooks) {
  GraphEditorHooks() = PlotEditorHooks{};
  RegisterGraphEditor(nullptr);
  EXPECT_TRUE(GraphEditorHooks().show_options);
  EXPECT_TRUE(GraphEditorHooks().show_item);
  FakeSite site;
  // A default PlotItemCall names text 0, which the fake's plot does not hold, so the editor
  // answers false without showing a dialog.
  EXPECT_TRUE(ShowItemDialogFor(site, PlotItemCall{}, nullptr) == false) << "text 0 does not exist";
  PlotItemCall call;
  call.kind = PlotItemDialogKind::Line;
  call.index = 0;
  call.view_screen = PlotHitRect{0, 0, 800, 600};
  EXPECT_FALSE(GraphEditorHooks().show_item(site, call)) << "no line item: the dialog does not run";
  call.kind = PlotItemDialogKind::Text;
  // The same call with the Text kind fails on the document instead, since EditedDocument returns
  // nullptr.
  EXPECT_FALSE(GraphEditorHooks().show_item(site, call)) << "without a document the text dialog does not run";
}

TEST_F(PlotEditorQtTest, TheEditTargetReadsTheSite) {
  FakeSite site;
  // The target reads everything through the site: Plot comes from EditedPlot, HasDocument is false
  // for the null document, and SetModified and Redraw reach the site's counters once each.
  SiteEditTarget target(&site, nullptr);
  EXPECT_EQ(target.Plot(), site.plot.get());
  EXPECT_FALSE(target.HasDocument());
  target.SetModified();
  target.Redraw();
  EXPECT_EQ(site.modified, 1);
  EXPECT_EQ(site.redraws, 1);
  EXPECT_EQ(target.DocumentBusy(), nullptr);
  EXPECT_EQ(target.Calculator(), nullptr);
  // With a null application, StoreAsDefaultGraph returns false.
  EXPECT_FALSE(target.StoreAsDefaultGraph(site.plot.get())) << "no application: nothing stored";
}
