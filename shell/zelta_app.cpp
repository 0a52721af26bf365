#include "shell/zelta_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <cstdio>
#include <new>
#include <cwchar>

#include "resources/command_ids.h"
#include "shell/child_frames_window.h"
#include "shell/main_frame_window.h"

namespace velamor {

namespace {

bool CanOpenForReading(const std::wstring& path) {
  const QByteArray name = QFile::encodeName(QString::fromStdWString(path));
  FILE* f = std::fopen(name.constData(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

std::wstring ProgramFilePath() {
  const QString p = QCoreApplication::applicationFilePath();
  std::wstring w = p.toStdWString();
  if (w.size() > 255) w.clear();  // at most 255 characters are taken
  return w;
}

}  // namespace

CZeltaApp::CZeltaApp()
    : qt_prompter_([this] { return static_cast<QWidget*>(main_frame_); }), recent_(4, &recent_store_) {
  SetRecentFileList(&recent_);
}

CZeltaApp::~CZeltaApp() { ReleaseRecords(); }

void CZeltaApp::RegisterView(int view_kind, ViewFactory factory) {
  for (auto& [kind, f] : view_factories_)
    if (kind == view_kind) {
      f = std::move(factory);
      return;
    }
  view_factories_.emplace_back(view_kind, std::move(factory));
}

const ViewFactory* CZeltaApp::FindViewFactory(int view_kind) const {
  for (const auto& [kind, f] : view_factories_)
    if (kind == view_kind && f) return &f;
  return nullptr;
}

DocTemplate* CZeltaApp::TemplateOfViewKind(int view_kind) const {
  if (!IsProgramViewKind(view_kind)) return nullptr;
  return templates_[TemplateIndexOfViewKind(view_kind)];
}

// ---- Start-up ----------------------------------------------------------------

bool CZeltaApp::InitInstance() {
  min_size_requests = 0;
  FillProgramHeader(&header_);
  // No display name: the window system would append it to every title
  // ("Velamor - Admittance 1* \u2014 Velamor"), and the program builds its
  // titles itself.
  QCoreApplication::setApplicationName(QString::fromWCharArray(kAppTitle));
  // The desktop entry the program is installed with, by which Wayland
  // compositors and task bars find its name and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("velamor"));
  default_graph_ = nullptr;
  if (!Application::InitInstance()) return false;

  // The services every model is handed.
  qt_prompter_.SetPrinter(printer_.Device());
  services_.prompter = prompter_override_ ? prompter_override_ : &qt_prompter_;
  services_.clipboard = &clipboard_;
  services_.recent = &recent_;
  services_.opener = &opener_;
  services_.clock = &clock_;
  services_.folders = &folders_;

  // Recent files: four entries under the company key; entries whose file
  // cannot be read are dropped.
  QCoreApplication::setOrganizationName(QString::fromLatin1(kCompanyKey));
  recent_.Load();
  recent_.RemoveUnreadable(CanOpenForReading);

  if (!CreateTemplates()) return false;
  if (!CreateMainFrame()) return false;
  log_ = std::make_unique<AppOutputLog>(main_frame_, services_.prompter, &clock_);
  services_.log = log_.get();

  if (!context_) context_ = std::make_unique<MathContext>();
  ml_init(context_.get());
  ml_trace = 0;
  fl_trace = 0;
  pl_trace = 0;

  calc_format_flag = 0;
  wcscpy(calc_fixed_format, L"%.9f");
  wcscpy(calc_exp_format, L"%.5e");
  wcscpy(ml_fixed_format, L"%.9f");
  wcscpy(ml_exp_format, L"%.5e");
  if (calculator_) calculator_->ResetFormats();

  if (log_) log_->SetBusy(false);
  open_documents = 0;
  next_document_number = 1;
  for (int32_t& c : cascade_rect) c = 0;

  int capacity = kFolderCapacity;
  GetDataFolder(files_.data_folder, files_.program_folder, &capacity);  // a failure is no failure

  LoadOptions(&files_, &options_, context_.get());
  ml_angle_unit = AngleUnit(options_.angle_unit);

  default_graph_ = LoadPlotDefaults(&files_);
  if (!default_graph_) return false;

  // Read the command line before the current directory changes, so that a
  // relative file name names the file the user meant.
  if (!arguments_given_)
    for (const QString& a : QCoreApplication::arguments()) arguments_.push_back(a.toStdWString());
  // The name is made absolute first: the shortest name handed over is the
  // absolute path's, whatever the user typed.
  std::wstring file = CommandLineFileName(arguments_);
  if (!file.empty()) file = QFileInfo(QString::fromStdWString(file)).absoluteFilePath().toStdWString();
  const bool hand_over = IsHandOverLength(file);

  if (files_.data_folder[0]) QDir::setCurrent(QString::fromWCharArray(files_.data_folder));

  if (calculator_) calculator_->Reset();
  int iterations = 10;
  double lambda = 10.0;
  ml_fit_init(&iterations, &lambda);

  // Without room for the plot-format clipboard the program still starts;
  // Copy Format and Paste Format stay disabled.
  plot_clipboard_.reset(new (std::nothrow) PlotRecord{});
  format_copied = 0;
  handed_over = 0;

  std::wstring program = ProgramFilePath();
  HelpPaths(program, &contents_help_file, &console_help_file);

  ShowMainFrame();
  if (hand_over) HandOverFile(file);
  return true;
}

bool CZeltaApp::CreateTemplates() {
  struct Def {
    int resource;
    int view_kind;
  };
  const Def defs[4] = {{IDR_DATASHEET, kViewData}, {IDR_DATASHEET, kViewDataFit}, {IDR_GRAPH, kViewPlotA},
                       {IDR_GRAPH, kViewPlotB}};
  for (int i = 0; i < 4; ++i) {
    auto t = std::make_unique<DocTemplate>(
        defs[i].resource, defs[i].view_kind, document_factory_,
        [this](DocTemplate* self, Document* doc) { return MakeFrame(self, doc); });
    templates_[i] = GetDocManager().AddDocTemplate(std::move(t));
    if (!templates_[i] && i < 2) return false;
  }
  return true;
}

// A new child frame of the template's class with the registered view for
// the document; none when no view is registered for the kind.
ViewFrame* CZeltaApp::MakeFrame(DocTemplate* t, Document* doc) {
  if (!main_frame_ || !t) return nullptr;
  const ViewFactory* factory = FindViewFactory(t->GetViewKind());
  if (!factory) return nullptr;
  const ViewWidget vw = (*factory)(doc);
  if (!vw.widget || !vw.view) {
    delete vw.widget;
    return nullptr;
  }
  CZeltaChildFrame* frame = nullptr;
  switch (t->GetViewKind()) {
    case kViewData: frame = new CChildFrameData(this, main_frame_); break;
    case kViewDataFit: frame = new CChildFrameDataFit(this, main_frame_); break;
    default: frame = new CChildFramePlot(this, main_frame_); break;
  }
  frame->SetView(vw.widget, vw.view, doc);
  main_frame_->MdiArea()->addSubWindow(frame);
  frame->hide();  // shown by its initial update
  return frame;
}

bool CZeltaApp::CreateMainFrame() {
  main_frame_ = new CMainFrame(this);
  main_frame_->SetConsoleFactory(console_factory_);
  return main_frame_ != nullptr;
}

void CZeltaApp::ShowMainFrame() {
  switch (options_.window_state) {
    case kWindowNormal: main_frame_->showNormal(); break;
    case kWindowMaximized: main_frame_->showMaximized(); break;
    case kWindowMinimized: main_frame_->showMinimized(); break;
    default: main_frame_->show(); break;  // as the system asks
  }
  main_frame_->UpdateCommandUi();
}

bool CZeltaApp::HandOverFile(const std::wstring& path) {
  handed_over = 1;
  handed_over_file = path;
  return OnCmdMsg(ID_FILE_NEW, CmdPhase::Execute, nullptr);
}

// ---- Exit -----------------------------------------------------------------------

int CZeltaApp::ExitInstance() {
  plot_clipboard_.reset();
  SaveOptions(&files_, &options_);
  delete main_frame_;
  main_frame_ = nullptr;
  log_.reset();
  services_.log = nullptr;
  ReleaseRecords();
  return Application::ExitInstance();
}

void CZeltaApp::ReleaseRecords() {
  context_.reset();
  if (default_graph_) DeletePlotRecord(default_graph_);
  default_graph_ = nullptr;
}

void CZeltaApp::OnAppExit() {
  SaveOptions(&files_, &options_);
  if (main_frame_) main_frame_->close();
}

Document* CZeltaApp::OpenDocumentFile(const std::wstring&) { return nullptr; }

void CZeltaApp::AddToRecentFileList(const std::wstring& path) {
  if (AcceptsRecentPath(path, recent_.List())) Application::AddToRecentFileList(path);
}

bool CZeltaApp::OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) {
  static const CommandEntry<CZeltaApp> table[] = {
      OnCommand(ID_APP_EXIT, &CZeltaApp::OnAppExit),
  };
  if (DispatchCommand(this, table, id, phase, ui)) return true;
  for (CommandTarget* t : extra_targets_)
    if (t->OnCmdMsg(id, phase, ui)) return true;
  return false;
}

// ---- Services ----------------------------------------------------------------------

int CZeltaApp::Evaluate(const wchar_t* text, wchar_t* result, double* value, const wchar_t* format) {
  if (calculator_) return calculator_->Evaluate(text, result, value, format);
  if (result) wcscpy(result, L"! The calculator is not available.");
  return 0;
}

void CZeltaApp::FormatNumber(wchar_t* text, int capacity, double value) {
  if (calculator_) {
    calculator_->FormatNumber(text, capacity, value);
    return;
  }
  MathContext ctx{};
  ml_init(&ctx);
  ml_format_real(text, capacity, nullptr, nullptr, &ctx, value);
}

void CZeltaApp::OutputMessage(const wchar_t* text, int stamp, int box, int icon, int pane) {
  if (log_) log_->OutputMessage(text, stamp, box, icon, pane);
}

void CZeltaApp::SetStatusText(const wchar_t* text, int pane) {
  if (log_) log_->SetStatusText(text, pane);
}

void CZeltaApp::BeginOperation(const wchar_t* text) {
  if (log_) log_->BeginOperation(text);
}

void CZeltaApp::EndOperation(const wchar_t* text) {
  if (log_) log_->EndOperation(text);
}

bool CZeltaApp::IsBusy() const { return log_ && log_->IsBusy(); }

}  // namespace velamor
