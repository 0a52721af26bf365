#include "platform/app_printer_qt.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cmath>

namespace velamor {

AppPrinter::AppPrinter() = default;
AppPrinter::~AppPrinter() = default;

QPrinter* AppPrinter::Device() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return printer_.get();
}

PageSetupQuestion AppPrinter::PageSetup() const {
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
    if (printer->setPageLayout(QPageLayout(paper, orientation, margins, QPageLayout::Millimeter))) return true;
  }
  // Margins the printer cannot take: the paper and orientation still apply.
  const bool sized = printer->setPageSize(paper);
  printer->setPageOrientation(orientation);
  return sized;
}

}  // namespace velamor
