// Measured values that a fit cannot use, through the Fit Spectrum command
// as a user meets them: one value not a number, infinite or near the
// largest real in F, CP or G/w, on either graph, with and without Guess
// first, the result text's line followed as it reads and every parameter
// fixed at the end. The session names the first point it cannot use (its
// row and column as the datasheet shows them) instead of running the
// engine; no field ever shows a value that is not finite; the model never
// keeps a fit result that is not finite; and every document is saved and
// opened again with the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitting/analysis_commands.h"
#include "fitting/column_resize.h"
#include "fitting/fit_texts.h"
#include "shell/data_sets.h"
#include "support/fit_roads.h"

using namespace fit_test;

namespace {

const double kTruth[8] = {25.0, 2e-7, 5e-9, 2e-9, 4e-9, 3e-6, 1.5e-9, 2e-4};
constexpr int kPoints = 40;
// The bad value's point: the middle one, where Guess takes its defaults.
constexpr int kBadIndex = kPoints / 2;

struct BadKind {
  const char* name;
  double value;
};
const BadKind kKinds[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"+Inf", HUGE_VAL},
    {"-Inf", -HUGE_VAL},
    {"1e308", 1e308},
    {"-1e308", -1e308},
};
const char* const kColumnNames[3] = {"F", "CP", "G/w"};

// The Fit Spectrum command over a document of the program's host, its
// graph views shown, the session played by a script.
struct Commands {
  Commands() : target([this] { return d.host.ActiveChildFrame(); }, &dialogs) {}
  // Shows the graph's view and makes its frame the active one.
  void ShowGraph(int graph) {
    const int kind = graph == 0 ? kViewPlotA : kViewPlotB;
    d.host.ShowDocumentView(d.doc, kind, true);
    d.host.active = static_cast<doc_test::FakeFrame*>(d.doc->FindView(kind)->GetParentFrame());
  }
  FitDocument d;
  ScriptedDialogs dialogs;
  AnalysisCommands target;
};

// The graph views' automatic scale, as after an edit of the datasheet.
void Rescale(CZeltaDoc* doc) {
  for (PlotRecord* p : {doc->CapacitancePlot(), doc->ConductancePlot()}) {
    p->busy = 0;
    pl_autoscale(p);
    p->busy = 0;
  }
}

std::string Utf8(const std::wstring& s) { return ml_to_utf8(s.c_str()); }

// The words of a value as the program writes numbers (minus infinity with
// its sign).
std::wstring ValueWords(double v, MathContext* ctx) {
  wchar_t text[32] = L"";
  ml_format_real(text, 32, nullptr, nullptr, ctx, v);
  return text;
}

// The text of a Fit that meets a point it cannot use.
std::wstring UnusableText(int row, const std::wstring& heading, const std::wstring& value) {
  return L"Fitting error: row " + std::to_wstring(row) + L" holds " + heading + L" = " + value +
         L", a value the fit cannot use.\r\nMask the point or correct its value.\r\n";
}

bool SameBits(const double* a, const double* b, int n) { return std::memcmp(a, b, sizeof(double) * n) == 0; }

// Every value a user reads on the page, and the stored fit results, finite.
void ExpectPageFinite(const FitSession* s, const CZeltaDoc* doc, const std::string& when) {
  SCOPED_TRACE(when);
  for (int k = 0; k < 8; ++k)
    EXPECT_TRUE(std::isfinite(s->fields.parameters[k])) << kParameterNames[k] << " " << s->fields.parameters[k];
  EXPECT_TRUE(std::isfinite(s->fields.from));
  EXPECT_TRUE(std::isfinite(s->fields.to));
  for (int g = 0; g < 2; ++g) EXPECT_TRUE(std::isfinite(doc->Data()->models[g].result)) << "model " << g;
}

// The document read back holds what was saved: the measured and fit
// columns (values to the bit, status bytes) and both fitted models.
void ExpectSameDocument(const DocumentData* saved, const DocumentData* read) {
  for (int c = 0; c < 3; ++c) {
    for (const auto& [a, b] : {std::pair{&saved->data[c], &read->data[c]}, std::pair{&saved->fit[c], &read->fit[c]}}) {
      ASSERT_EQ(a->length, b->length) << "column " << c;
      EXPECT_TRUE(SameBits(a->values, b->values, a->length)) << "column " << c;
      EXPECT_EQ(std::memcmp(a->status, b->status, static_cast<size_t>(a->length)), 0) << "column " << c;
    }
  }
  for (int g = 0; g < 2; ++g) {
    const FitModel& a = saved->models[g];
    const FitModel& b = read->models[g];
    EXPECT_TRUE(SameBits(a.parameters, b.parameters, 8)) << "model " << g;
    EXPECT_EQ(std::memcmp(a.free_flags, b.free_flags, sizeof a.free_flags), 0) << "model " << g;
    EXPECT_TRUE(SameBits(&a.result, &b.result, 1)) << "model " << g << ": " << a.result << " / " << b.result;
  }
}


// The presses of a set-up: Guess when asked, Fit, then the line followed as
// it reads (each named value typed into its field and its Fixed box
// ticked), then Fit with every parameter fixed. `named`: the text every
// press must show, or empty where the fit can use every point.
std::vector<std::wstring> DrivePresses(FitSession* s, const CZeltaDoc* doc, velamor::testing::RecordingLog* log,
                                       bool guess, const std::wstring& named) {
  std::vector<std::wstring> texts;
  for (int k = 0; k < 8; ++k) s->fields.parameters[k] = kNewParameters[k];
  if (guess) {
    s->Guess();
    ExpectPageFinite(s, doc, "after Guess");
  }
  auto check_named = [&] {
    if (named.empty()) {
      EXPECT_EQ(s->result_text.find(kFitUnusableRow), std::wstring::npos) << Utf8(s->result_text);
      return;
    }
    EXPECT_EQ(s->result_text, named);
    EXPECT_EQ(s->fitted, 0);
    // The log and a box tell it too.
    EXPECT_EQ(log->entries.size(), 1u);
    if (!log->entries.empty()) {
      EXPECT_EQ(log->entries[0].text, named);
      EXPECT_EQ(log->entries[0].box, 1);
    }
  };
  for (int press = 0; press < 4; ++press) {
    log->entries.clear();
    s->Fit();
    texts.push_back(s->result_text);
    ExpectPageFinite(s, doc, "press " + std::to_string(press + 1));
    check_named();
    const auto fixes = fit_roads::fixes_of(s->result_text);
    if (!named.empty()) {
      EXPECT_TRUE(fixes.empty());
    }
    if (fixes.empty()) break;
    for (const auto& [k, value] : fixes) {
      EXPECT_GE(k, 0) << Utf8(s->result_text);
      if (k < 0) return texts;
      s->fields.parameters[k] = EditRealValue(value);
      s->fields.fixed[k] = 1;
    }
  }
  // Every parameter fixed: the check of the given values.
  for (int k = 0; k < 8; ++k) s->fields.fixed[k] = 1;
  log->entries.clear();
  s->Fit();
  texts.push_back(s->result_text);
  ExpectPageFinite(s, doc, "every parameter fixed");
  check_named();
  if (named.empty()) {
    EXPECT_EQ(s->fitted, 1);
    EXPECT_EQ(s->result_text.rfind(L"Chi\u00B2 = ", 0), 0u) << Utf8(s->result_text);
  }
  return texts;
}
}  // namespace

TEST(FitBadInput, EachSetUpNamesTheValueOrFitsAndReopensWithTheSameValues) {
  int setups = 0;
  for (int column = 0; column < 3; ++column)
    for (const BadKind& kind : kKinds)
      for (int graph = 0; graph < 2; ++graph)
        for (bool guess : {false, true}) {
          const std::string name = std::string(kColumnNames[column]) + " = " + kind.name + ", graph " +
                                   std::to_string(graph) + (guess ? ", Guess first" : "");
          SCOPED_TRACE(name);
          ++setups;
          Commands c;
          c.d.Calculate(kTruth, kPoints, 100.0, 1e7);
          c.ShowGraph(graph);
          c.d.measured(column)->values[kBadIndex] = kind.value;
          Rescale(c.d.doc);
          // The graph fits F and its own column: the bad value there is named.
          const bool named = column == DOC_COL_F || column == (graph == 0 ? DOC_COL_CP : DOC_COL_GW);
          wchar_t heading[DOC_HEADING_CHARS] = L"";
          ASSERT_EQ(c.d.doc->GetColumnHeading(DOC_SET_DATA, column, heading), 1);
          const std::wstring expected = UnusableText(kBadIndex + 1, heading, ValueWords(kind.value, &c.d.host.ctx));
          std::vector<std::wstring> texts;
          c.dialogs.session = [&](CZeltaDoc* doc, FitSession* s, FitMask*, FitOptions*) {
            ASSERT_EQ(s->graph(), graph);
            texts = DrivePresses(s, doc, &c.d.host.log, guess, named ? expected : L"");
          };
          Exec(&c.target, ID_FIT_SPECTRUM);
          EXPECT_EQ(c.dialogs.runs, 1);
          std::string presses;
          for (size_t i = 0; i < texts.size(); ++i) presses += std::to_string(i + 1) + ": " + Utf8(texts[i]) + "\n";
          SCOPED_TRACE(presses);
          for (int g = 0; g < 2; ++g) EXPECT_TRUE(std::isfinite(c.d.model(g)->result));

          // File > Save, then File > Open of that file.
          doc_test::Scratch dir;
          const std::wstring path = dir.wpath("bad.vlm");
          c.d.host.prompter.ChooseFile(path);
          c.d.host.log.entries.clear();
          if (!c.d.doc->DoSave()) {
            ADD_FAILURE() << "not saved: " << Utf8(c.d.host.log.All());
            continue;
          }
          // A copy, since Open of the document's own file only brings its
          // datasheet to the front.
          std::filesystem::copy_file(dir.path("bad.vlm"), dir.path("copy.vlm"));
          c.d.host.prompter.ChooseFile(dir.wpath("copy.vlm"));
          Exec(&c.d.commands, ID_FILE_OPEN);
          if (c.d.host.Docs().size() != 2u) {
            ADD_FAILURE() << "not opened: " << Utf8(c.d.host.log.All());
            continue;
          }
          ExpectSameDocument(c.d.doc->Data(), c.d.host.Docs()[1]->Data());
        }
  EXPECT_EQ(setups, 60);
}

TEST(FitBadInput, GuessFromABadValueAtAnyPointLeavesEveryParameterFinite) {
  // Guess takes its values from single points (the peaks, the first CP, the
  // middle one): a bad value at any of them, or in every row, must not
  // reach a field.
  for (int column = 0; column < 3; ++column)
    for (const BadKind& kind : kKinds)
      for (int row = -1; row < kPoints; ++row) {
        SCOPED_TRACE(std::string(kColumnNames[column]) + " = " + kind.name + ", " +
                     (row < 0 ? "every row" : "row " + std::to_string(row + 1)));
        FitDocument d;
        d.Calculate(kTruth, kPoints, 100.0, 1e7);
        for (int i = 0; i < kPoints; ++i)
          if (row < 0 || i == row) d.measured(column)->values[i] = kind.value;
        auto s = d.Session(DOC_GRAPH_CAPACITANCE);
        for (int k = 0; k < 8; ++k) s->fields.parameters[k] = kNewParameters[k];
        s->Guess();
        for (int k = 0; k < 8; ++k)
          EXPECT_TRUE(std::isfinite(s->fields.parameters[k])) << kParameterNames[k] << " " << s->fields.parameters[k];
      }
}

TEST(FitBadInput, TheFirstPointTheFitCannotUseIsNamedAsTheDatasheetShowsIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    int graph;
    // Bad values: column, index, value; a masked one is skipped.
    struct Bad {
      int column, index;
      double value;
      bool masked;
    } bad[2];
    uint8_t heading;  // the heading mode of the named column (0: as made)
    std::wstring text;
  } cases[] = {
      {"the first of two", 0, {{DOC_COL_CP, 30, nan, false}, {DOC_COL_F, 12, HUGE_VAL, false}}, 0,
       UnusableText(13, L"F(Hz)", L"\u221E")},
      {"a masked one is left out", 0, {{DOC_COL_F, 3, nan, true}, {DOC_COL_CP, 7, -HUGE_VAL, false}}, 0,
       UnusableText(8, L"CP (F)", L"-\u221E")},
      {"masked in the other column", 1, {{DOC_COL_CP, 3, nan, true}, {DOC_COL_GW, 3, 1e308, false}}, 0,
       UnusableText(4, L"G/w (F)", L"1e+308")},
      {"the model cannot be computed", 1, {{DOC_COL_F, 0, 1e200, false}, {DOC_COL_F, 1, 1e300, false}}, 0,
       UnusableText(1, L"F(Hz)", L"1e+200")},
      {"the residual's square overflows", 0, {{DOC_COL_CP, 39, -1e155, false}, {DOC_COL_CP, 39, -1e155, false}}, 0,
       UnusableText(40, L"CP (F)", L"-1e+155")},
      {"the heading by name and label", 0, {{DOC_COL_CP, 9, nan, false}, {DOC_COL_CP, 9, nan, false}},
       ML_HEADING_BOTH, UnusableText(10, L"[BY] CP (F)", L"?")},
      // Each squared residual is finite, their sum is not: the first of them.
      {"two squares overflow together", 0, {{DOC_COL_CP, 4, 1e154, false}, {DOC_COL_CP, 8, 1e154, false}}, 0,
       UnusableText(5, L"CP (F)", L"1e+154")},
      // The other 39 points together lie below the rounding of its square.
      {"one point outweighs all others", 0, {{DOC_COL_CP, 11, 1e100, false}, {DOC_COL_CP, 11, 1e100, false}}, 0,
       UnusableText(12, L"CP (F)", L"1e+100")},
      {"one point outweighs all others on G/w", 1,
       {{DOC_COL_GW, 25, -1e90, false}, {DOC_COL_GW, 25, -1e90, false}}, 0, UnusableText(26, L"G/w (F)", L"-1e+90")},
      // G/w holds GLF / (2 pi F): at 1e-308 Hz the model is what cannot be
      // used, and F is named.
      {"the model's value at F cannot be squared", 1, {{DOC_COL_F, 0, 1e-308, false}, {DOC_COL_F, 0, 1e-308, false}},
       0, UnusableText(1, L"F(Hz)", L"1e-308")},
      {"the model's value at F outweighs all others", 1,
       {{DOC_COL_F, 0, 1e-100, false}, {DOC_COL_F, 0, 1e-100, false}}, 0, UnusableText(1, L"F(Hz)", L"1e-100")},
  };
  for (const auto& c : cases) {
    for (bool every_fixed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (every_fixed ? ", every parameter fixed" : ""));
      FitDocument d;
      d.Calculate(kTruth, kPoints, 100.0, 1e7);
      for (const auto& b : c.bad) {
        d.measured(b.column)->values[b.index] = b.value;
        if (b.masked) d.measured(b.column)->status[b.index] = ML_POINT_MASKED;
      }
      if (c.heading != 0)
        for (int col = 0; col < 3; ++col)
          d.measured(col)->heading = static_cast<uint8_t>((d.measured(col)->heading & 0x0F) | c.heading);
      auto s = d.Session(c.graph);
      for (int k = 0; k < 8; ++k) {
        s->fields.parameters[k] = kTruth[k];
        s->fields.fixed[k] = every_fixed ? 1 : 0;
      }
      const FitModel before = *d.model(c.graph);
      s->Fit();
      EXPECT_EQ(s->result_text, c.text);
      EXPECT_EQ(s->fitted, 0);
      ASSERT_EQ(d.host.log.entries.size(), 1u);
      EXPECT_EQ(d.host.log.entries[0].text, c.text);
      // No run: the model keeps its result.
      EXPECT_TRUE(SameBits(&d.model(c.graph)->result, &before.result, 1));
    }
  }
}

TEST(FitBadInput, StartValuesTheModelCannotUseAreNotBlamedOnAPoint) {
  // A start value far outside its range makes the model infinite at every
  // point: that is the values' fault, and the fit runs and says what to fix.
  FitDocument d;
  d.Calculate(kTruth, kPoints, 100.0, 1e7);
  auto s = d.Session(DOC_GRAPH_CAPACITANCE);
  for (int k = 0; k < 8; ++k) s->fields.parameters[k] = kTruth[k];
  s->fields.parameters[ML_PAR_C2] = 1e308;
  s->Fit();
  EXPECT_EQ(s->result_text.find(kFitUnusableRow), std::wstring::npos) << Utf8(s->result_text);
  EXPECT_NE(s->result_text.find(kFixHead), std::wstring::npos) << Utf8(s->result_text);
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(std::isfinite(s->fields.parameters[k])) << kParameterNames[k];
}

TEST(FitBadInput, MaskingEachNamedPointLetsTheFitRun) {
  // Two CP values of 1e154 F: the first is named, masked, then the second
  // (which now outweighs all others), masked, and the fit runs.
  FitDocument d;
  d.Calculate(kTruth, kPoints, 100.0, 1e7);
  d.measured(DOC_COL_CP)->values[4] = d.measured(DOC_COL_CP)->values[8] = 1e154;
  auto s = d.Session(DOC_GRAPH_CAPACITANCE);
  for (int k = 0; k < 8; ++k) s->fields.parameters[k] = kNewParameters[k];
  s->Guess();
  for (int row : {5, 9}) {
    s->Fit();
    EXPECT_EQ(s->result_text, UnusableText(row, L"CP (F)", L"1e+154"));
    d.measured(DOC_COL_CP)->status[row - 1] = ML_POINT_MASKED;
  }
  s->Fit();
  EXPECT_EQ(s->result_text.find(kFitUnusableRow), std::wstring::npos) << Utf8(s->result_text);
  EXPECT_EQ(s->fitted, 1);
}

TEST(FitBadInput, GivenValuesWithoutAChiSquareAreNoFit) {
  // Every parameter fixed. C1 = C2 = 1e308 F (a user may type it) leave the
  // model no finite value at any point; every point masked leaves nothing
  // to compute chi-square over. Neither counts as a fit: the text says
  // why, never "OK.", and the fit columns and the model stay as they were.
  const std::wstring not_computed = L"Chi\u00B2 cannot be computed at the given values.";
  const struct {
    const char* name;
    double c;  // C1 and C2
    bool mask_all;
    std::wstring text;  // the result field begins so
    bool logged;
  } cases[] = {
      // Every parameter is fixed already: no line asks to fix one.
      {"C1 = C2 = 1e308", 1e308, false,
       not_computed + L"\r\nInvalid parameters: C1 C2 \r\nTry to give initial values or fix some parameters.", false},
      {"every point masked", kTruth[ML_PAR_C1], true, kFitMasked, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FitDocument d;
    d.Calculate(kTruth, kPoints, 100.0, 1e7);
    if (c.mask_all)
      for (int i = 0; i < kPoints; ++i) d.measured(DOC_COL_F)->status[i] = ML_POINT_MASKED;
    d.doc->SetModifiedFlag(false);
    const FitModel before = *d.model(DOC_GRAPH_CAPACITANCE);
    const std::vector<double> fit_cp(d.fit(DOC_COL_CP)->values, d.fit(DOC_COL_CP)->values + d.fit(DOC_COL_CP)->length);
    auto s = d.Session(DOC_GRAPH_CAPACITANCE);
    for (int k = 0; k < 8; ++k) {
      s->fields.parameters[k] = kTruth[k];
      s->fields.fixed[k] = 1;
    }
    s->fields.parameters[ML_PAR_C1] = s->fields.parameters[ML_PAR_C2] = c.c;
    s->Fit();
    EXPECT_EQ(s->result_text.substr(0, c.text.size()), c.text) << Utf8(s->result_text);
    EXPECT_EQ(s->result_text.find(kFixHead), std::wstring::npos) << Utf8(s->result_text);
    EXPECT_EQ(s->result_text.find(L"OK."), std::wstring::npos) << Utf8(s->result_text);
    EXPECT_EQ(s->result_text.find(L"Chi\u00B2 = "), std::wstring::npos) << Utf8(s->result_text);
    EXPECT_EQ(d.host.log.entries.empty(), !c.logged);
    EXPECT_EQ(s->fitted, 0);
    const FitModel* m = d.model(DOC_GRAPH_CAPACITANCE);
    EXPECT_TRUE(SameBits(m->parameters, before.parameters, 8));
    EXPECT_TRUE(SameBits(&m->result, &before.result, 1));
    EXPECT_EQ(m->result_known, 0);
    ASSERT_EQ(d.fit(DOC_COL_CP)->length, static_cast<int>(fit_cp.size()));
    EXPECT_TRUE(SameBits(d.fit(DOC_COL_CP)->values, fit_cp.data(), d.fit(DOC_COL_CP)->length));
    EXPECT_FALSE(d.doc->IsModified());
    // The session ends without a fit: the document is restored.
    EXPECT_FALSE(s->Finish());
  }
}

TEST(FitBadInput, GivenValuesWithoutAFitCurveAreNoFit) {
  // A fitting interval from 1e-307 Hz (the graph's axis widened so far)
  // and GLF = 1000 S with r = L = 0: CP does not depend on GLF, so its
  // chi-square is computed, but G/w = GLF / (2 pi F) overflows at the fit
  // curve's first point. No fit: the fit columns and the model stay.
  FitDocument d;
  d.Calculate(kTruth, kPoints, 100.0, 1e7);
  d.doc->CapacitancePlot()->axis[PL_AXIS_BOTTOM].minimum = 1e-307;
  const FitModel before = *d.model(DOC_GRAPH_CAPACITANCE);
  const std::vector<double> fit_gw(d.fit(DOC_COL_GW)->values, d.fit(DOC_COL_GW)->values + d.fit(DOC_COL_GW)->length);
  auto s = d.Session(DOC_GRAPH_CAPACITANCE);
  for (int k = 0; k < 8; ++k) {
    s->fields.parameters[k] = kTruth[k];
    s->fields.fixed[k] = 1;
  }
  s->fields.parameters[ML_PAR_R] = s->fields.parameters[ML_PAR_L] = 0.0;
  s->fields.parameters[ML_PAR_GLF] = 1000.0;
  s->fields.from = 1e-307;
  s->Fit();
  EXPECT_EQ(s->result_text, L"The fit curve cannot be computed at the given values.") << Utf8(s->result_text);
  EXPECT_EQ(s->fitted, 0);
  EXPECT_TRUE(SameBits(d.model(DOC_GRAPH_CAPACITANCE)->parameters, before.parameters, 8));
  ASSERT_EQ(d.fit(DOC_COL_GW)->length, static_cast<int>(fit_gw.size()));
  EXPECT_TRUE(SameBits(d.fit(DOC_COL_GW)->values, fit_gw.data(), d.fit(DOC_COL_GW)->length));
  // From 1e-300 Hz the curve is finite, and the values are a fit.
  s->fields.from = 1e-300;
  s->Fit();
  EXPECT_EQ(s->fitted, 1) << Utf8(s->result_text);
  for (int j = 0; j < d.fit(DOC_COL_GW)->length; ++j) EXPECT_TRUE(std::isfinite(d.fit(DOC_COL_GW)->values[j])) << j;
}

TEST(FitBadInput, TheManualShowsTheTextAsTheProgramWritesIt) {
  // The fitting chapter's example: a frequency of 1e308 Hz in row 21.
  std::ifstream in(std::string(VELAMOR_TEST_DATA) + "/../../manual/03-fitting.md");
  ASSERT_TRUE(in.good());
  std::wstring example;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Fitting error: row ", 0) != 0) continue;
    std::string next;
    std::getline(in, next);
    example = std::wstring(line.begin(), line.end()) + L"\r\n" + std::wstring(next.begin(), next.end()) + L"\r\n";
  }
  FitDocument d;
  d.Calculate(kTruth, kPoints, 100.0, 1e7);
  d.measured(DOC_COL_F)->values[kBadIndex] = 1e308;
  auto s = d.Session(DOC_GRAPH_CAPACITANCE);
  s->Fit();
  EXPECT_EQ(s->result_text, example);
}

TEST(FitBadInput, AStartThatSwampsOnePointIsNotBlamedOnIt) {
  // A capacitor's G/w measured at 11 points from 1 kHz, fitted from r = 0
  // and an L that puts the series resonance of the start on the point of
  // 60 kHz (row 8): there the model at the start outweighs every measured
  // value, but the measurement is an ordinary one. The fit runs, from there
  // as from L 9 % further off.
  const double f[11] = {1e3, 2e3, 4e3, 6e3, 1e4, 2e4, 4e4, 6e4, 1e5, 2e5, 4e5};
  const double measured[8] = {1.0, 1e-9, 1e-6, 9e-5, 3e-5, 2e-4, 1e-5, 5e-3};
  const double w2 = 39.47841760435743 * f[7] * f[7];
  double start[8] = {0.0, 6.59e-8, 1e-9, 0.0, 1e-12, 1e-6, 1e-12, 1e-4};
  start[ML_PAR_CHF] = 1.0 / (w2 * start[ML_PAR_L]) -
                      start[ML_PAR_C1] / (1.0 + w2 * start[ML_PAR_TAU1] * start[ML_PAR_TAU1]) -
                      start[ML_PAR_C2] / (1.0 + w2 * start[ML_PAR_TAU2] * start[ML_PAR_TAU2]);
  const std::wstring failed = std::wstring(kFitEngineError) + L"Parameters evaluation error.\r\n";
  const std::wstring at_fault = L"The start values are at fault: at them the model outweighs the measured values. ";
  const struct {
    const char* name;
    double l_share;
    bool engine_fails;     // a weight the engine cannot use makes it fail
    std::vector<int> held;
    std::wstring text;     // the whole result field after a failure
  } cases[] = {
      {"on the resonance", 1.0, false, {}, L""},
      {"L 9 % further off", 1.09, false, {}, L""},
      {"on the resonance, the engine fails", 1.0, true, {}, failed + at_fault + L"Change r or L."},
      {"r and L held", 1.0, true, {ML_PAR_R, ML_PAR_L}, failed + at_fault + L"Change GLF, CHF, C1, Tau1, C2 or Tau2."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FitDocument d;
    DataColumn* cols[3] = {d.measured(0), d.measured(1), d.measured(2)};
    ASSERT_TRUE(ResizeColumns(cols, 3, 11, &d.host.ctx));
    for (int i = 0; i < 11; ++i) {
      d.measured(0)->values[i] = f[i];
      d.measured(1)->values[i] = ml_admittance_cp(measured, f[i]);
      d.measured(2)->values[i] = ml_admittance_gw(measured, f[i]);
      for (DataColumn* col : cols) col->status[i] = ML_POINT_VALID;
    }
    for (DataColumn* col : cols) col->empty = 0;
    Rescale(d.doc);
    auto s = d.Session(DOC_GRAPH_CONDUCTANCE);
    for (int k = 0; k < 8; ++k) s->fields.parameters[k] = start[k];
    s->fields.parameters[ML_PAR_L] *= c.l_share;
    for (int k : c.held) s->fields.fixed[k] = 1;
    if (c.engine_fails) d.weights[2] = HUGE_VAL;
    s->Fit();
    EXPECT_EQ(s->result_text.find(kFitUnusableRow), std::wstring::npos) << Utf8(s->result_text);
    if (!c.engine_fails) {
      EXPECT_EQ(s->fitted, 1) << Utf8(s->result_text);
      EXPECT_TRUE(d.host.log.entries.empty());
      continue;
    }
    EXPECT_EQ(s->fitted, 0);
    EXPECT_EQ(s->result_text, c.text) << Utf8(s->result_text);
    ASSERT_FALSE(d.host.log.entries.empty());
    EXPECT_EQ(d.host.log.entries[0].text, c.text);
  }
  // A failure from a start that swamps no point says what to fix instead.
  FitDocument d;
  d.Calculate(kTruth, kPoints, 100.0, 1e7);
  auto s = d.Session(DOC_GRAPH_CAPACITANCE);
  for (int k = 0; k < 8; ++k) s->fields.parameters[k] = kTruth[k] * 1.2;
  d.weights[2] = HUGE_VAL;
  s->Fit();
  EXPECT_EQ(s->result_text.rfind(failed, 0), 0u) << Utf8(s->result_text);
  EXPECT_EQ(s->result_text.find(at_fault), std::wstring::npos) << Utf8(s->result_text);
}
