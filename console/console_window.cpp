/*
 * Builds the console window around a CConsoleEdit and a menu bar whose actions all lead to
 * OnCommand, as do the edit's own context commands. OnCommand first looks the id up in kTemplates
 * to insert a function or constant, then dispatches file, edit, unit, font, keypad and help
 * commands. The history is loaded from the data folder when the window is built and stored when it
 * is destroyed. Closing only hides the window and deletes the keypad. Console files are written
 * from the edit's lines and replayed by running each saved command through the edit in turn.
 */
#include "console/console_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/console_files.h"
#include "console/numpad_dlg.h"
#include "filelib/filelib.h"
#include "platform/dc_qt.h"
#include "platform/file_dialogs.h"
#include "platform/help_file.h"
#include "plotlib/plotlib.h"
#include "resources/command_ids.h"
#include "resources/icons/console.xpm"
#include "shell/edit_real.h"

namespace velamor {

namespace {

// Text a menu command inserts at the caret; for "pow(,)" with back 2 the caret ends between "("
// and ",", ready for the first argument.
struct Template {
  int id;
  const wchar_t* text;
  int back;  // the caret goes back this far: inside the parentheses
};

// OnCommand searches this table before its switch, so an id listed here never reaches the switch.
const Template kTemplates[] = {
    {ID_FUNC_EXP, L"exp()", 1},   {ID_FUNC_LN, L"ln()", 1},     {ID_FUNC_SQRT, L"sqrt()", 1},
    {ID_FUNC_POW, L"pow(,)", 2},  {ID_FUNC_SIN, L"sin()", 1},   {ID_FUNC_COS, L"cos()", 1},
    {ID_FUNC_TAN, L"tan()", 1},   {ID_FUNC_ASIN, L"asin()", 1}, {ID_FUNC_ACOS, L"acos()", 1},
    {ID_FUNC_ATAN, L"atan()", 1}, {ID_FUNC_ABS, L"abs()", 1},   {ID_FUNC_CEIL, L"ceil()", 1},
    {ID_FUNC_INT, L"int()", 1},   {ID_CONST_PI, L"pi", 0},      {ID_CONST_Q, L"_q", 0},
    {ID_CONST_M, L"_m", 0},       {ID_CONST_K, L"_k", 0},       {ID_CONST_H, L"_h", 0},
    {ID_CONST_C, L"_c", 0},       {ID_CONST_E, L"_e", 0},       {ID_CONST_N, L"_n", 0},
};

constexpr const wchar_t* kConsoleFilter = L"Console Files (*.txt)|*.txt||";
// Passed as the icon argument of Log; plain confirmations pass 0.
constexpr int kLogWarning = 1;
constexpr int kLogError = 2;
constexpr int kMinWidth = 160;
constexpr int kMinHeight = 120;

// An empty folder gives the bare name, and a folder already ending in '/' gets no second one:
// "data" and "data/" both give "data/ConsoleHistory.par".
std::wstring join_path(const std::wstring& folder, const wchar_t* name) {
  if (folder.empty()) return name;
  if (folder.back() == L'/') return folder + name;
  return folder + L"/" + name;
}

}  // namespace

CZeltaConsole::CZeltaConsole(ConsoleEnvironment env, QWidget* parent)
    : QWidget(parent, Qt::Window), env_(std::move(env)) {
  setWindowTitle(QStringLiteral("Console Window"));
  setWindowIcon(QIcon(QPixmap(icon_console_xpm)));
  setMinimumSize(kMinWidth, kMinHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menu_bar_ = new QMenuBar(this);
  layout->setMenuBar(menu_bar_);
  edit_ = new CConsoleEdit(this);
  edit_->SetCalculator(env_.calculator);
  layout->addWidget(edit_);
  // The filter lets the console catch F8, F9 and Esc before the edit handles them.
  edit_->installEventFilter(this);
  // Context-menu commands from the edit take the same path as the menu bar's.
  connect(edit_, &CConsoleEdit::commandRequested, this, [this](int id) { OnCommand(id); });

  // The edit starts with one prompt; the history is read only here, once, from the data folder.
  edit_->setPlainText(QString::fromStdWString(edit_->Prompt()));
  edit_->History().Load(HistoryPath());
  ApplyFont();
  ApplyColor();
  BuildMenus();
  FocusEnd();
}

CZeltaConsole::~CZeltaConsole() {
  // The keypad, which types into edit_, is deleted first; the history is written only here, so
  // hiding the window never saves it.
  keypad_.reset();
  edit_->History().Store(HistoryPath());
}

std::wstring CZeltaConsole::HistoryPath() const { return join_path(env_.data_folder, kHistoryFileName); }

// nullptr for an id the menus never added, which SetUnit tolerates.
QAction* CZeltaConsole::Action(int id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void CZeltaConsole::BuildMenus() {
  // Each action keeps its command id both as data and in actions_, and its trigger calls OnCommand
  // with that id; a repeated id would replace the map entry.
  auto add = [this](QMenu* menu, const char* title, int id) {
    QAction* a = menu->addAction(QString::fromUtf8(title));
    a->setData(id);
    actions_[id] = a;
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return a;
  };
  QMenu* file = menu_bar_->addMenu(QStringLiteral("&File"));
  add(file, "&Open...", ID_CONSOLE_OPEN);
  add(file, "&Save As...", ID_CONSOLE_SAVE_AS);
  file->addSeparator();
  add(file, "&Close", ID_CONSOLE_CLOSE);
  QMenu* edit = menu_bar_->addMenu(QStringLiteral("&Edit"));
  add(edit, "&Copy\tCtrl+C", ID_CONSOLE_COPY);
  add(edit, "C&ut\tCtrl+X", ID_CONSOLE_CUT);
  add(edit, "&Paste\tCtrl+V", ID_CONSOLE_PASTE);
  edit->addSeparator();
  add(edit, "&Reset", ID_CONSOLE_RESET);
  QMenu* functions = menu_bar_->addMenu(QStringLiteral("F&unctions"));
  add(functions, "&exp", ID_FUNC_EXP);
  add(functions, "&ln", ID_FUNC_LN);
  functions->addSeparator();
  add(functions, "&sqrt", ID_FUNC_SQRT);
  add(functions, "&pow", ID_FUNC_POW);
  functions->addSeparator();
  QMenu* trig = functions->addMenu(QStringLiteral("&Trigonometric"));
  add(trig, "sin", ID_FUNC_SIN);
  add(trig, "cos", ID_FUNC_COS);
  add(trig, "tan", ID_FUNC_TAN);
  add(trig, "asin", ID_FUNC_ASIN);
  add(trig, "acos", ID_FUNC_ACOS);
  add(trig, "atan", ID_FUNC_ATAN);
  functions->addSeparator();
  add(functions, "&abs", ID_FUNC_ABS);
  add(functions, "&ceil", ID_FUNC_CEIL);
  add(functions, "&int", ID_FUNC_INT);
  QMenu* constants = menu_bar_->addMenu(QStringLiteral("&Constants"));
  add(constants, "PI\t3.14159...", ID_CONST_PI);
  constants->addSeparator();
  add(constants, "Electron charge\t_q", ID_CONST_Q);
  add(constants, "Electron mass\t_m", ID_CONST_M);
  add(constants, "Boltzmann\t_k", ID_CONST_K);
  add(constants, "Planck\t_h", ID_CONST_H);
  add(constants, "Light Celerity\t_c", ID_CONST_C);
  add(constants, "Permittivity\t_e", ID_CONST_E);
  add(constants, "Avogadro\t_n", ID_CONST_N);
  QMenu* options = menu_bar_->addMenu(QStringLiteral("&Options"));
  // The unit may have changed since ("unit deg" typed, another window).
  connect(options, &QMenu::aboutToShow, this, [this] { SetUnit(ml_angle_unit); });
  auto* units = new QActionGroup(this);
  const struct {
    const char* title;
    int id;
  } unit_items[] = {{"&Radian", ID_CONSOLE_RADIAN}, {"&Degree", ID_CONSOLE_DEGREE}, {"&Gradian", ID_CONSOLE_GRAD}};
  for (const auto& u : unit_items) {
    QAction* a = add(options, u.title, u.id);
    a->setCheckable(true);
    units->addAction(a);
  }
  options->addSeparator();
  add(options, "&Font...", ID_CONSOLE_FONT);
  add(options, "Font &Color...", ID_CONSOLE_FONT_COLOR);
  // A bare action on the menu bar rather than a menu, so it is registered by hand as add would do.
  QAction* keypad = menu_bar_->addAction(QStringLiteral("&Numeric Keypad"));
  keypad->setData(ID_CONSOLE_KEYPAD);
  actions_[ID_CONSOLE_KEYPAD] = keypad;
  connect(keypad, &QAction::triggered, this, [this] { OnCommand(ID_CONSOLE_KEYPAD); });
  QMenu* help = menu_bar_->addMenu(QStringLiteral("&Help"));
  add(help, "&Contents (PDF)", ID_CONSOLE_HELP);
  help->addSeparator();
  add(help, "&About Velamor", ID_APP_ABOUT);
  // Checks the unit the calculator holds, or the global one without a calculator; the action group
  // keeps the three checks exclusive.
  SetUnit(env_.calculator != nullptr ? env_.calculator->Angle() : ml_angle_unit);
}

// True for every id the console knows, even when the command then does nothing, such as a cut
// outside the input line.
bool CZeltaConsole::OnCommand(int id) {
  for (const Template& t : kTemplates) {
    if (t.id != id) continue;
    InsertFunction(t.text, t.back);
    return true;
  }
  switch (id) {
    case ID_CONSOLE_OPEN: ReplayConsoleFile(); return true;
    case ID_CONSOLE_SAVE_AS: SaveConsoleFile(); return true;
    case ID_CONSOLE_CLOSE: CloseConsole(); return true;
    case ID_CONSOLE_COPY: edit_->copy(); return true;
    case ID_CONSOLE_CUT:
      // Cut works only on the last line, the input line, and not with the caret within the prompt,
      // so earlier output and the prompt stay.
      if (edit_->IsCaretOnLastLine() && !edit_->IsCaretInPrompt(1)) edit_->cut();
      return true;
    case ID_CONSOLE_PASTE: edit_->paste(); return true;
    case ID_CONSOLE_RESET: Reset(); return true;
    case ID_CONSOLE_RADIAN: SetUnit(ML_RADIAN); return true;
    case ID_CONSOLE_DEGREE: SetUnit(ML_DEGREE); return true;
    case ID_CONSOLE_GRAD: SetUnit(ML_GRAD); return true;
    case ID_CONSOLE_FONT: ChooseFont(); return true;
    case ID_CONSOLE_FONT_COLOR: ChooseColor(); return true;
    case ID_CONSOLE_KEYPAD: ShowKeypad(); return true;
    case ID_CONSOLE_HELP:
      OpenHelpFile(env_.help_file, env_.services);
      return true;
    case ID_APP_ABOUT:
      if (env_.send_to_main) env_.send_to_main(ID_APP_ABOUT);
      return true;
    default: return false;
  }
}

void CZeltaConsole::InsertFunction(const std::wstring& text, int back) {
  edit_->InsertAtCaret(text, back);
  edit_->setFocus();
}

void CZeltaConsole::Reset() {
  edit_->ResetText();
  // Without a calculator only the text is reset.
  if (env_.calculator != nullptr) env_.calculator->Reset();
}

void CZeltaConsole::SetUnit(AngleUnit unit) {
  if (env_.calculator != nullptr) env_.calculator->SetAngle(unit);
  else ml_angle_unit = unit;
  // Any unit other than degree or gradian checks Radian.
  const int checked = unit == ML_DEGREE ? ID_CONSOLE_DEGREE : unit == ML_GRAD ? ID_CONSOLE_GRAD : ID_CONSOLE_RADIAN;
  for (int id : {ID_CONSOLE_RADIAN, ID_CONSOLE_DEGREE, ID_CONSOLE_GRAD})
    if (QAction* a = Action(id)) a->setChecked(id == checked);
}

void CZeltaConsole::ApplyFont() {
  // Without options the edit keeps its font; ApplyColor, ChooseFont and ChooseColor likewise do
  // nothing.
  if (env_.options == nullptr) return;
  edit_->setFont(dc_qfont(pl_font_spec(&env_.options->console_font, 0)));
}

void CZeltaConsole::ApplyColor() {
  if (env_.options == nullptr) return;
  const PlotRgb c = env_.options->console_font.color;
  QPalette p = edit_->palette();
  p.setColor(QPalette::Text, QColor(c.r, c.g, c.b));
  edit_->setPalette(p);
}

void CZeltaConsole::ChooseFont() {
  if (env_.options == nullptr) return;
  LogFont lf;
  LogFontFromPlotFont(&env_.options->console_font, &lf);
  // The font is applied only when the dialog returns true; BackFromDialog runs either way.
  if (ChooseFontDialog(env_.services.prompter, &lf)) {
    PlotFontFromLogFont(&lf, &env_.options->console_font);
    ApplyFont();
  }
  BackFromDialog();
}

void CZeltaConsole::ChooseColor() {
  if (env_.options == nullptr) return;
  const PlotRgb c = env_.options->console_font.color;
  // Packs the colour with red in the low byte: r 0x12, g 0x34, b 0x56 give 0x563412; the dialog's
  // answer is unpacked the same way.
  ColorRef color = static_cast<ColorRef>(c.r) | static_cast<ColorRef>(c.g) << 8 | static_cast<ColorRef>(c.b) << 16;
  if (ChooseColorDialog(env_.services.prompter, &color)) {
    env_.options->console_font.color = PlotRgb{static_cast<uint8_t>(color & 0xFF),
                                               static_cast<uint8_t>((color >> 8) & 0xFF),
                                               static_cast<uint8_t>((color >> 16) & 0xFF)};
    ApplyColor();
  }
  BackFromDialog();
}

void CZeltaConsole::ShowKeypad() {
  // Created once and kept; a keypad without a target is deleted again at once and nothing is
  // shown.
  if (!keypad_) {
    keypad_ = std::make_unique<CNumPadDlg>(edit_, this);
    if (!keypad_->OnInitDialog()) {
      keypad_.reset();
      return;
    }
    keypad_->adjustSize();
    const QRect console = frameGeometry();
    // Placed only at creation, its right edge on the console's: a console at x 100, 400 wide, and
    // a keypad 180 wide put it at x 320, kKeypadTopOffset below the console's top.
    keypad_->move(console.x() + console.width() - keypad_->frameGeometry().width(), console.y() + kKeypadTopOffset);
  }
  // Later calls only bring the existing keypad to the front, wherever it was moved.
  keypad_->show();
  keypad_->raise();
  keypad_->activateWindow();
}

void CZeltaConsole::CloseConsole() {
  // The keypad is deleted, not hidden, and made anew by the next ShowKeypad.
  keypad_.reset();
  hide();
  if (env_.on_closed) env_.on_closed();
}

void CZeltaConsole::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window alive; closing only hides it.
  event->ignore();
  CloseConsole();
}

bool CZeltaConsole::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // F8 and F9 without Ctrl are consumed even when no send_to_main is set, so the edit never sees
    // them.
    if (!(key->modifiers() & Qt::ControlModifier) && (key->key() == Qt::Key_F8 || key->key() == Qt::Key_F9)) {
      if (env_.send_to_main) env_.send_to_main(key->key() == Qt::Key_F8 ? ID_VIEW_OUTPUT : ID_VIEW_CONSOLE);
      return true;
    }
    // Esc closes the console whatever the modifiers.
    if (key->key() == Qt::Key_Escape) {
      CloseConsole();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CZeltaConsole::Log(const std::wstring& text, int box, int icon) {
  // Messages are dropped when there is no log.
  if (env_.services.log != nullptr) env_.services.log->OutputMessage(text.c_str(), 1, box, icon, -1);
}

void CZeltaConsole::FocusEnd() {
  edit_->setFocus();
  // The caret goes to the end of the text, where the input line is, and is scrolled into view.
  QTextCursor c = edit_->textCursor();
  c.movePosition(QTextCursor::End);
  edit_->setTextCursor(c);
  edit_->ensureCursorVisible();
}

void CZeltaConsole::BackFromDialog() {
  // A closing dialog hands the activation to its owner, the main window,
  // which would then stand over the console.
  if (isVisible()) {
    raise();
    activateWindow();
  }
  FocusEnd();
}

void CZeltaConsole::SaveConsoleFile() {
  // Every line of the edit is gathered; ConsoleSaveText decides which are written and cuts the
  // long ones.
  std::vector<std::wstring> lines;
  for (int i = 0; i < edit_->LineCount(); ++i) lines.push_back(edit_->LineText(i));
  std::string text;
  // Checked before the dialog, so a console of no lines or of more than 1024 is refused without
  // asking for a name.
  if (!ConsoleSaveText(lines, &text)) {
    Log(L"Cannot save console content.\r\n", 1, kLogWarning);
    return;
  }
  FileQuestion q;
  q.open = false;
  q.confirm_overwrite = true;
  q.filter = kConsoleFilter;
  q.default_ext = L"txt";
  q.initial_name = L"*.txt";
  std::wstring path;
  if (!AskFile(env_.services, kDialogConsole, q, &path)) {
    BackFromDialog();
    return;
  }
  // A refusal names the file whole, with the system's reason.
  errno = 0;
  const int written = fl_replace_file(path.c_str(), text.data(), text.size());
  // Falls back to EIO when fl_replace_file reports a failure without setting errno, so the message
  // still carries a reason.
  const int error = errno != 0 ? errno : EIO;
  // A file that cannot be opened is logged as an error, any other failure as a warning.
  if (written == FL_REPLACE_CANNOT_OPEN) {
    Log(L"Cannot save console file: " + fl_reason_and_path(error, path) + L"\r\n", 1, kLogError);
  } else if (written != FL_REPLACE_OK) {
    Log(L"Cannot save console content.\r\n" + fl_reason_and_path(error, path) + L"\r\n", 1, kLogWarning);
  } else {
    // The count is the edit's lines, those too short to be written included.
    Log(L"Console file saved: " + std::to_wstring(lines.size()) + L" lines.\r\n", 0, 0);
  }
  BackFromDialog();
}

void CZeltaConsole::ReplayConsoleFile() {
  FileQuestion q;
  q.open = true;
  q.must_exist = true;
  q.filter = kConsoleFilter;
  q.default_ext = L"txt";
  q.initial_name = L"*.txt";
  std::wstring path;
  if (!AskFile(env_.services, kDialogConsole, q, &path)) {
    BackFromDialog();
    return;
  }
  // The file is checked before anything is cleared.
  std::string bytes;
  std::wstring reason;
  // Each refusal is logged and leaves the console's text and calculator as they were.
  switch (LoadConsoleFile(path, &bytes, &reason)) {
    case ConsoleFileError::None: break;
    case ConsoleFileError::CannotOpen:
      Log(L"Cannot read console file: " + reason + L": " + path + L"\r\n", 1, kLogWarning);
      BackFromDialog();
      return;
    case ConsoleFileError::InvalidSize:
      Log(L"Cannot read console file: invalid size.\r\n", 1, kLogWarning);
      BackFromDialog();
      return;
    case ConsoleFileError::ReadFailed:
      Log(L"Cannot read console file.\r\n", 1, kLogWarning);
      BackFromDialog();
      return;
  }
  Reset();
  // Parses with the edit's prompt, the one its saved lines begin with.
  const ConsoleReplay replay = ReadConsoleFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                               edit_->Prompt());
  // Each command is appended after the current prompt, run with the prompt's length passed to
  // ExecuteLine, and followed by a new prompt, as if typed and entered; results come from running,
  // not from the file.
  const int offset = static_cast<int>(edit_->Prompt().size());
  for (const std::wstring& command : replay.commands) {
    edit_->AppendText(command);
    edit_->ExecuteLine(offset);
    edit_->AppendPrompt();
  }
  // Reports the lines read, the one that stopped the reading included, not the number of commands
  // run.
  Log(L"Console file read: " + std::to_wstring(replay.lines) + L" lines.\r\n", 0, 0);
  BackFromDialog();
}

}  // namespace velamor
