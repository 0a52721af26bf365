// The application's one printer: the desktop's default printer at high
// resolution (PDF output where the desktop has no print system). Every
// print, preview and page set-up of the program goes to this one, so a page
// set-up chosen once applies to all of them. Made on first use, after the
// Qt application exists.
#pragma once

#include <memory>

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

}  // namespace velamor
