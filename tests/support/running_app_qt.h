// The whole application started for a window test, offscreen: the
// application object, its shell host and commands, the prompt service of
// the widget fixture, a document factory of real documents and small
// stand-in views for every view kind. A test that needs the program's own
// views registers them in RegisterViews() instead; one that needs more of
// the program registered before the start (dialogs of a folder, say) adds it
// in RegisterMore(). A test of the start itself leaves the start to its
// body (start_in_set_up) and starts and ends the program there, as often as
// it needs. At the end modified documents go without a question.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "shell/app_commands.h"
#include "shell/main_frame_window.h"
#include "shell/shell_host_qt.h"
#include "shell/zelta_app.h"
#include "shell/zelta_doc.h"
#include "support/widget_test_qt.h"

namespace velamor::testing {

// A view of one kind with nothing in it.
class StandInView : public QWidget, public View {
 public:
  explicit StandInView(int kind) : kind_(kind) {}
  int ViewKind() const override { return kind_; }

 private:
  int kind_;
};

class RunningAppTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    QDir(testing::DataFolder()).removeRecursively();
    if (start_in_set_up) {
      ASSERT_TRUE(Start());
    }
  }
  void TearDown() override {
    if (app)
      for (Document* d : app->GetDocManager().AllDocuments()) d->SetModifiedFlag(false);
    Stop();
    WidgetTest::TearDown();
  }

  // Starts the program with the command line `arguments`, after ending the
  // one running: a new application object with its host and commands, the
  // registrations, the start, the first size; then waits until the main
  // window is on the screen (a window that starts minimized is not). False
  // when the start fails or the window never shows.
  bool Start(std::vector<std::wstring> arguments = {L"velamor"}) {
    Stop();
    app = std::make_unique<CZeltaApp>();
    host = std::make_unique<ShellHost>(app.get());
    commands = std::make_unique<AppCommands>(host.get());
    app->SetPrompter(&prompter);
    app->SetArguments(std::move(arguments));
    app->SetDocumentFactory([this] { return MakeDocument(); });
    RegisterViews();
    RegisterCommands();
    RegisterMore();
    if (!app->InitInstance()) return false;
    if (!main_size.isEmpty()) Main()->resize(main_size);
    return Main()->isMinimized() || QTest::qWaitForWindowExposed(Main());
  }
  // Ends the running program, if any, as its exit does.
  void Stop() {
    if (!app) return;
    app->ExitInstance();
    Settle();
    app.reset();
    commands.reset();
    host.reset();
  }

  // The documents the program makes: real ones.
  virtual std::unique_ptr<Document> MakeDocument() { return std::make_unique<CZeltaDoc>(host.get()); }
  // The views the documents get: a stand-in of every kind. A kind left
  // out gets no view, and no frame.
  virtual void RegisterViews() {
    for (int kind : {kViewData, kViewDataFit, kViewPlotA, kViewPlotB})
      app->RegisterView(kind, [kind](Document*) {
        auto* v = new StandInView(kind);
        return ViewWidget{v, v};
      });
  }
  // The application commands after the application's own; a test that
  // stands in for them adds its own target instead.
  virtual void RegisterCommands() { app->AddCommandTarget(commands.get()); }
  // What a test registers besides, before the application starts.
  virtual void RegisterMore() {}

  CMainFrame* Main() { return app->MainFrame(); }
  bool Execute(int id) {
    const bool ran = Main()->Router().Execute(id);
    Settle();
    return ran;
  }
  bool Enabled(int id) { return Main()->Router().Update(id).IsEnabled(); }
  CZeltaDoc* Active() { return static_cast<CZeltaDoc*>(Main()->ActiveDocument()); }

  std::unique_ptr<CZeltaApp> app;
  std::unique_ptr<ShellHost> host;
  std::unique_ptr<AppCommands> commands;
  // The main window's size before it is first shown; empty: the program's.
  QSize main_size;
  // False: the test starts the program itself (Start()).
  bool start_in_set_up = true;
};

}  // namespace velamor::testing
