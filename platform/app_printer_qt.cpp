/*
 * Connects the app's page-setup and print answers to a Qt QPrinter. AppPrinter creates its
 * high-resolution QPrinter on first use. PageSetupOfPrinter reads the page layout in millimetres,
 * and ApplyPageSetup writes one back; if the printer rejects the margins, it still applies the
 * paper and orientation. After a failed print, PrintFailureReason builds the message. For a PDF
 * file it probes the path by opening it for append.
 */
#include "platform/app_printer_qt.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "filelib/filelib.h"
#include "mathlib/mathlib.h"

namespace velamor {

AppPrinter::AppPrinter() = default;
AppPrinter::~AppPrinter() = default;

QPrinter* AppPrinter::Device() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return printer_.get();
}

PageSetupQuestion AppPrinter::PageSetup() const {
  // Device may create the printer, so this const read can allocate the QPrinter; hence the
  // const_cast.
  return PageSetupOfPrinter(*const_cast<AppPrinter*>(this)->Device());
}

void AppPrinter::SetPageSetup(const PageSetupQuestion& setup) { ApplyPageSetup(Device(), setup); }

PageSetupQuestion PageSetupOfPrinter(const QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
  const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  PageSetupQuestion q;
  q.paper_width_mm = paper.width();
  q.paper_height_mm = paper.height();
  q.landscape = layout.orientation() == QPageLayout::Landscape;
  q.margin_left_mm = margins.left();
  q.margin_top_mm = margins.top();
  q.margin_right_mm = margins.right();
  q.margin_bottom_mm = margins.bottom();
  return q;
}

namespace {

bool UsableLength(double mm) { return std::isfinite(mm) && mm > 0.0; }
bool UsableMargin(double mm) { return std::isfinite(mm) && mm >= 0.0; }

}  // namespace

bool ApplyPageSetup(QPrinter* printer, const PageSetupQuestion& setup) {
  // Paper lengths must be finite and above 0, while margins may be 0; bad paper leaves the printer
  // untouched.
  if (printer == nullptr || !UsableLength(setup.paper_width_mm) || !UsableLength(setup.paper_height_mm)) return false;
  // A size close to a standard paper becomes that paper, with its name.
  const QPageSize paper(QSizeF(setup.paper_width_mm, setup.paper_height_mm), QPageSize::Millimeter, QString(),
                        QPageSize::FuzzyMatch);
  if (!paper.isValid()) return false;
  const QPageLayout::Orientation orientation = setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  const bool margins_usable = UsableMargin(setup.margin_left_mm) && UsableMargin(setup.margin_top_mm) &&
                              UsableMargin(setup.margin_right_mm) && UsableMargin(setup.margin_bottom_mm);
  if (margins_usable) {
    const QMarginsF margins(setup.margin_left_mm, setup.margin_top_mm, setup.margin_right_mm, setup.margin_bottom_mm);
    // Returns true only when the whole layout, margins included, is accepted; otherwise it falls
    // through to the partial apply below.
    if (printer->setPageLayout(QPageLayout(paper, orientation, margins, QPageLayout::Millimeter))) return true;
  }
  // Margins the printer cannot take: the paper and orientation still apply.
  const bool sized = printer->setPageSize(paper);
  printer->setPageOrientation(orientation);
  // The result reflects only the paper size; a margin of -1 skips straight here.
  return sized;
}

namespace {

// The system's answer when the file is opened for writing as a print to it
// opens it: 0 when it can be opened after all (then nothing is left behind
// that was not there before).
int WriteErrorOf(const std::wstring& path) {
  // A path-length error is returned before the file system is touched.
  if (const int error = fl_path_length_error(path.c_str()); error != 0) return error;
  const std::string name = ml_to_utf8(path.c_str());
  struct stat before;
  const bool existed = ::stat(name.c_str(), &before) == 0;
  errno = 0;
  // O_APPEND without O_TRUNC leaves an existing file's contents intact, while O_CREAT may create a
  // new one.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  // If open fails without setting errno, EIO stands in.
  if (fd < 0) return errno != 0 ? errno : EIO;
  ::close(fd);
  // The probe removes the file only if stat found nothing before, so an existing file is kept.
  if (!existed) ::unlink(name.c_str());
  return 0;
}

}  // namespace

std::wstring PrintFailureReason(const QPrinter& printer) {
  const std::wstring path = printer.outputFileName().toStdWString();
  if (printer.outputFormat() == QPrinter::PdfFormat && !path.empty()) {
    const int error = WriteErrorOf(path);
    // If the probe opens the file, the print still failed, so EIO is reported with the path.
    return fl_reason_and_path(error != 0 ? error : EIO, path);
  }
  if (printer.outputFormat() == QPrinter::NativeFormat && printer.isValid()) {
    const std::wstring name = printer.printerName().toStdWString();
    return L"The printer \"" + name + L"\" cannot print.";
  }
  // Reached when the output is neither a named PDF file nor a valid native printer.
  return kNoPrintSystemText;
}

void UsePrintAnswer(QPrinter* printer, const PrintQuestion& answer) {
  if (printer == nullptr || answer.output_file.empty()) return;
  const QString file = QString::fromStdWString(answer.output_file);
  // An answer naming the PDF file already in use changes nothing.
  if (printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName() == file) return;
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
}

bool PrinterHasOutput(const QPrinter& printer) {
  // Only PDF output without a file name counts as having no output.
  return printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

std::wstring PrintFailureText(const wchar_t* printed, const std::wstring& reason) {
  // A null name prints as empty, and the line ends in CRLF.
  return std::wstring(L"Cannot print ") + (printed != nullptr ? printed : L"") + L": " + reason + L"\r\n";
}

}  // namespace velamor
