// The application's one printer: the desktop's default printer at high
// resolution (PDF output where the desktop has no print system). Every
// print, preview and page set-up of the program goes to this one, so a page
// set-up chosen once applies to all of them. Made on first use, after the
// Qt application exists.
#pragma once

#include <memory>
#include <string>

#include "platform/services.h"

class QPrinter;

namespace velamor {

class AppPrinter : public PageSetupTarget {
 public:
  AppPrinter();
  ~AppPrinter() override;
  AppPrinter(const AppPrinter&) = delete;
  AppPrinter& operator=(const AppPrinter&) = delete;

  QPrinter* Device();
  PageSetupQuestion PageSetup() const override;
  void SetPageSetup(const PageSetupQuestion& setup) override;

 private:
  mutable std::unique_ptr<QPrinter> printer_;
};

// A printer's paper, orientation and margins in millimetres, and back.
// Setting keeps the printer as it was when the paper is not a real size,
// and keeps its margins when the printer refuses the ones given.
PageSetupQuestion PageSetupOfPrinter(const QPrinter& printer);
bool ApplyPageSetup(QPrinter* printer, const PageSetupQuestion& setup);

// Why a job could not begin on the printer (the painter refused it): for a
// print to a file, the system's reason followed by the whole path; without
// a printer and without a file, that there is no print system.
std::wstring PrintFailureReason(const QPrinter& printer);

// The print question's answer on the printer: a file chosen makes the job a
// PDF file of that name; no file leaves the printer as the dialog set it.
void UsePrintAnswer(QPrinter* printer, const PrintQuestion& answer);

// False for a print to a file that names no file: there is nothing to
// print on (no print system). A painter is never begun on such a printer,
// since a refused begin leaves it active and refusing every later job.
bool PrinterHasOutput(const QPrinter& printer);

// What the log and the message box say of such a job: "Cannot print ",
// the thing printed ("graph", "datasheet"), ": " and the reason.
std::wstring PrintFailureText(const wchar_t* printed, const std::wstring& reason);

inline constexpr wchar_t kNoPrintSystemText[] = L"No print system is available.";

}  // namespace velamor
