// The mask and smooth page with its undo, the fitting options page and the
// fit report's text.
#include <gtest/gtest.h>

#include "fit_fixture.h"
#include "fitting/fit_mask.h"
#include "fitting/fit_options.h"
#include "fitting/fit_report.h"
#include "fitting/fit_texts.h"

using namespace fit_test;

namespace {

// Builds a 100-point spectrum from 100 upward with kNewParameters. It then opens a mask page over
// the three measured columns, passing the document's data-changed and busy flags, so each test
// starts from the page's initial fields.
struct MaskPage {
  MaskPage() {
    d.Calculate(kNewParameters, 100, 100.0, 1e8);
    cols = {d.measured(0), d.measured(1), d.measured(2)};
    mask = std::make_unique<FitMask>(d.doc, cols.data(), d.doc->DataChangedFlag(), d.doc->GetBusyFlag());
    mask->OnInitPage();
  }
  int Masked() const {
    int n = 0;
    // The low four bits of a status hold the point's state. Only column 1 is counted, over the
    // fixture's 100 points.
    for (int i = 0; i < 100; ++i) n += (d.measured(1)->status[i] & 0x0F) == ML_POINT_MASKED;
    return n;
  }
  FitDocument d;
  std::array<DataColumn*, 3> cols{};
  std::unique_ptr<FitMask> mask;
};

}  // namespace

// Initialisation takes the point count, the first frequency (100.0), the last frequency and order
// 2. Undo state is stored, but Undo stays disabled until a change is made.
TEST(FitMaskPage, StartsFromTheFrequencies) {
  MaskPage p;
  EXPECT_EQ(p.mask->fields.points, 100);
  EXPECT_EQ(p.mask->fields.from, 100.0);
  EXPECT_EQ(p.mask->fields.to, p.d.measured(0)->values[99]);
  EXPECT_EQ(p.mask->fields.order, 2);
  EXPECT_EQ(p.mask->undo_valid, 1);
  EXPECT_FALSE(p.mask->undo_enabled);
}

// The factors scale the first and last frequency. For example, "inside" gives from = 100 × 10 =
// 1000 and to = 1e8 × 0.1 = 1e7. A range the page rejects turns the mask box off and shows
// kMaskInvalid.
TEST(FitMaskPage, RangeCorrections) {
  struct Case {
    const char* name;
    double from, to;  // factors of the first and last frequency
    int mask_after;
    const wchar_t* status;
    bool some_masked;
  } cases[] = {
      {"inside", 10.0, 0.1, 1, kMaskDone, true},
      {"covers every point", 0.5, 2.0, 1, kMaskOutside, false},
      {"from below the data: clamped, still masked", 0.5, 0.1, 1, kMaskDone, true},
      {"to above the data: clamped, still masked", 10.0, 2.0, 1, kMaskOutside, true},
      {"from above to", 1e4, 1e-4 * 0.99, 0, kMaskInvalid, false},
      {"narrower than 1 % of the span", 1e5, 1e-3 * 1.0001, 0, kMaskInvalid, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskPage p;
    const double f0 = p.d.measured(0)->values[0];
    const double fn = p.d.measured(0)->values[99];
    p.mask->fields.mask = 1;
    p.mask->fields.from = f0 * c.from;
    p.mask->fields.to = fn * c.to;
    p.mask->MaskAndSmooth();
    EXPECT_EQ(p.mask->fields.mask, c.mask_after);
    EXPECT_EQ(p.mask->status_text, c.status);
    // Whatever the case, the bounds end up clamped within the data's own frequencies.
    EXPECT_GE(p.mask->fields.from, f0);
    EXPECT_LE(p.mask->fields.to, fn);
    EXPECT_EQ(p.Masked() > 0, c.some_masked);
  }
}

// Points 10 to 89 stay inside the range, so 0 to 9 and 90 to 99 are masked, which makes 20. Column
// 2's status shows that the mask reaches the other value column too.
TEST(FitMaskPage, FullPrecisionBoundsMaskExactly) {
  MaskPage p;
  // A bound that sits on a frequency keeps that point inside.
  p.mask->fields.mask = 1;
  p.mask->fields.from = p.d.measured(0)->values[10];
  p.mask->fields.to = p.d.measured(0)->values[89];
  p.mask->MaskAndSmooth();
  EXPECT_EQ(p.Masked(), 20);
  EXPECT_EQ(p.d.measured(1)->status[10] & 0x0F, ML_POINT_VALID);
  EXPECT_EQ(p.d.measured(2)->status[9] & 0x0F, ML_POINT_MASKED);
  EXPECT_EQ(*p.d.doc->DataChangedFlag(), 1);
  EXPECT_TRUE(p.mask->undo_enabled);
}

// Orders 0 and 21 lie outside 1 to 20. There the smooth box is cleared, the status is empty and
// the values are untouched; orders 1 and 20 do smooth.
TEST(FitMaskPage, SmoothingOrder) {
  for (int order : {0, 1, 20, 21}) {
    MaskPage p;
    const double before = p.d.measured(1)->values[50];
    p.mask->fields.smooth = 1;
    p.mask->fields.order = order;
    p.mask->MaskAndSmooth();
    const bool kept = order >= 1 && order <= 20;
    EXPECT_EQ(p.mask->fields.smooth, kept ? 1 : 0) << order;
    EXPECT_EQ(p.mask->status_text, kept ? kMaskDone : L"") << order;
    EXPECT_EQ(p.d.measured(1)->values[50] != before, kept) << order;
  }
}

TEST(FitMaskPage, UndoRestoresThePageStartOnce) {
  MaskPage p;
  const double cp50 = p.d.measured(1)->values[50];
  p.mask->fields.smooth = 1;
  p.mask->fields.mask = 1;
  p.mask->fields.from = p.d.measured(0)->values[20];
  p.mask->fields.to = p.d.measured(0)->values[80];
  // Running the page twice checks that Undo goes back to the page's start, not just to the last
  // run.
  p.mask->MaskAndSmooth();
  p.mask->MaskAndSmooth();
  ASSERT_NE(p.d.measured(1)->values[50], cp50);
  p.d.doc->SetRescaleFlag(0, 0);
  // Undo sets the rescale flag again, clears data-changed and keeps the column's id and name.
  p.mask->Undo();
  EXPECT_EQ(p.d.measured(1)->values[50], cp50);
  EXPECT_EQ(p.Masked(), 0);
  EXPECT_EQ(p.mask->status_text, kMaskDone);
  EXPECT_FALSE(p.mask->undo_enabled);
  EXPECT_EQ(*p.d.doc->DataChangedFlag(), 0);
  EXPECT_EQ(p.d.doc->RescaleFlag(0), 1);
  EXPECT_EQ(p.d.measured(1)->id, 2);
  EXPECT_STREQ(p.d.measured(1)->name, L"B");
  // A second Undo does nothing.
  p.mask->Undo();
  EXPECT_EQ(p.mask->status_text, L"");
}

// An out-of-range field falls back to the context's value, or to lambda 10. For example, 9
// iterations become 200, tol 0 becomes 1e-10 and reltol 2.0 becomes 1e-6. Values of 10 iterations
// and lambda 1e12 are kept.
TEST(FitOptionsPage, RangesAndWhereTheValuesGo) {
  struct Case {
    int iterations;
    double lambda, tol, reltol;
    int want_iterations;
    double want_lambda, want_tol, want_reltol;
  } cases[] = {
      {50, 0.01, 1e-9, 1e-8, 50, 0.01, 1e-9, 1e-8},
      {9, 1e-13, 0.0, 2.0, 200, 10.0, 1e-10, 1e-6},
      {513, 1e13, 2.220446049250313e-15, 1.0, 200, 10.0, 2.220446049250313e-15, 1.0},
      {10, 1e12, 1e-3, 1e-3, 10, 1e12, 1e-3, 1e-3},
  };
  for (const Case& c : cases) {
    MathContext ctx;
    ml_init(&ctx);
    ctx.tol = 1e-10;
    ctx.reltol = 1e-6;
    ctx.maxiter = 200;
    AppOptions settings{};
    settings.fit.iterations = 30;
    settings.fit.lambda = 10.0;
    settings.tol = 1e-7;
    settings.reltol = 1e-7;
    FitOptions page(settings);
    EXPECT_EQ(page.fields.max_iterations, 30);
    EXPECT_EQ(page.fields.tol, 1e-7);
    // OnApply reports false when no field differs from the settings.
    EXPECT_FALSE(page.OnApply(&settings, &ctx));  // nothing changed
    page.fields = {c.iterations, c.lambda, c.tol, c.reltol};
    page.OnFieldChanged();
    // Apply writes iterations, tol and reltol into both the settings and the context, then clears
    // changed.
    ASSERT_TRUE(page.OnApply(&settings, &ctx));
    EXPECT_EQ(settings.fit.iterations, c.want_iterations) << c.iterations;
    EXPECT_EQ(ctx.maxiter, c.want_iterations);
    EXPECT_EQ(settings.fit.lambda, c.want_lambda);
    EXPECT_EQ(settings.tol, c.want_tol);
    EXPECT_EQ(ctx.tol, c.want_tol);
    EXPECT_EQ(settings.reltol, c.want_reltol);
    EXPECT_EQ(ctx.reltol, c.want_reltol);
    EXPECT_EQ(page.changed, 0);
  }
  // A context limit beyond the fitting's range is held to it.
  MathContext ctx;
  ml_init(&ctx);
  ctx.maxiter = 5000;
  AppOptions settings{};
  settings.fit.lambda = 1.0;
  FitOptions page(settings);
  // A zero field takes the context's 5000, which is then held to 512.
  page.fields.max_iterations = 0;
  page.fields.lambda = 1.0;
  page.fields.tol = page.fields.reltol = 1e-8;
  page.OnFieldChanged();
  page.OnApply(&settings, &ctx);
  EXPECT_EQ(settings.fit.iterations, 512);
}

// The report puts two parameters per line with units and CRLF endings. A parameter whose free flag
// is 0 gets "(fixed)", and the Chi² line comes last.
TEST(FitReportText, EveryParameterAndTheResult) {
  MathContext ctx;
  ml_init(&ctx);
  FitModel m{};
  const double p[8] = {10.0, 1e-7, 1e-9, 2.5e-9, 1e-9, 1e-6, 0.0, 1e-4};
  std::memcpy(m.parameters, p, sizeof p);
  for (int32_t& f : m.free_flags) f = 1;
  m.free_flags[ML_PAR_C1] = 0;
  m.result = 3.25e-12;
  m.result_known = 1;
  const std::wstring head =
      L"Admittance Spectroscopy\r\n\r\nr (Ohms) = 10  ;  L (H) = 1e-7\r\nGLF (S) = 1e-9  ;  CHF (F) = 2.5e-9"
      L"\r\nC1 (F) = 1e-9 (fixed)  ;  Tau1 (s) = 1e-6\r\nC2 (F) = 0  ;  Tau2 (s) = 1e-4\r\n\r\nChi\u00B2 = ";
  EXPECT_EQ(FitReportText(&m, &ctx), head + L"3.25e-12\r\n");
  // A result that is not known is no number, whatever the record holds.
  for (double held : {1.0, 0.0, 3.25e-12}) {
    m.result = held;
    m.result_known = 0;
    EXPECT_EQ(FitReportText(&m, &ctx), head + L"not known\r\n") << held;
  }
}
