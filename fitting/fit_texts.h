// The texts of the analysis commands, the calculation dialog, the fitting
// session, its mask and options pages and the fit report. Qt-free.
#pragma once

namespace velamor::fitting {

// ---- Analysis commands ---------------------------------------------------------
inline constexpr wchar_t kCalcOpenError[] = L"Cannot show the calculation dialog: invalid data.\r\n";
inline constexpr wchar_t kFitOpenError[] = L"Cannot open the fitting session: invalid data.\r\n";
inline constexpr wchar_t kFitOpenMemory[] = L"Cannot open the fitting session: insufficient memory.\r\n";
inline constexpr wchar_t kReportOpenError[] = L"Cannot show the 'Fitting Report' dialog: invalid data.\r\n";

// ---- Calculation dialog -----------------------------------------------------------
inline constexpr wchar_t kCalcCaption[] = L"Calculation";
inline constexpr wchar_t kCalcBadPoints[] = L"Invalid number of points.\r\n";
inline constexpr wchar_t kCalcBadSweep[] = L"Invalid sweep value.\r\n";
inline constexpr wchar_t kCalcBadR[] = L"Invalid serial resistance value.\r\n";
inline constexpr wchar_t kCalcBadL[] = L"Invalid self value.\r\n";
inline constexpr wchar_t kCalcBadGlf[] = L"Invalid GLF value.\r\n";
inline constexpr wchar_t kCalcBadChf[] = L"Invalid CHF value.\r\n";
inline constexpr wchar_t kCalcBadC1[] = L"Invalid C1 value.\r\n";
inline constexpr wchar_t kCalcBadTau1[] = L"Invalid Tau1 value.\r\n";
inline constexpr wchar_t kCalcBadC2[] = L"Invalid C2 value.\r\n";
inline constexpr wchar_t kCalcBadTau2[] = L"Invalid Tau2 value.\r\n";
inline constexpr wchar_t kCalcError[] = L"Calculation error: \r\n";
inline constexpr wchar_t kCalcStopQuestion[] = L"Stop calculation ?";

// ---- Fitting session -----------------------------------------------------------------
inline constexpr wchar_t kFitterCaption[] = L"Fitter";
inline constexpr wchar_t kFitModelCaption[] = L"Fitting Parameters";
inline constexpr wchar_t kFitBadGraph[] = L"Fitting error: invalid graph.\r\n";
inline constexpr wchar_t kFitBadPoints[] = L"Fitting error: invalid number of points.\r\n";
inline constexpr wchar_t kFitError[] = L"Fitting error: \r\n";
inline constexpr wchar_t kFitMemory[] = L"Fitting error: insufficient memory.\r\n";
inline constexpr wchar_t kFitMasked[] = L"Fitting error: too many masked points.\r\n";
// A fit curve from 0 Hz or below has no logarithmic sweep.
inline constexpr wchar_t kFitBadInterval[] = L"Fitting error: invalid fitting interval.\r\n";
inline constexpr wchar_t kFitEngineError[] = L"An error occurred during fitting: \r\n";
inline constexpr wchar_t kFitStopQuestion[] = L"Stop calculations and end the fitting session ?";
inline constexpr wchar_t kFitInvalidTail[] = L"\r\nTry to give initial values or fix some parameters.";
// The engine's text when it converged.
inline constexpr wchar_t kFitDone[] = L"Done.";
// The engine's text when it stopped at its pass limit.
inline constexpr wchar_t kTooManyIterations[] = L"Too many iterations.";
// The names of the model's parameters r, L, GLF, CHF, C1, Tau1, C2, Tau2.
inline constexpr const wchar_t* kParameterNames[8] = {L"r", L"L", L"GLF", L"CHF", L"C1", L"Tau1", L"C2", L"Tau2"};
// The line after a fit that does not end "OK.": what to fix and at which
// value, "Fix L at 0 and GLF at 5.4766e-3 (the spectrum hardly determines
// GLF): or give them start values." ("...: or give it a start value." for
// one parameter).
inline constexpr wchar_t kFixHead[] = L"Fix ";
inline constexpr wchar_t kFixAt[] = L" at ";
inline constexpr wchar_t kFixHardly[] = L" (the spectrum hardly determines ";
inline constexpr wchar_t kFixOne[] = L": or give it a start value.";
inline constexpr wchar_t kFixMore[] = L": or give them start values.";
// The line where fixing what must change would leave nothing to fit: "Give
// C2 the start value 2.2e-10 and Tau2 the start value 1.02e-6: fixing them
// would leave nothing to fit." (", " between earlier names).
inline constexpr wchar_t kStartHead[] = L"Give ";
inline constexpr wchar_t kStartValue[] = L" the start value ";
inline constexpr wchar_t kStartOne[] = L": fixing it would leave nothing to fit.";
inline constexpr wchar_t kStartMore[] = L": fixing them would leave nothing to fit.";
// A second attempt that did not lower chi-square, whose first run stays.
inline constexpr wchar_t kSecondAttemptWorse[] = L"The second attempt did not lower chi-square.";
// A Fit over a point whose value the fit cannot use (not finite, or the
// model cannot be computed there): its row and column as the datasheet
// shows them, "Fitting error: row 21 holds F(Hz) = 1e+308, a value the fit
// cannot use.\r\nMask the point or correct its value.\r\n".
inline constexpr wchar_t kFitUnusableRow[] = L"Fitting error: row ";
inline constexpr wchar_t kFitUnusableHolds[] = L" holds ";
inline constexpr wchar_t kFitUnusableTail[] = L", a value the fit cannot use.\r\nMask the point or correct its value.\r\n";
// After the engine failed where the start's model swamps the measured
// values at one point: "... Change r or L." (the free parameters to
// change).
inline constexpr wchar_t kStartAtFault[] =
    L"The start values are at fault: at them the model outweighs the measured values. Change ";
// The check of the given values where their chi-square is not a number.
inline constexpr wchar_t kChiSquareUnknown[] = L"Chi\u00B2 cannot be computed at the given values.";
// The check of the given values where a fit curve's value is not a number.
inline constexpr wchar_t kFitCurveUnknown[] = L"The fit curve cannot be computed at the given values.";
// In place of the chi-square of a model whose fit result is not known.
inline constexpr wchar_t kChiSquareNotKnown[] = L"not known";

// ---- Mask and options pages ------------------------------------------------------------
inline constexpr wchar_t kMaskCaption[] = L"Mask and Smooth";
inline constexpr wchar_t kOptionsCaption[] = L"Fitting Options";
inline constexpr wchar_t kMaskOutside[] = L"Mask value outside range. Fixed.";
inline constexpr wchar_t kMaskInvalid[] = L"Invalid mask values. Fixed.";
inline constexpr wchar_t kMaskDone[] = L"Done.";

// ---- Fit report ---------------------------------------------------------------------------
inline constexpr wchar_t kReportCaption[] = L"Fit Report";

}  // namespace velamor::fitting
