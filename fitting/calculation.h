// The rules of the calculation dialog (CCalcDlg): a logarithmic frequency
// sweep and the eight model parameters computed into a document's three
// measured columns. The dialog binds its fields to CalcFields and calls
// these steps. Qt-free.
#pragma once

#include <cstdint>

#include "mathlib/mathlib.h"
#include "shell/zelta_doc.h"

namespace velamor::fitting {

inline constexpr int kCalcMinPoints = 3;
inline constexpr int kCalcMaxPoints = 512;
inline constexpr int kCalcPointsChars = 6;
inline constexpr int kCalcRealChars = 20;
inline constexpr int kCalcStartPoints = 100;
inline constexpr double kCalcStartFirst = 100.0;
inline constexpr double kCalcStartLast = 1e8;

// The values the dialog's fields show and give back.
struct CalcFields {
  int points = kCalcStartPoints;
  double first = kCalcStartFirst;  // Hz
  double last = kCalcStartLast;    // Hz
  double parameters[ML_FIT_MAX_PARAMETERS] = {};  // r, L, GLF, CHF, C1, Tau1, C2, Tau2
};

// What a button press leaves the dialog to do.
enum class CalcClose { StayOpen, CloseOk, CloseCancel };

// The first range check that fails, or null when all pass.
const wchar_t* CheckCalcFields(const CalcFields& fields);

class CalcModel {
 public:
  // The document, its three measured columns and its busy flag.
  CalcModel(CZeltaDoc* doc, DataColumn* f, DataColumn* cp, DataColumn* gw, int32_t* busy);

  // The set-up: false after "Cannot show the calculation dialog: invalid
  // data." was logged (the dialog must not run). Fills the fields from the
  // columns and the given parameters (fitted model 0's).
  bool OnInitDialog(const double* parameters);
  // An edit of any field.
  void OnFieldChanged() { modified = 1; }
  // Checks the fields and computes the spectrum; true when computed. A
  // failed check or calculation is logged, changes no column and keeps
  // what an earlier Apply computed.
  bool Apply();
  // OK: asks while busy, computes pending changes; a failed Apply keeps the
  // dialog open.
  CalcClose OnOK();
  CalcClose OnCancel();
  // The graph whose options Plot Options opens (0 capacitance, 1
  // conductance); the next press takes the other.
  int NextPlotOptions();

  CalcFields fields;
  int32_t modified = 0;
  int32_t computed = 0;
  int32_t toggle = 0;
  // The parameters of the last successful Apply: what the document keeps.
  double applied[ML_FIT_MAX_PARAMETERS] = {};

 private:
  bool Compute();
  void Fill();

  CZeltaDoc* doc_;
  DataColumn* columns_[3];
  int32_t* busy_;
};

}  // namespace velamor::fitting
