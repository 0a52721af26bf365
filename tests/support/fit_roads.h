// Spectra as measurements depart from the admittance model, for the roads a
// user takes through the fitting session: Guess, Fit with every parameter
// free, then the result text's line followed as it reads. The spectra a user
// brings seldom have an all-free optimum inside the parameters' ranges:
//
//   leads_l    leads whose inductance the instrument's correction
//              over-subtracted: a small negative L in truth;
//   leads_cp   a lossy sample whose lowest frequencies the correction left
//              with a phase error, so that CP there is negative;
//   single     one relaxation where the model has two (C1 = 0 in truth);
//   gw_chf     a G/w without series effects, which hardly sees CHF;
//   cp_glf     a CP without series effects, which hardly sees GLF;
//   ferrite    a CP of a lossy, high-permittivity sample;
//
// each on 50 to 200 points over four to seven decades, with 0.2 % and with
// 1 % of scatter on CP and G/w (fixed seeds). Each road names its graph and
// whether its spectrum lacks one relaxation branch, which the informed
// set-up then holds at 0.
//
// A road is driven through the fitting session as a user drives the page
// (DriveRoad): Guess, Fit with every parameter free, then the line that
// says what to fix followed as it reads, each named value typed into its
// field and its Fixed box ticked, press after press; InformedChiSquare is
// what a user who knows the sample reaches instead. The session runs on a
// document of its own host, without windows or test framework, so that the
// benchmarks drive the same roads as the tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitting/column_resize.h"
#include "fitting/fit_session.h"
#include "fitting/fit_texts.h"
#include "mathlib/mathlib.h"
#include "shell/edit_real.h"
#include "shell/zelta_doc.h"
#include "support/fit_families.h"
#include "support/fit_problems.h"
#include "support/windowless_host.h"

namespace fit_roads {

struct Spectrum {
  const char* name;
  int code;           // the graph the road fits: ML_MODEL_CP or ML_MODEL_GW
  double truth[8];    // r, L, GLF, CHF, C1, Tau1, C2, Tau2
  int points;
  double first, last;  // Hz
  // A phase error of the measured admittance, in radians: CP loses phase x
  // G/w and G/w gains phase x CP, which matters where the loss is large.
  double phase;
  bool one_branch;  // one relaxation only, in branch 2 (C1 = Tau1 = 0)
};

inline const Spectrum kSpectra[] = {
    {"leads_l/cp", ML_MODEL_CP, {0.0, -8e-8, 2e-8, 5e-11, 2e-10, 1e-4, 1e-10, 1e-6}, 120, 100.0, 1e7, 0.0, false},
    {"leads_l/gw", ML_MODEL_GW, {0.0, -8e-8, 2e-8, 5e-11, 2e-10, 1e-4, 1e-10, 1e-6}, 80, 1e3, 1e7, 0.0, false},
    {"leads_cp/cp", ML_MODEL_CP, {0.0, 0.0, 1e-5, 2e-11, 5e-11, 1e-3, 3e-11, 1e-5}, 150, 10.0, 1e7, 2e-3, false},
    {"single/cp", ML_MODEL_CP, {0.0, 0.0, 1e-9, 1e-10, 0.0, 0.0, 4e-10, 5e-5}, 100, 10.0, 1e6, 0.0, true},
    {"single/gw", ML_MODEL_GW, {0.0, 0.0, 5e-9, 1e-10, 0.0, 0.0, 4e-10, 5e-5}, 200, 1.0, 1e7, 0.0, true},
    {"gw_chf/gw", ML_MODEL_GW, {0.0, 0.0, 2e-9, 3e-10, 1e-9, 1e-4, 5e-10, 1e-7}, 50, 100.0, 1e8, 0.0, false},
    {"cp_glf/cp", ML_MODEL_CP, {0.0, 0.0, 5e-7, 2e-10, 1.5e-9, 3e-4, 6e-10, 2e-6}, 100, 10.0, 1e7, 0.0, false},
    {"ferrite/cp", ML_MODEL_CP, {0.0, 0.0, 1e-3, 2e-10, 5e-8, 1e-6, 1e-8, 1e-8}, 160, 100.0, 1e8, 0.0, false},
};

inline constexpr double kScatters[2] = {0.002, 0.01};

struct Road {
  std::string name;
  const Spectrum* spectrum = nullptr;
  double scatter = 0.0;
  // The measured columns: frequency, CP and G/w.
  std::vector<double> f, cp, gw;
};

inline Road make_road(const Spectrum& s, double scatter, uint32_t seed) {
  Road r;
  r.spectrum = &s;
  r.scatter = scatter;
  r.name = std::string(s.name) + (scatter < 0.005 ? "/0.2%" : "/1%");
  fit_problems::Random rnd(seed);
  double truth[8];
  for (int k = 0; k < 8; ++k) truth[k] = s.truth[k];
  for (int i = 0; i < s.points; ++i) {
    const double f = s.first * std::pow(s.last / s.first, double(i) / (s.points - 1));
    const double cp = ml_admittance_cp(truth, f), gw = ml_admittance_gw(truth, f);
    r.f.push_back(f);
    r.cp.push_back((cp - s.phase * gw) * (1.0 + scatter * rnd.normal()));
    r.gw.push_back((gw + s.phase * cp) * (1.0 + scatter * rnd.normal()));
  }
  return r;
}

// Every road: each spectrum with each scatter, from seeds of their own.
inline std::vector<Road> all() {
  std::vector<Road> out;
  uint32_t seed = 3001;
  for (const Spectrum& s : kSpectra)
    for (double scatter : kScatters) out.push_back(make_road(s, scatter, seed++));
  return out;
}

// ---- The roads through the session ------------------------------------------

// What one press of Fit showed.
struct Press {
  std::wstring text;  // the result text, or the message of a failed fit
  bool failed = false;
  bool ok = false;         // ends "OK."
  bool converged = false;  // ends "OK." without "Too many iterations."
  double chisq = 0.0;      // at the fitted model, over the measured points
  double parameters[8] = {};  // the fitted model's parameters after the press
  // The line's fixes: each parameter (-1 where an item cannot be read) and
  // its value as written.
  std::vector<std::pair<int, std::wstring>> fixes;
  // The start values of a line that begins "Give ", the same way.
  std::vector<std::pair<int, std::wstring>> starts;
  int free_count = 0;  // the free parameters the press fitted
};

inline std::vector<std::wstring> lines_of(const std::wstring& text) {
  std::vector<std::wstring> lines;
  for (size_t at = 0;;) {
    const size_t end = text.find(L"\r\n", at);
    lines.push_back(text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
    if (end == std::wstring::npos) return lines;
    at = end + 2;
  }
}

inline int parameter_index(const std::wstring& name) {
  for (int k = 0; k < 8; ++k)
    if (name == velamor::fitting::kParameterNames[k]) return k;
  return -1;
}

// The items of the line that begins "Fix ": "X at V", apart by ", " or
// " and ", up to the bracket or the colon.
inline std::vector<std::pair<int, std::wstring>> fixes_of(const std::wstring& text) {
  using namespace velamor::fitting;
  std::vector<std::pair<int, std::wstring>> fixes;
  for (const std::wstring& line : lines_of(text)) {
    if (line.rfind(kFixHead, 0) != 0) continue;
    std::wstring list = line.substr(std::wcslen(kFixHead));
    list = list.substr(0, std::min(list.find(L" ("), list.find(L':')));
    for (size_t at = 0;;) {
      const size_t comma = list.find(L", ", at), word = list.find(L" and ", at);
      const size_t end = std::min(comma, word);
      const std::wstring item = list.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
      const size_t where = item.find(kFixAt);
      if (where == std::wstring::npos) fixes.push_back({-1, item});
      else fixes.push_back({parameter_index(item.substr(0, where)), item.substr(where + std::wcslen(kFixAt))});
      if (end == std::wstring::npos) break;
      at = end + (end == comma ? 2 : 5);
    }
  }
  return fixes;
}

// The items of the line that begins "Give ": "X the start value V", apart
// by ", " or " and ", up to the colon.
inline std::vector<std::pair<int, std::wstring>> starts_of(const std::wstring& text) {
  using namespace velamor::fitting;
  std::vector<std::pair<int, std::wstring>> starts;
  for (const std::wstring& line : lines_of(text)) {
    if (line.rfind(kStartHead, 0) != 0) continue;
    std::wstring list = line.substr(std::wcslen(kStartHead));
    list = list.substr(0, list.find(L':'));
    for (size_t at = 0;;) {
      const size_t comma = list.find(L", ", at), word = list.find(L" and ", at);
      const size_t end = std::min(comma, word);
      const std::wstring item = list.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
      const size_t where = item.find(kStartValue);
      if (where == std::wstring::npos) starts.push_back({-1, item});
      else starts.push_back({parameter_index(item.substr(0, where)), item.substr(where + std::wcslen(kStartValue))});
      if (end == std::wstring::npos) break;
      at = end + (end == comma ? 2 : 5);
    }
  }
  return starts;
}

// A document holding a road's measured spectrum and a session over the
// road's graph, every parameter free at a new document's values.
class RoadFit {
 public:
  explicit RoadFit(const Road& road) : road_(road), doc(&host) {
    using namespace velamor;
    doc.OnNewDocument();
    DataColumn* m = doc.Data()->data;
    const int n = static_cast<int>(road.f.size());
    DataColumn* cols[3] = {&m[0], &m[1], &m[2]};
    fitting::ResizeColumns(cols, 3, n, &host.ctx);
    for (int i = 0; i < n; ++i) {
      m[0].values[i] = road.f[i];
      m[1].values[i] = road.cp[i];
      m[2].values[i] = road.gw[i];
      for (DataColumn* c : cols) c->status[i] = ML_POINT_VALID;
    }
    for (PlotRecord* p : {doc.CapacitancePlot(), doc.ConductancePlot()}) {
      p->busy = 0;
      pl_autoscale(p);
      p->busy = 0;
    }
    graph = road.spectrum->code == ML_MODEL_GW ? DOC_GRAPH_CONDUCTANCE : DOC_GRAPH_CAPACITANCE;
    DataColumn* fit[3] = {&doc.Data()->fit[0], &doc.Data()->fit[1], &doc.Data()->fit[2]};
    weights.assign(static_cast<size_t>(n), 1.0);
    session = std::make_unique<fitting::FitSession>(&doc, graph, &doc.Data()->models[graph], cols, fit,
                                                    doc.DataChangedFlag(), doc.GetBusyFlag(), weights.data());
    session->OnInitPage();
    for (int i = 0; i < 8; ++i) {
      session->fields.parameters[i] = fit_families::kNewDocument[i];
      session->fields.fixed[i] = 0;
    }
  }

  const FitModel* model() const { return &doc.Data()->models[graph]; }

  // Chi-square of the fitted model over the measured points.
  double chi_square() const {
    const std::vector<double>& y = graph == DOC_GRAPH_CONDUCTANCE ? road_.gw : road_.cp;
    double p[8];
    std::memcpy(p, model()->parameters, sizeof p);
    double sum = 0.0;
    for (size_t i = 0; i < road_.f.size(); ++i) {
      const double dy = y[i] - ml_fit_function(model()->code, p, road_.f[i], 8);
      sum += dy * dy;
    }
    return sum;
  }

  // One press of Fit, the page read as it shows its values, and what the
  // press showed.
  Press fit() {
    for (double& v : session->fields.parameters)
      v = velamor::EditRealValue(velamor::fitting::PageNumberText(v, &host.ctx));
    host.log.texts.clear();
    int free_count = 0;
    for (int32_t fixed : session->fields.fixed) free_count += fixed == 0 ? 1 : 0;
    session->Fit();
    Press p;
    p.free_count = free_count;
    p.failed = session->fitted == 0;
    p.text = p.failed && !host.log.texts.empty() ? host.log.texts.front() : session->result_text;
    for (const std::wstring& line : lines_of(p.text)) p.ok = p.ok || line == L"OK.";
    p.converged = p.ok && p.text.rfind(velamor::fitting::kTooManyIterations, 0) != 0;
    p.chisq = chi_square();
    std::memcpy(p.parameters, model()->parameters, sizeof p.parameters);
    p.fixes = fixes_of(p.text);
    p.starts = starts_of(p.text);
    return p;
  }

  // The line followed: each value typed into its field, its Fixed box
  // ticked (a start value's left free). False where the line names
  // nothing, or an item cannot be read.
  bool follow(const Press& p) {
    if (p.fixes.empty() && p.starts.empty()) return false;
    for (const auto* items : {&p.fixes, &p.starts}) {
      for (const auto& [k, value] : *items) {
        if (k < 0) return false;
        session->fields.parameters[k] = velamor::EditRealValue(value);
        session->fields.fixed[k] = items == &p.fixes ? 1 : 0;
      }
    }
    return true;
  }

 private:
  const Road& road_;

 public:
  // At the program's fitting settings: 256 passes, lambda 10, tolerance 1e-9.
  windowless::Host host{256, 10.0, 1e-9};
  velamor::CZeltaDoc doc;
  int graph = DOC_GRAPH_CAPACITANCE;
  std::vector<double> weights;
  std::unique_ptr<velamor::fitting::FitSession> session;
};

// A road: Guess, Fit with every parameter free, then the line followed for
// up to `follow` more presses, until a press ends "OK.".
inline std::vector<Press> drive_road(const Road& road, int follow = 3) {
  RoadFit r(road);
  r.session->Guess();
  std::vector<Press> presses{r.fit()};
  while (!presses.back().ok && static_cast<int>(presses.size()) <= follow && r.follow(presses.back()))
    presses.push_back(r.fit());
  return presses;
}

// The least chi-square of the informed set-up over three presses of Fit
// from Guess: r and L held at 0, on CP GLF and on G/w CHF held at their
// guessed values (the graph does not see them without series effects), and
// a missing relaxation's branch held at 0.
inline double informed_chi_square(const Road& road) {
  RoadFit r(road);
  r.session->Guess();
  velamor::fitting::FitFields& f = r.session->fields;
  f.parameters[ML_PAR_R] = f.parameters[ML_PAR_L] = 0.0;
  f.fixed[ML_PAR_R] = f.fixed[ML_PAR_L] = 1;
  f.fixed[r.graph == DOC_GRAPH_CONDUCTANCE ? ML_PAR_CHF : ML_PAR_GLF] = 1;
  if (road.spectrum->one_branch) {
    f.parameters[ML_PAR_C1] = f.parameters[ML_PAR_TAU1] = 0.0;
    f.fixed[ML_PAR_C1] = f.fixed[ML_PAR_TAU1] = 1;
  }
  double least = HUGE_VAL;
  for (int press = 0; press < 3; ++press) {
    const Press p = r.fit();
    if (!p.failed) least = std::min(least, p.chisq);
  }
  return least;
}

}  // namespace fit_roads
