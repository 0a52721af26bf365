#include "platform/prompter_qt.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/app_printer_qt.h"
#include "platform/wait_cursor_qt.h"

namespace velamor {

namespace {

QString Stripped(const std::wstring& text) {
  QString s = QString::fromStdWString(text);
  s.remove(QLatin1Char('\r'));
  return s;
}

QMessageBox::Icon BoxIcon(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonSet {
  QMessageBox::StandardButton buttons[3];
  int count;
};

ButtonSet Buttons(PromptButtons b) {
  switch (b) {
    case PromptButtons::Ok: return {{QMessageBox::Ok}, 1};
    case PromptButtons::OkCancel: return {{QMessageBox::Ok, QMessageBox::Cancel}, 2};
    case PromptButtons::YesNo: return {{QMessageBox::Yes, QMessageBox::No}, 2};
    case PromptButtons::YesNoCancel: return {{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, 3};
    case PromptButtons::RetryCancel: return {{QMessageBox::Retry, QMessageBox::Cancel}, 2};
  }
  return {{QMessageBox::Ok}, 1};
}

PromptAnswer AnswerOf(QMessageBox::StandardButton b, PromptButtons set) {
  switch (b) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Retry: return PromptAnswer::Retry;
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    default: break;
  }
  // The close box: Cancel where there is one, else the only button.
  return set == PromptButtons::Ok ? PromptAnswer::Ok : set == PromptButtons::YesNo ? PromptAnswer::No
                                                                                    : PromptAnswer::Cancel;
}

// A box's label wraps its lines at blanks only, so a run of text without
// one that is wider than the label (a path) would run past the box's edge.
// Such a run gets line breaks of its own: after a "/" in the last half of
// what fits, else where the width ends. The text loses no character.
QString WrappedRuns(const QString& text, const QFontMetrics& metrics, int width) {
  QString out;
  out.reserve(text.size() + text.size() / 16);
  int run_start = 0;
  qreal run_width = 0;
  int slash = -1;  // just after the last "/" of the run on this line
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char(' ') || c == QLatin1Char('\n')) {
      out += c;
      run_start = static_cast<int>(out.size());
      run_width = 0;
      slash = -1;
      continue;
    }
    const qreal advance = metrics.horizontalAdvance(c);
    if (run_width + advance > width && static_cast<int>(out.size()) > run_start) {
      const int length = static_cast<int>(out.size()) - run_start;
      const int at = slash > run_start + length / 2 ? slash : static_cast<int>(out.size());
      out.insert(at, QLatin1Char('\n'));
      run_start = at + 1;
      run_width = metrics.horizontalAdvance(out.mid(run_start));
      slash = -1;
    }
    out += c;
    run_width += advance;
    if (c == QLatin1Char('/')) slash = static_cast<int>(out.size());
  }
  return out;
}

// The width a box gives its label at most where its text wraps: half the
// screen, up to 500 pixels, the box's own width, less a tenth for its icon
// and margins.
int BoxTextWidth(const QWidget* box) {
  const QScreen* screen = box->screen() != nullptr ? box->screen() : QGuiApplication::primaryScreen();
  const int half = screen != nullptr ? screen->availableGeometry().width() / 2 : 500;
  return std::min(half, 500) * 9 / 10;
}

}  // namespace

int ScreenDpiY() {
  if (QScreen* s = QGuiApplication::primaryScreen()) return int(std::lround(s->logicalDotsPerInchY()));
  return 96;
}

QStringList QtNameFilters(const std::wstring& filter) {
  QStringList parts = QString::fromStdWString(filter).split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i].trimmed();
    const QString patterns = parts[i + 1].trimmed();
    if (desc.isEmpty() && patterns.isEmpty()) break;
    if (patterns.isEmpty()) {  // the description names its patterns itself
      out << desc;
      continue;
    }
    // A description that names its patterns in parentheses gets them again
    // in Qt's form (blank-separated), or Qt would read "*.a;*.b" as one.
    const int paren = desc.lastIndexOf(QLatin1Char('('));
    if (paren > 0 && desc.endsWith(QLatin1Char(')'))) desc = desc.left(paren).trimmed();
    QString qt_patterns = patterns;
    qt_patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << QStringLiteral("%1 (%2)").arg(desc, qt_patterns);
  }
  return out;
}

QFont QFontFromLogFont(const LogFont& lf, int dpi_y) {
  QFont f;
  f.setFamily(QString::fromWCharArray(lf.face, int(wcsnlen(lf.face, 32))));
  int pixels = lf.height < 0 ? -lf.height : lf.height;
  if (pixels == 0) pixels = int(std::lround(10.0 * dpi_y / 72.0));
  f.setPixelSize(pixels);
  const int weight = lf.weight <= 0 ? 400 : lf.weight > 900 ? 900 : lf.weight;
  f.setWeight(QFont::Weight(weight < 100 ? 100 : weight));
  f.setItalic(lf.italic != 0);
  f.setUnderline(lf.underline != 0);
  f.setStrikeOut(lf.strike_out != 0);
  return f;
}

LogFont LogFontFromQFont(const QFont& font, int dpi_y) {
  LogFont lf;
  int pixels = font.pixelSize();
  if (pixels <= 0) pixels = int(std::lround(font.pointSizeF() * dpi_y / 72.0));
  lf.height = -pixels;
  lf.weight = font.weight();
  lf.italic = font.italic() ? 1 : 0;
  lf.underline = font.underline() ? 1 : 0;
  lf.strike_out = font.strikeOut() ? 1 : 0;
  const std::wstring face = font.family().toStdWString();
  const size_t n = face.size() < 31 ? face.size() : 31;
  wmemcpy(lf.face, face.data(), n);
  lf.face[n] = L'\0';
  return lf;
}

QtPrompter::QtPrompter(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}

QWidget* QtPrompter::Owner() const {
  if (owner_)
    if (QWidget* w = owner_()) return w;
  return QApplication::activeWindow();
}

PromptAnswer QtPrompter::Message(const MessageQuestion& q) {
  WaitCursor::Suspend no_wait;
  QWidget* owner = Owner();
  QString caption = QString::fromStdWString(q.caption);
  if (caption.isEmpty()) caption = owner ? owner->window()->windowTitle() : QApplication::applicationDisplayName();
  QMessageBox box(BoxIcon(q.icon), caption, QString(), QMessageBox::NoButton, owner);
  // The whole text, wrapped inside the box.
  const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  box.setText(WrappedRuns(Stripped(q.text), label != nullptr ? label->fontMetrics() : box.fontMetrics(),
                          BoxTextWidth(&box)));
  const ButtonSet set = Buttons(q.buttons);
  for (int i = 0; i < set.count; ++i) {
    QPushButton* b = box.addButton(set.buttons[i]);
    if (i == q.default_button) box.setDefaultButton(b);
  }
  box.exec();
  return AnswerOf(box.standardButton(box.clickedButton()), q.buttons);
}

bool QtPrompter::File(const FileQuestion& q, std::wstring* path) {
  WaitCursor::Suspend no_wait;
  QFileDialog dlg(Owner(), QString::fromStdWString(q.title));
  dlg.setAcceptMode(q.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dlg.setFileMode(q.open && q.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!q.open && !q.confirm_overwrite) dlg.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = QtNameFilters(q.filter);
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  if (!q.default_ext.empty()) dlg.setDefaultSuffix(QString::fromStdWString(q.default_ext));
  if (!q.initial_folder.empty()) dlg.setDirectory(QString::fromStdWString(q.initial_folder));
  const QString initial = QString::fromStdWString(q.initial_name);
  // A pattern such as "*.vlm" is no file name to propose.
  if (!initial.isEmpty() && !initial.contains(QLatin1Char('*'))) dlg.selectFile(initial);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  if (path) *path = QFileInfo(dlg.selectedFiles().first()).absoluteFilePath().toStdWString();
  return true;
}

bool QtPrompter::Font(LogFont* font) {
  WaitCursor::Suspend no_wait;
  const int dpi = ScreenDpiY();
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font ? QFontFromLogFont(*font, dpi) : QFont(), Owner());
  if (!ok) return false;
  if (font) *font = LogFontFromQFont(chosen, dpi);
  return true;
}

bool QtPrompter::Color(ColorRef* color, ColorRef custom[16]) {
  WaitCursor::Suspend no_wait;
  if (custom)
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
      const ColorRef c = custom[i];
      QColorDialog::setCustomColor(i, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
  const ColorRef start = color ? *color : 0;
  const QColor chosen = QColorDialog::getColor(
      QColor(int(start & 0xFF), int((start >> 8) & 0xFF), int((start >> 16) & 0xFF)), Owner());
  if (custom)
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
      const QColor c = QColorDialog::customColor(i);
      custom[i] = ColorRef(c.red()) | ColorRef(c.green()) << 8 | ColorRef(c.blue()) << 16;
    }
  if (!chosen.isValid()) return false;
  if (color) *color = ColorRef(chosen.red()) | ColorRef(chosen.green()) << 8 | ColorRef(chosen.blue()) << 16;
  return true;
}

}  // namespace velamor

namespace velamor {

bool QtPrompter::Print(PrintQuestion* q) {
  if (q == nullptr || printer_ == nullptr) return false;
  WaitCursor::Suspend no_wait;
  // Left to itself the dialog proposes a file in the current folder (the
  // data folder) or the file of the last job; a job that goes to a file
  // already is given the proposed file before the dialog reads it.
  const QString proposed = QString::fromStdWString(q->output_file);
  if (!proposed.isEmpty() && printer_->outputFormat() == QPrinter::PdfFormat) printer_->setOutputFileName(proposed);
  QPrintDialog dialog(printer_, Owner());
  dialog.setMinMax(q->min_page, q->max_page);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  // The dialog's file field, which "..." opens in, also while a printer is
  // chosen (the file then waits for its "Print to File" choice).
  if (!proposed.isEmpty())
    if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) field->setText(proposed);
  if (dialog.exec() != QDialog::Accepted) return false;
  q->from_page = printer_->fromPage();
  q->to_page = printer_->toPage();
  q->output_file = printer_->outputFormat() == QPrinter::PdfFormat ? printer_->outputFileName().toStdWString()
                                                                   : std::wstring();
  return true;
}

bool QtPrompter::PageSetup(PageSetupQuestion* q) {
  if (q == nullptr || printer_ == nullptr) return false;
  WaitCursor::Suspend no_wait;
  ApplyPageSetup(printer_, *q);
  QPageSetupDialog dialog(printer_, Owner());
  if (dialog.exec() != QDialog::Accepted) return false;
  *q = PageSetupOfPrinter(*printer_);
  return true;
}

}  // namespace velamor
