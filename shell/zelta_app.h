// The application object: start-up (InitInstance), exit (ExitInstance), the
// templates, the settings, the shared context, the default graph, the
// services, the hand-over of a file from the command line, and the seams
// through which the upper folders register their views, the console window
// and the calculator (app/main.cpp does that).
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "platform/app_printer_qt.h"
#include "platform/document.h"
#include "platform/prompter_qt.h"
#include "platform/recent_file_list.h"
#include "platform/services_qt.h"
#include "plotlib/plotlib.h"
#include "shell/app_rules.h"
#include "shell/output_log.h"
#include "shell/settings.h"
#include "shell/view_kinds.h"

class QWidget;

namespace velamor {

class CMainFrame;

// The calculator as the application forwards to it (the console folder's
// engine, registered by app/main.cpp).
class CalculatorService {
 public:
  virtual ~CalculatorService() = default;
  // A text of 2 to 250 characters; result gets at least 256 characters;
  // value and format are optional. 1, or 0 with a result beginning "! ".
  virtual int Evaluate(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format) = 0;
  virtual void FormatNumber(wchar_t* text, int capacity, double value) = 0;
  // The counters and the 26 variables back to their start.
  virtual void Reset() = 0;
  // The start-up formats, their copies and the automatic flag.
  virtual void ResetFormats() = 0;
  // Every caller other than the console (cells, pasted text, column
  // formulas, series, axis links, the read-out): an expression or a query
  // only; a command word, an assignment or an equation gives
  // "! Invalid expression." and 0.
  virtual int EvaluateExpression(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format) = 0;
  // A caller's own variables a to z at full precision: read (true when
  // set), bind (the letter becomes set) and put back as they were read.
  virtual bool Variable(wchar_t letter, double* value) const = 0;
  virtual void BindVariable(wchar_t letter, double value) = 0;
  virtual void RestoreVariable(wchar_t letter, double value, bool set) = 0;
};

// A view and its widget, as a view factory makes them for a document.
struct ViewWidget {
  QWidget* widget = nullptr;
  View* view = nullptr;
};
using ViewFactory = std::function<ViewWidget(Document* document)>;
using DocumentFactory = std::function<std::unique_ptr<Document>()>;

class CZeltaApp : public Application {
 public:
  CZeltaApp();
  ~CZeltaApp() override;

  bool InitInstance() override;
  int ExitInstance() override;
  Document* OpenDocumentFile(const std::wstring& path) override;
  void AddToRecentFileList(const std::wstring& path) override;
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) override;

  // ---- Seams for the upper folders (before InitInstance) ----------------------
  void SetDocumentFactory(DocumentFactory factory) { document_factory_ = std::move(factory); }
  void RegisterView(int view_kind, ViewFactory factory);
  const ViewFactory* FindViewFactory(int view_kind) const;
  void SetConsoleFactory(std::function<QWidget*(CMainFrame*)> factory) { console_factory_ = std::move(factory); }
  void SetCalculator(CalculatorService* calculator) { calculator_ = calculator; }
  // The calculator registered by app/main.cpp, or null.
  CalculatorService* Calc() const { return calculator_; }
  // More command targets after the application's own table (the
  // application commands of other parts of the program).
  void AddCommandTarget(CommandTarget* target) { extra_targets_.push_back(target); }
  // The command line as the program was started (default: the process's).
  void SetArguments(std::vector<std::wstring> arguments) {
    arguments_ = std::move(arguments);
    arguments_given_ = true;
  }
  // Replaces the desktop's prompt service (tests answer questions).
  void SetPrompter(Prompter* prompter) { prompter_override_ = prompter; }

  // ---- The calculator service -----------------------------------------------------------
  int Evaluate(const wchar_t* text, wchar_t* result, double* value = nullptr, const wchar_t* format = nullptr);
  void FormatNumber(wchar_t* text, int capacity, double value);

  // ---- The output log and status services -----------------------------------------------------
  void OutputMessage(const wchar_t* text, int stamp = 0, int box = 0, int icon = 0, int pane = -1);
  void SetStatusText(const wchar_t* text, int pane = 0);
  void BeginOperation(const wchar_t* text = kBusyStatusText);
  void EndOperation(const wchar_t* text = kDoneStatusText);
  bool IsBusy() const;
  AppOutputLog* Log() const { return log_.get(); }

  // ---- What the rest of the program reads ---------------------------------------------------------
  const AppServices& Services() const { return services_; }
  CMainFrame* MainFrame() const { return main_frame_; }
  DocTemplate* Template(int index) const { return templates_[index]; }
  DocTemplate* TemplateOfViewKind(int view_kind) const;
  MathContext* Context() const { return context_.get(); }
  PlotRecord* DefaultGraph() const { return default_graph_; }
  PlotRecord* FormatClipboard() const { return plot_clipboard_.get(); }
  AppOptions& Options() { return options_; }
  SettingsFiles& Files() { return files_; }
  RecentFileList& Recent() { return recent_; }
  // The application's one printer: every print, preview and Print Setup.
  AppPrinter& Printer() { return printer_; }
  const ProgramHeader& Header() const { return header_; }

  // Fields of the application object (Part of its data model).
  int32_t min_size_requests = 0;
  wchar_t calc_fixed_format[16] = {};
  wchar_t calc_exp_format[16] = {};
  uint8_t calc_format_flag = 0;
  int32_t cascade_rect[4] = {0, 0, 0, 0};
  int32_t open_documents = 0;
  int32_t next_document_number = 1;
  int32_t handed_over = 0;
  std::wstring handed_over_file;  // the whole path
  int32_t format_copied = 0;
  std::wstring contents_help_file;
  std::wstring console_help_file;

  // Sets the hand-over and issues New to the application (the command line
  // and drops). True when New ran.
  bool HandOverFile(const std::wstring& path);
  // Exit: writes "options.par", then closes the main frame.
  void OnAppExit();

 private:
  bool CreateTemplates();
  bool CreateMainFrame();
  void ShowMainFrame();
  ViewFrame* MakeFrame(DocTemplate* t, Document* doc);
  void ReleaseRecords();

  DocumentFactory document_factory_;
  std::vector<std::pair<int, ViewFactory>> view_factories_;
  std::function<QWidget*(CMainFrame*)> console_factory_;
  CalculatorService* calculator_ = nullptr;
  std::vector<CommandTarget*> extra_targets_;
  std::vector<std::wstring> arguments_;
  bool arguments_given_ = false;

  ProgramHeader header_;
  DocTemplate* templates_[4] = {};
  CMainFrame* main_frame_ = nullptr;
  std::unique_ptr<MathContext> context_;
  PlotRecord* default_graph_ = nullptr;
  std::unique_ptr<PlotRecord> plot_clipboard_;
  AppOptions options_{};
  SettingsFiles files_;

  AppPrinter printer_;
  QtPrompter qt_prompter_;
  Prompter* prompter_override_ = nullptr;
  QtClipboard clipboard_;
  QtClock clock_;
  QtDesktopOpener opener_;
  SettingsRecentStore recent_store_;
  SettingsDialogFolders folders_;
  RecentFileList recent_;
  std::unique_ptr<AppOutputLog> log_;
  AppServices services_;
};

}  // namespace velamor
