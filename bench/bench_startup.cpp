// Start-up: from the Qt application's construction (where a process of the
// program starts its work) to the main window shown, offscreen, with and
// without settings files in the data folder; each run also exits (writing
// "options.par") and tears the application down.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

#include "platform/services_qt.h"
#include "shell/main_frame_window.h"
#include "shell/zelta_app.h"

namespace {

int g_argc = 1;
char g_name[] = "velamor";
char* g_argv[] = {g_name, nullptr};

// Runs the application's start until its main window is exposed.
void StartOnce(benchmark::State& state) {
  QApplication qt(g_argc, g_argv);
  velamor::SetNumericLocaleC();
  QApplication::setQuitOnLastWindowClosed(false);
  velamor::CZeltaApp app;
  app.SetArguments({L"velamor"});
  if (!app.InitInstance()) {
    state.SkipWithError("the start failed");
    return;
  }
  QWidget* main = app.MainFrame();
  while (!main->isVisible() || !main->windowHandle() || !main->windowHandle()->isExposed())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  state.PauseTiming();
  app.ExitInstance();
  state.ResumeTiming();
}

void BM_StartToMainWindowShown(benchmark::State& state) {
  QTemporaryDir home;
  setenv("HOME", home.path().toUtf8().constData(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8().constData(), 1);
  const bool with_settings = state.range(0) != 0;
  // With settings: the first run writes "options.par", the later ones read it.
  for (auto _ : state) {
    if (!with_settings) {
      state.PauseTiming();
      QDir(home.path() + "/Velamor").removeRecursively();
      state.ResumeTiming();
    }
    StartOnce(state);
  }
}

BENCHMARK(BM_StartToMainWindowShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
