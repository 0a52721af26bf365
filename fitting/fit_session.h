// The rules of the fitting session's parameters page (CFitterModel): the
// fitting interval, the fit curve, the usable points, the engine's run and
// its second attempt, the result check, the fit curves of both graphs, the
// report text on the graph, Guess and Reset; and what the document keeps
// when the session ends. The sheet and its page bind their widgets to
// FitFields and call these steps. Qt-free.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"
#include "shell/zelta_doc.h"

namespace velamor::fitting {

inline constexpr int kFitMinPoints = 7;
inline constexpr int kFitMaxPoints = 512;
inline constexpr int kFitMinUsable = 3;
inline constexpr int kFitRealChars = 20;
inline constexpr int kFitMaxTexts = 16;
// A report is placed only on a graph of at least this many pixels each way.
inline constexpr double kReportMinClient = 100.0;
// The pass limit of a Fit is held to this range whatever the settings say.
inline constexpr int kFitMinIterations = 1;
inline constexpr int kFitMaxIterations = 512;

// The format the parameters page writes its numbers in (tidied, see
// EditRealText), and the text of a value as the page writes it.
inline constexpr wchar_t kFitPageFormat[] = L"%.5e";
std::wstring PageNumberText(double value, MathContext* ctx);

// What the parameters page shows and gives back.
struct FitFields {
  int points = 0;          // points of the fit curve
  double from = 0.0;       // fitting interval, Hz
  double to = 0.0;
  double parameters[ML_FIT_MAX_PARAMETERS] = {};
  int32_t fixed[ML_FIT_MAX_PARAMETERS] = {};  // 1 = held fixed
  int32_t show_report = 0;
};

// Whether a value lies in the range the result check allows the parameter
// (bounds inclusive; C1 and Tau1 may also be exactly 0).
bool ParameterInRange(int parameter, double value);
// The value where it lies in the parameter's range, else the nearer bound
// (the lower one for a value that is not a number).
double HeldToRange(int parameter, double value);

// The result check of a fit: the text of the result field and whether all
// parameters lie in their ranges. `too_many` marks a fit that stopped at
// its pass limit ("Too many iterations." before its chi-square, whose
// errors are not known); `errors_known` false a converged fit whose
// standard errors could not be computed ("Done." and "The errors are not
// known.").
struct FitCheck {
  bool valid = false;
  std::wstring text;
};
FitCheck CheckFitResult(const FitModel* model, int iterations, bool too_many, MathContext* ctx,
                        bool errors_known = true);

// The fit result of the model at its parameters: the root of chi-square
// over the points of weight above 0 divided by their number less the free
// parameters; 1.0 when there are no more points than free parameters.
double FitResultAt(const FitModel* model, const double* x, const double* y, const double* weights, int n);


// The starting values guessed from the measured columns (points with
// finite values in all three only); only free parameters change, CHF never.
// A value that cannot be computed, or is not finite, leaves its parameter
// as it was. The relaxation peaks
// are looked for in G/w smoothed, so that a measurement's scatter does not
// hide them.
void GuessStartValues(const DataColumn* f, const DataColumn* cp, const DataColumn* gw, FitModel* model);

// The free parameters on which the model's values at the points do not
// depend at the model's parameters: a sum of squared derivatives of 0 (the
// engine's diagonal).
std::vector<int> UnseenParameters(const FitModel* model, const double* x, int n);
// The free parameters of `now` that still hold their value of `start`
// exactly: after a stop at the pass limit, the ones the fit never moved.
std::vector<int> UnmovedParameters(const FitModel* start, const FitModel* now);
// The result text with a line of advice on a line of its own at its end;
// unchanged without advice.
void AppendAdvice(FitCheck* check, const std::wstring& advice);
// The signs the model cannot see: where a negative time constant turned
// positive (on G/w the branch's C and Tau together) gives the same model
// values at the points to rounding, the model keeps the positive form.
void StorePositiveForms(FitModel* model, const double* x, int n);

// The report text that the graph carries for a fitted model.
std::wstring GraphReportText(const FitModel* model, MathContext* ctx);

// The pass limit a Fit starts from: the settings' limit held to 1..512.
int FitIterationLimit(int settings_limit);

class FitSession {
 public:
  // The graph (0 capacitance, 1 conductance), the document, its fitted
  // model for that graph, its measured and fit columns F, CP, G/w, its
  // data-changed and busy flags and one weight per measured point.
  FitSession(CZeltaDoc* doc, int graph, FitModel* model, DataColumn* const* data, DataColumn* const* fit,
             int32_t* data_changed, int32_t* busy, const double* weights);
  ~FitSession();
  FitSession(const FitSession&) = delete;
  FitSession& operator=(const FitSession&) = delete;

  // The sheet's set-up checks: false when the session cannot start.
  bool OnInitSheet() const;
  // The page's set-up: fit-curve points, the interval from the graph's
  // bottom axis and the model's values into the fields.
  void OnInitPage();
  // The fields into the fitted model (parameters, free flags).
  void ReadPage();
  // The fitted model into the fields.
  void ShowPage();

  void Fit();
  void Guess();
  void Reset();
  // Where the result field shows the chi-square of a fit whose result the
  // model no longer knows (the mask page changed the points since), it
  // says the chi-square is not known.
  void RefreshResultText();
  // OK or Cancel reaching the page: asks while busy; the sheet closes.
  void OnClose();

  // After the sheet closed: true when the document keeps a fit (the last
  // successful one is put back when a later Fit failed); false when the
  // document must restore its snapshot, after the graphs lost what the
  // session put on them.
  bool Finish();

  FitFields fields;
  int32_t fitted = 0;
  std::wstring result_text;
  int graph() const { return graph_; }
  FitModel* model() const { return model_; }
  // The device context the graph's legends are measured on, in the fonts
  // the graph views draw with, before a new report is placed below them
  // (the sheet lends one for its lifetime). Without one a new report goes
  // under the legend rectangles the graph holds from its last drawing.
  void SetLegendContext(DcContext* dc) { legend_dc_ = dc; }

 private:
  PlotRecord* Graph() const;
  void SetFromSettings();
  // Computes the fit curve over the interval with the model's parameters.
  void ComputeFitCurve();
  // The frequency of point j of the fit curve over the page's interval.
  double CurveFrequency(int j) const;
  // Whether the fit curves of both graphs have finite values at the
  // model's parameters.
  bool FitCurveFinite(const FitModel& model) const;
  void ReplaceFitCurves();
  void PutReportOnGraph(PlotRecord* graph);
  // The rectangle of a new report: below the legend box as the drawing
  // lays it out, left-aligned with the legends, or without a legend drawn
  // at the frame's top-left corner; see ClearReportRect.
  PlotRect NewReportRect(PlotRecord* graph, const PlotText& report);
  // The report at x1, y1 (client fractions) unless it would cover the start
  // of a curve; then the frame's top-right corner, then its bottom-right
  // one, the first where it covers no curve's start and not the legend box
  // (null: none drawn); x1, y1 when none is clear.
  PlotRect ClearReportRect(PlotRecord* graph, const PlotText& report, double x1, double y1,
                           const PlotHitRect* legend_box);
  // The check and the legend layout on the legend context; false without
  // a context or when the check failed.
  bool LayOutLegends(PlotRecord* graph);
  // The frame the graph is drawn in, its margins grown for the labels and
  // titles in the fonts of the legend context (the record's frame without
  // one).
  PlotRect DrawnFrame(PlotRecord* graph) const;
  int FindReport(const PlotRecord* graph) const;
  // How a run of the engine ended.
  enum class EngineEnd { kConverged, kPassLimit, kErrorsUnknown, kFailed, kRefused };
  // Runs the engine once over the usable points; false when its end is a
  // failure or a refusal before its first pass (ml_fit_end_kind). A run
  // stopped at its pass limit, or converged without its standard errors,
  // keeps the fit result at the parameters it reached.
  bool RunEngine(const double* x, const double* y, int n, int* iterations, EngineEnd* end);
  // One run and the check of its stored result; after a run that does not
  // end "OK." (or fails), `advice` says what to fix and at which value.
  // False when the engine's status is set.
  bool RunAndCheck(const double* x, const double* y, int n, FitCheck* check, std::wstring* advice);
  // The line after a fit that is not "OK.": what to fix and at which value
  // (FixesAfterFit), for the parameters outside their ranges, those the
  // spectrum hardly determines once these are held at their values, and
  // those of `unseen` (never moved, or not seen at all).
  std::wstring Advice(const std::vector<int>& unseen, const double* x, int n) const;
  // The same line for the values of `model`.
  std::wstring AdviceAt(const FitModel& model, const std::vector<int>& unseen, const double* x, int n) const;
  // The measured points a fit uses (neither F nor the graph's column masked
  // or empty); false when there is no memory for them.
  bool UsablePoints(std::vector<double>* x, std::vector<double>* y) const;
  // The model as the page gives it: the document's model with the fields'
  // parameters and free flags.
  FitModel PageModel() const;
  // A Fit without free parameters over the usable points x, y: the result
  // field checks the given values (their fit result, 0 iterations) and says
  // what to fix where they are outside their ranges. It counts as a fit
  // where their chi-square and both fit curves can be computed; else the
  // document keeps what it had.
  void CheckGivenValues(const FitModel& page, const std::vector<double>& x, const std::vector<double>& y);
  // The text that names the first usable point whose measured value the
  // fit cannot use: F or the graph's column not finite, the model (at the
  // page's values held to their ranges) or its derivatives not finite
  // there, the square of its residual not finite, or a measured value
  // that the fit cannot see past (OutweighingPointText); empty when every
  // point can be used. A point where only the start's model swamps the
  // others is not named: that is the start's fault, and the fit runs.
  std::wstring UnusablePointText(const FitModel& page) const;
  // A usable point's squared residual at the model's values, its measured
  // value's square, and the column it names (F where the model's value
  // makes the residual, else the graph's column); the same residual at the
  // least values of the ranges and the column that one names; and the
  // column whose value cannot be used at all (-1: none): F or the graph's
  // column not finite, the model or its derivatives not finite at F, or a
  // square not finite.
  struct PointSquare {
    int row;
    double square;
    double value_square;
    int column;
    double least_square;
    int least_column;
    int fault;
  };
  // The squares at the usable points, in row order, of the model at
  // `parameters`.
  std::vector<PointSquare> PointSquares(const FitModel& model, const double* parameters) const;
  // Where the squares' sum overflows, the first point whose square alone
  // exceeds the largest real shared among the points (there is one); else
  // the point whose measured value, or the model's least value at its
  // frequency, all other points lie below the rounding of. Empty when
  // there is none.
  std::wstring OutweighingPointText(const std::vector<PointSquare>& squares) const;
  // The point (index into `squares`) whose finite square of `which` all
  // others (each the larger of its own and its measured value's square)
  // lie below the rounding of; -1 when there is none.
  static int Outweighing(const std::vector<PointSquare>& squares, double PointSquare::*which);
  // After the engine failed from `start`: where one point's residual at
  // the start swamps all the others, the line that says the start is at
  // fault and names the free parameters to change (r and L where the
  // swamping goes with the series part, else every free one); else empty.
  std::wstring StartFaultText(const FitModel& start) const;
  // "Fitting error: row N holds <heading> = <value>, ..." for the point of
  // index `point` in column `column` of the measured data.
  std::wstring PointText(int point, int column) const;
  // A Fit refused after the page's checks, before the document changed:
  // the text in the result field, the output log and a box.
  void Refuse(const std::wstring& text);
  // The steps of Fit with free parameters over the usable points x, y:
  // engine, check, result; a failure puts back the model it found.
  void FitFreeParameters(const FitModel& page, const std::vector<double>& x, const std::vector<double>& y);
  // The fit columns resized to the page's points; false (reported) when
  // the library cannot, the columns then as they were.
  bool ResizeFitColumns();
  // After a run with invalid parameters: Guess and one more run, kept
  // unless its chi-square is higher than the first run's.
  void SecondAttempt(const double* x, const double* y, int n, FitCheck* check, std::wstring* advice);
  void Succeed();
  void KeepFit();
  void Fail(const wchar_t* text);
  void NoteGraphsBefore();
  void UndoGraphChanges();
  AppOptions& Settings() const;

  CZeltaDoc* doc_;
  int graph_;
  FitModel* model_;
  DataColumn* data_[3];
  DataColumn* fit_[3];
  int32_t* data_changed_;
  int32_t* busy_;
  const double* weights_;
  DcContext* legend_dc_ = nullptr;
  // The result field shows the chi-square of the model's known result.
  bool result_shown_ = false;

  // The data record of the last successful fit (the report on the graph
  // only ever changes with a successful fit).
  std::unique_ptr<DocumentData> kept_;
  bool has_kept_ = false;
  // The graphs as the session found them: whether each had its fit curve,
  // and its report text (index -1: none).
  bool had_fit_curve_[2] = {false, false};
  int report_before_index_ = -1;
  std::wstring report_before_;
};

}  // namespace velamor::fitting
