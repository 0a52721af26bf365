// The application printer's page set-up in millimetres: read back as set,
// standard papers recognised, unusable sizes refused, unusable margins
// leaving the paper and orientation applied.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPrinter>

#include <limits>

#include "platform/app_printer_qt.h"

namespace velamor {
namespace {

// Builds a set-up question from paper width and height in millimetres, the landscape flag and the
// four margins in the order left, top, right, bottom.
PageSetupQuestion PageSetupOf(double w, double h, bool landscape, double l, double t, double r, double b) {
  PageSetupQuestion q;
  q.paper_width_mm = w;
  q.paper_height_mm = h;
  q.landscape = landscape;
  q.margin_left_mm = l;
  q.margin_top_mm = t;
  q.margin_right_mm = r;
  q.margin_bottom_mm = b;
  return q;
}

TEST(AppPrinterTest, PageSetupReadsBackAsSet) {
  struct Case {
    PageSetupQuestion set;
    QPageSize::PageSizeId id;
  };
  // A4 and A5 sizes must be recognised as those standard papers, while 100 by 123 mm has no
  // standard id and reads back as Custom; the A5 case is given in portrait dimensions with the
  // landscape flag set, and reads back the same way.
  const Case cases[] = {
      {PageSetupOf(210.0, 297.0, false, 10, 11, 12, 13), QPageSize::A4},
      {PageSetupOf(148.0, 210.0, true, 20, 15, 10, 12), QPageSize::A5},
      {PageSetupOf(100.0, 123.0, false, 0, 0, 0, 0), QPageSize::Custom},
  };
  AppPrinter printer;
  // PDF output lets the page layout be set without an installed printer.
  printer.Device()->setOutputFormat(QPrinter::PdfFormat);
  for (const Case& c : cases) {
    printer.SetPageSetup(c.set);
    const PageSetupQuestion got = printer.PageSetup();
    EXPECT_EQ(printer.Device()->pageLayout().pageSize().id(), c.id);
    // Paper sizes may round by up to half a millimetre; margins must come back within 0.01 mm.
    EXPECT_NEAR(got.paper_width_mm, c.set.paper_width_mm, 0.5);
    EXPECT_NEAR(got.paper_height_mm, c.set.paper_height_mm, 0.5);
    EXPECT_EQ(got.landscape, c.set.landscape);
    EXPECT_NEAR(got.margin_left_mm, c.set.margin_left_mm, 0.01);
    EXPECT_NEAR(got.margin_top_mm, c.set.margin_top_mm, 0.01);
    EXPECT_NEAR(got.margin_right_mm, c.set.margin_right_mm, 0.01);
    EXPECT_NEAR(got.margin_bottom_mm, c.set.margin_bottom_mm, 0.01);
  }
}

TEST(AppPrinterTest, UnusableSetUpsLeaveWhatCannotApply) {
  AppPrinter printer;
  printer.Device()->setOutputFormat(QPrinter::PdfFormat);
  // A4 portrait with 10 mm margins is the baseline that each refused set-up must leave in place.
  printer.SetPageSetup(PageSetupOf(210.0, 297.0, false, 10, 10, 10, 10));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // No real paper: the printer stays as it was.
  for (const PageSetupQuestion& bad : {PageSetupOf(0.0, 297.0, true, 1, 1, 1, 1), PageSetupOf(210.0, -1.0, true, 1, 1, 1, 1),
                                       PageSetupOf(nan, 297.0, true, 1, 1, 1, 1)}) {
    // A zero, negative or NaN paper dimension makes ApplyPageSetup return false, and the width,
    // orientation and left margin stay as in the baseline.
    EXPECT_FALSE(ApplyPageSetup(printer.Device(), bad));
    const PageSetupQuestion got = printer.PageSetup();
    EXPECT_NEAR(got.paper_width_mm, 210.0, 0.5);
    EXPECT_FALSE(got.landscape);
    EXPECT_NEAR(got.margin_left_mm, 10.0, 0.01);
  }
  // Margins that cannot be: the paper and orientation still apply.
  for (const PageSetupQuestion& margins :
       {PageSetupOf(148.0, 210.0, true, -5, 1, 1, 1), PageSetupOf(148.0, 210.0, true, 1, nan, 1, 1)}) {
    // Resets to the baseline first, so the margins read back after a refused margin are the
    // baseline's 10 mm, while the paper becomes A5 landscape.
    printer.SetPageSetup(PageSetupOf(210.0, 297.0, false, 10, 10, 10, 10));
    printer.SetPageSetup(margins);
    const PageSetupQuestion got = printer.PageSetup();
    EXPECT_NEAR(got.paper_width_mm, 148.0, 0.5);
    EXPECT_TRUE(got.landscape);
    EXPECT_GE(got.margin_left_mm, 0.0);
    EXPECT_NEAR(got.margin_left_mm, 10.0, 0.01);
  }
  // A null device is refused.
  EXPECT_FALSE(ApplyPageSetup(nullptr, PageSetupOf(210.0, 297.0, false, 0, 0, 0, 0)));
}

}  // namespace
}  // namespace velamor
