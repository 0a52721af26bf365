// The calculation dialog's rules and the Calculate Admittance command: the
// range checks, the sweep into the measured columns, resizing with the undo
// of a failed one, OK and Cancel, and what the document keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitting/column_resize.h"
#include "fitting/fit_texts.h"
#include "support/owned_columns.h"

using namespace fit_test;

namespace {

// The values a new document's dialog starts with: 100 points swept from 100 Hz to 1e8 Hz with
// kNewParameters. The first table case shows they pass the check, so each other case changes one
// field and isolates that field's rule.
CalcFields GoodFields() {
  CalcFields f;
  f.points = 100;
  f.first = 100.0;
  f.last = 1e8;
  std::memcpy(f.parameters, kNewParameters, sizeof f.parameters);
  return f;
}

}  // namespace

// The table pins each bound from both sides. Points pass at 3 and 512 and fail at 2 and 513. The
// first frequency passes at 0.001 Hz and fails at 0.0009 Hz. The last passes at 1e10 Hz and fails
// at 1.1e10 Hz. A 1 to 1.5 Hz sweep is refused while 1 to 1.6 Hz is accepted.
TEST(CalcChecks, EachFieldAndItsMessage) {
  struct Case {
    const char* name;
    std::function<void(CalcFields&)> change;
    const wchar_t* message;  // null: accepted
  } cases[] = {
      {"new document values", [](CalcFields&) {}, nullptr},
      {"points 2", [](CalcFields& f) { f.points = 2; }, kCalcBadPoints},
      {"points 3", [](CalcFields& f) { f.points = 3; }, nullptr},
      {"points 512", [](CalcFields& f) { f.points = 512; }, nullptr},
      {"points 513", [](CalcFields& f) { f.points = 513; }, kCalcBadPoints},
      {"1 to 1.5 Hz", [](CalcFields& f) { f.first = 1, f.last = 1.5; }, kCalcBadSweep},
      {"1 to 1.6 Hz", [](CalcFields& f) { f.first = 1, f.last = 1.6; }, nullptr},
      {"from 0.001 Hz", [](CalcFields& f) { f.first = 0.001; }, nullptr},
      {"from 0.0009 Hz", [](CalcFields& f) { f.first = 0.0009; }, kCalcBadSweep},
      {"to 1e10 Hz", [](CalcFields& f) { f.last = 1e10; }, nullptr},
      {"to 1.1e10 Hz", [](CalcFields& f) { f.last = 1.1e10; }, kCalcBadSweep},
      {"r empty", [](CalcFields& f) { f.parameters[ML_PAR_R] = 0; }, kCalcBadR},
      {"r 1e10", [](CalcFields& f) { f.parameters[ML_PAR_R] = 1e10; }, nullptr},
      {"L 11", [](CalcFields& f) { f.parameters[ML_PAR_L] = 11; }, kCalcBadL},
      {"GLF 2e6", [](CalcFields& f) { f.parameters[ML_PAR_GLF] = 2e6; }, kCalcBadGlf},
      {"CHF 0.02", [](CalcFields& f) { f.parameters[ML_PAR_CHF] = 0.02; }, kCalcBadChf},
      {"C1 1e-17", [](CalcFields& f) { f.parameters[ML_PAR_C1] = 1e-17; }, kCalcBadC1},
      {"Tau1 1e-11", [](CalcFields& f) { f.parameters[ML_PAR_TAU1] = 1e-11; }, kCalcBadTau1},
      {"C2 NaN", [](CalcFields& f) { f.parameters[ML_PAR_C2] = std::nan(""); }, kCalcBadC2},
      {"Tau2 1001", [](CalcFields& f) { f.parameters[ML_PAR_TAU2] = 1001; }, kCalcBadTau2},
      {"points before sweep", [](CalcFields& f) { f.points = 1, f.first = 0; }, kCalcBadPoints},
  };
  // Each case starts again from GoodFields, so changes never accumulate. The last case breaks both
  // points and sweep and expects the points message, so points are checked first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcFields f = GoodFields();
    c.change(f);
    const wchar_t* got = CheckCalcFields(f);
    if (c.message == nullptr) {
      EXPECT_EQ(got, nullptr);
    } else {
      // ASSERT rather than EXPECT, so a null result stops the case before EXPECT_STREQ reads it.
      ASSERT_NE(got, nullptr);
      EXPECT_STREQ(got, c.message);
    }
  }
}

// The point counts run 200, then 50, then 100, so the columns are grown and also shrunk to a size
// below one they already had.
TEST(CalcApply, SweepResizesEachColumnAndFillsTheModel) {
  for (int points : {200, 50, 100}) {
    SCOPED_TRACE(points);
    FitDocument d;
    d.Calculate(kNewParameters, points, 100.0, 1e8);
    for (int c = 0; c < 3; ++c) ASSERT_EQ(d.measured(c)->length, points);
    // Frequencies are spaced evenly in log10. For 100 points the step is log10(1e6)/99 = 6/99, so
    // j = 0 gives 100 Hz and j = 99 gives 100 * 10^6 = 1e8 Hz.
    const double step = std::log10(1e8 / 100.0) / (points - 1);
    for (int j = 0; j < points; ++j) {
      const double f = 100.0 * std::pow(10.0, j * step);
      // F is compared within a few ulps, since pow may round differently from the document's own
      // computation. CP and G/w are compared exactly with the model functions evaluated at the
      // test's frequency.
      ASSERT_DOUBLE_EQ(d.measured(0)->values[j], f);
      ASSERT_EQ(d.measured(1)->values[j], ml_admittance_cp(kNewParameters, f));
      ASSERT_EQ(d.measured(2)->values[j], ml_admittance_gw(kNewParameters, f));
      for (int c = 0; c < 3; ++c) ASSERT_EQ(d.measured(c)->status[j], ML_POINT_VALID);
    }
    // Every column must also have its empty flag cleared once filled.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d.measured(c)->empty, 0);
  }
}

// Both rescale flags are zeroed first, so their reading of 1 afterwards can only come from Apply.
// A new document shows no plot view until the first Apply on placeholder data opens both.
TEST(CalcApply, PlaceholderDataShowsBothGraphsAndRescales) {
  FitDocument d;
  EXPECT_EQ(d.doc->FindView(kViewPlotA), nullptr);
  d.doc->SetRescaleFlag(0, 0);
  d.doc->SetRescaleFlag(1, 0);
  CalcModel calc(d.doc, d.measured(0), d.measured(1), d.measured(2), d.doc->GetBusyFlag());
  ASSERT_TRUE(calc.OnInitDialog(kNewParameters));
  ASSERT_TRUE(calc.Apply());
  EXPECT_NE(d.doc->FindView(kViewPlotA), nullptr);
  EXPECT_NE(d.doc->FindView(kViewPlotB), nullptr);
  EXPECT_EQ(d.doc->RescaleFlag(0), 1);
  EXPECT_EQ(d.doc->RescaleFlag(1), 1);
  EXPECT_EQ(calc.computed, 1);
  // modified stays 0 after Apply, while OnInitDialog on placeholder data leaves it 1 (see
  // CalcInit).
  EXPECT_EQ(calc.modified, 0);
  // A second Apply on real data leaves the rescale requests alone.
  d.doc->SetRescaleFlag(0, 0);
  ASSERT_TRUE(calc.Apply());
  EXPECT_EQ(d.doc->RescaleFlag(0), 0);
}

// Placeholder frequencies are not read back, so the fields keep 100, 100 Hz and 1e8 Hz. After a
// 40-point sweep from 10 Hz to 1e5 Hz, the fields come from the columns. The last frequency is
// compared loosely because it is computed through pow.
TEST(CalcInit, FieldsFromTheColumnsAndRefusals) {
  FitDocument d;
  // Placeholder frequencies are not valid points: the start values stay.
  CalcModel fresh(d.doc, d.measured(0), d.measured(1), d.measured(2), d.doc->GetBusyFlag());
  ASSERT_TRUE(fresh.OnInitDialog(kNewParameters));
  EXPECT_EQ(fresh.fields.points, 100);
  EXPECT_EQ(fresh.fields.first, 100.0);
  EXPECT_EQ(fresh.fields.last, 1e8);
  EXPECT_EQ(fresh.modified, 1);
  d.Calculate(kNewParameters, 40, 10.0, 1e5);
  CalcModel again(d.doc, d.measured(0), d.measured(1), d.measured(2), d.doc->GetBusyFlag());
  ASSERT_TRUE(again.OnInitDialog(kNewParameters));
  EXPECT_EQ(again.fields.points, 40);
  EXPECT_EQ(again.fields.first, 10.0);
  EXPECT_DOUBLE_EQ(again.fields.last, 1e5);
  // Refusals: a missing busy flag, a column of 2 points.
  d.host.log.entries.clear();
  // A null busy flag makes OnInitDialog refuse. Each refusal writes one log entry, which the
  // checks below count.
  CalcModel no_busy(d.doc, d.measured(0), d.measured(1), d.measured(2), nullptr);
  EXPECT_FALSE(no_busy.OnInitDialog(kNewParameters));
  DataColumn* cols[3] = {d.measured(0), d.measured(1), d.measured(2)};
  // A column count of 1 resizes only F, to 2 points, which is enough for OnInitDialog to refuse.
  ASSERT_TRUE(ResizeColumns(cols, 1, 2, &d.host.ctx));
  CalcModel short_f(d.doc, d.measured(0), d.measured(1), d.measured(2), d.doc->GetBusyFlag());
  EXPECT_FALSE(short_f.OnInitDialog(kNewParameters));
  ASSERT_EQ(d.host.log.entries.size(), 2u);
  for (const auto& e : d.host.log.entries) {
    EXPECT_EQ(e.text, kCalcOpenError);
    EXPECT_EQ(e.stamp, 1);
    EXPECT_EQ(e.box, 1);
    EXPECT_EQ(e.icon, 2);
  }
}

// ResizeColumns either resizes every listed column or, on failure, leaves all of them with their
// old length and values. The failure is reported through ctx.status and a non-empty ctx.message.
TEST(CalcResize, FailedResizeIsUndone) {
  MathContext ctx;
  ml_init(&ctx);
  velamor::testing::OwnedColumns owned(3, 10);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 10; ++i) owned[c].values[i] = c * 100 + i, owned[c].status[i] = ML_POINT_VALID;
  DataColumn* cols[3] = {&owned[0], &owned[1], &owned[2]};
  // Growing beyond the column limit fails in the first column.
  EXPECT_FALSE(ResizeColumns(cols, 3, ML_MAX_POINTS + 1, &ctx));
  EXPECT_NE(ctx.status, 0);
  EXPECT_NE(ctx.message[0], L'\0');
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(owned[c].length, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(owned[c].values[i], c * 100 + i);
  }
  // Each column is resized by its own length.
  ctx.status = 0;
  // F is shrunk to 5 and then all three columns grow to 12. F therefore gains new points from
  // index 5, while CP and G/w keep their 10 values (109 at index 9) and gain new points from index
  // 10.
  ASSERT_TRUE(ResizeColumns(cols, 1, 5, &ctx));
  ASSERT_TRUE(ResizeColumns(cols, 3, 12, &ctx));
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(owned[c].length, 12);
    EXPECT_EQ(owned[c].status[11], ML_POINT_NEW);
  }
  EXPECT_EQ(owned[0].status[5], ML_POINT_NEW);
  EXPECT_EQ(owned[1].values[9], 109);
}

// OK with no pending edit still computes once.
TEST(CalcClose, OkComputesPendingChangesAndKeepsAnEarlierApply) {
  FitDocument d;
  CalcModel calc(d.doc, d.measured(0), d.measured(1), d.measured(2), d.doc->GetBusyFlag());
  ASSERT_TRUE(calc.OnInitDialog(kNewParameters));
  // OK at once computes with the shown values.
  EXPECT_EQ(calc.OnOK(), CalcClose::CloseOk);
  EXPECT_EQ(calc.computed, 1);
  const double cp5 = d.measured(1)->values[5];
  // An edit with a bad field: OK reports it, stays open, keeps the Apply.
  calc.OnFieldChanged();
  calc.fields.parameters[ML_PAR_C1] = 2.0;
  d.host.log.entries.clear();
  EXPECT_EQ(calc.OnOK(), CalcClose::StayOpen);
  ASSERT_EQ(d.host.log.entries.size(), 1u);
  EXPECT_EQ(d.host.log.entries[0].text, kCalcBadC1);
  EXPECT_EQ(calc.computed, 1);
  EXPECT_EQ(d.measured(1)->values[5], cp5);
  EXPECT_EQ(calc.applied[ML_PAR_C1], kNewParameters[ML_PAR_C1]);
  // Cancel ends without computing; busy asks first.
  EXPECT_EQ(calc.OnCancel(), CalcClose::CloseCancel);
  *d.doc->GetBusyFlag() = 1;
  // The prompter answers No to the first question and Yes to the second. While busy, the first
  // Cancel therefore stays open and the second closes, and each asks the same Yes/No question.
  d.host.prompter.Answer(PromptAnswer::No).Answer(PromptAnswer::Yes);
  EXPECT_EQ(calc.OnCancel(), CalcClose::StayOpen);
  EXPECT_EQ(calc.OnCancel(), CalcClose::CloseCancel);
  ASSERT_EQ(d.host.prompter.messages.size(), 2u);
  EXPECT_EQ(d.host.prompter.messages[0].text, kCalcStopQuestion);
  EXPECT_EQ(d.host.prompter.messages[0].buttons, PromptButtons::YesNo);
  *d.doc->GetBusyFlag() = 0;
  // Plot Options alternates between the two graphs.
  EXPECT_EQ(calc.NextPlotOptions(), 0);
  EXPECT_EQ(calc.NextPlotOptions(), 1);
  EXPECT_EQ(calc.NextPlotOptions(), 0);
}

// First run: Apply with new parameters and 64 points, then a refused OK, then Cancel. The applied
// sweep and parameters stay, the document is marked calculated and modified, and the model's
// earlier fit result is marked unknown.
TEST(CalculateCommand, KeepsAComputedSpectrumAndRestoresOtherwise) {
  FitDocument d;
  ScriptedDialogs dialogs;
  AnalysisCommands commands([&] { return d.host.ActiveChildFrame(); }, &dialogs);
  EXPECT_TRUE(Enabled(&commands, ID_CALCULATE_ADMITTANCE));
  // A fit's result before: the calculated spectrum's parameters have none.
  d.model(0)->result = 4.12028e-11;
  d.model(0)->result_known = 1;
  // Computed, then a bad OK, then Cancel: the earlier Apply stays.
  const double changed[8] = {20.0, 1e-7, 1e-9, 2e-9, 1e-9, 1e-6, 1e-9, 1e-4};
  dialogs.calculation = [&](CZeltaDoc*, CalcModel* m) {
    std::memcpy(m->fields.parameters, changed, sizeof changed);
    m->fields.points = 64;
    EXPECT_TRUE(m->Apply());
    m->OnFieldChanged();
    m->fields.parameters[ML_PAR_R] = -1;
    EXPECT_EQ(m->OnOK(), CalcClose::StayOpen);
    EXPECT_EQ(m->OnCancel(), CalcClose::CloseCancel);
  };
  Exec(&commands, ID_CALCULATE_ADMITTANCE);
  EXPECT_EQ(d.measured(0)->length, 64);
  EXPECT_EQ(d.model(0)->parameters[ML_PAR_CHF], 2e-9);
  EXPECT_EQ(d.model(0)->parameters[ML_PAR_R], 20.0);
  EXPECT_EQ(d.doc->calculated, 1);
  EXPECT_TRUE(d.doc->IsModified());
  EXPECT_EQ(d.model(0)->result_known, 0);
  // A run without a calculation restores the record as it was.
  d.doc->SetModifiedFlag(false);
  d.model(0)->result_known = 1;
  const double cp3 = d.measured(1)->values[3];
  dialogs.calculation = [&](CZeltaDoc*, CalcModel* m) {
    m->fields.points = 10;
    m->fields.parameters[ML_PAR_CHF] = 5e-9;
    // Second run: the script changes fields and resizes the columns itself but clears computed.
    // The command must then restore the columns' length and values, the model's parameters and
    // result_known, and the unmodified state. One undo step remains and no redo step.
    ASSERT_TRUE(ResizeColumns(std::array<DataColumn*, 3>{d.measured(0), d.measured(1), d.measured(2)}.data(), 3, 10,
                              &d.host.ctx));
    m->computed = 0;
  };
  Exec(&commands, ID_CALCULATE_ADMITTANCE);
  EXPECT_EQ(d.measured(0)->length, 64);
  EXPECT_EQ(d.measured(1)->values[3], cp3);
  EXPECT_EQ(d.model(0)->parameters[ML_PAR_CHF], 2e-9);
  EXPECT_EQ(d.model(0)->result_known, 1);
  EXPECT_FALSE(d.doc->IsModified());
  EXPECT_TRUE(d.doc->CanUndo());
  EXPECT_FALSE(d.doc->CanRedo());
}

TEST(CalculateCommand, ACalculatedDocumentSavesTheBytesItsReopenedCopySaves) {
  // A new document calculated through the command (and once more fitted
  // with every parameter fixed), saved, opened and saved again: the two
  // files are the same to the byte.
  for (bool fitted : {false, true}) {
    SCOPED_TRACE(fitted ? "fitted" : "calculated");
    FitDocument d;
    ScriptedDialogs dialogs;
    AnalysisCommands commands([&] { return d.host.ActiveChildFrame(); }, &dialogs);
    dialogs.calculation = [&](CZeltaDoc*, CalcModel* m) { EXPECT_TRUE(m->Apply()); };
    Exec(&commands, ID_CALCULATE_ADMITTANCE);
    ASSERT_EQ(d.doc->calculated, 1);
    if (fitted) {
      auto s = d.Session(DOC_GRAPH_CAPACITANCE);
      for (int32_t& f : s->fields.fixed) f = 1;
      // A fit with every parameter fixed must still count as fitted; on failure the result text is
      // printed.
      s->Fit();
      ASSERT_EQ(s->fitted, 1) << ml_to_utf8(s->result_text.c_str());
    }
    doc_test::Scratch dir;
    d.host.prompter.ChooseFile(dir.wpath("first.vlm"));
    ASSERT_TRUE(d.doc->DoSave());
    // The second file is a copy so that Open reads a different path and creates a second document,
    // which the size check of 2 confirms.
    std::filesystem::copy_file(dir.path("first.vlm"), dir.path("second.vlm"));
    d.host.prompter.ChooseFile(dir.wpath("second.vlm"));
    Exec(&d.commands, ID_FILE_OPEN);
    ASSERT_EQ(d.host.Docs().size(), 2u);
    ASSERT_TRUE(d.host.Docs()[1]->DoSave());
    const std::vector<uint8_t> first = doc_test::read_bytes(dir.path("first.vlm"));
    const std::vector<uint8_t> second = doc_test::read_bytes(dir.path("second.vlm"));
    ASSERT_EQ(first.size(), second.size());
    // Every differing offset is collected with both byte values, so one failure shows all
    // differences at once.
    std::string differ;
    for (size_t i = 0; i < first.size(); ++i)
      if (first[i] != second[i])
        differ += " " + std::to_string(i) + ": " + std::to_string(first[i]) + "/" + std::to_string(second[i]);
    EXPECT_EQ(differ, "");
  }
}
