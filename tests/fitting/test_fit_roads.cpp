// The roads of measured-looking spectra through the fitting session, press
// by press: Guess, Fit with every parameter free, then the result text's
// line followed as it reads. Each press that does not end "OK." says what to
// fix, each value in its parameter's range, and names every parameter
// outside its range; following it, every road ends "OK.".
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fitting/fit_session.h"
#include "fitting/fit_texts.h"
#include "shell/edit_real.h"
#include "support/fit_roads.h"

namespace {

using namespace velamor;
using namespace velamor::fitting;

// The presses of a road as a table for a failure's message.
std::string Table(const fit_roads::Road& road, const std::vector<fit_roads::Press>& presses) {
  std::string out = road.name + ":\n";
  for (size_t i = 0; i < presses.size(); ++i) {
    std::string text = ml_to_utf8(presses[i].text.c_str());
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.replace(at, 2, " | ");
    out += "  " + std::to_string(i + 1) + ": " + text + "\n";
  }
  return out;
}

struct Driven {
  fit_roads::Road road;
  std::vector<fit_roads::Press> presses;
};

// Every road driven once, for the tests below.
const std::vector<Driven>& Roads() {
  static const std::vector<Driven> roads = [] {
    std::vector<Driven> out;
    for (fit_roads::Road& road : fit_roads::all()) {
      Driven d{std::move(road), {}};
      d.presses = fit_roads::drive_road(d.road, 3);
      out.push_back(std::move(d));
    }
    return out;
  }();
  return roads;
}

TEST(FitRoads, EachPressThatIsNotOkSaysWhatToFixInItsRange) {
  MathContext ctx;
  ml_init(&ctx);
  for (const Driven& d : Roads()) {
    SCOPED_TRACE(Table(d.road, d.presses));
    for (size_t i = 0; i < d.presses.size(); ++i) {
      const fit_roads::Press& p = d.presses[i];
      SCOPED_TRACE("press " + std::to_string(i + 1));
      if (!p.failed) {
        // Every run gives its chi-square, after the engine's word where it
        // did not simply converge.
        EXPECT_TRUE(p.text.rfind(L"Chi\u00B2 = ", 0) == 0 ||
                    p.text.rfind(std::wstring(kTooManyIterations) + L"\r\nChi\u00B2 = ", 0) == 0 ||
                    p.text.rfind(std::wstring(kFitDone) + L"\r\nChi\u00B2 = ", 0) == 0);
      }
      if (p.ok) {
        EXPECT_TRUE(p.fixes.empty());
        EXPECT_TRUE(p.starts.empty());
        continue;
      }
      // What to fix, or, where that would leave nothing to fit, which
      // start values to give.
      ASSERT_FALSE(p.fixes.empty() && p.starts.empty());
      EXPECT_TRUE(p.fixes.empty() || p.starts.empty());
      std::vector<int> named;
      for (const auto* items : {&p.fixes, &p.starts}) {
        for (const auto& [k, value] : *items) {
          ASSERT_GE(k, 0) << ml_to_utf8(value.c_str());
          EXPECT_TRUE(ParameterInRange(k, EditRealValue(value)))
              << kParameterNames[k] << " at " << ml_to_utf8(value.c_str());
          named.push_back(k);
        }
      }
      // Each parameter outside its range is among them.
      for (int k = 0; k < 8; ++k) {
        if (ParameterInRange(k, p.parameters[k])) continue;
        EXPECT_NE(std::find(named.begin(), named.end(), k), named.end()) << kParameterNames[k];
      }
    }
  }
}

TEST(FitRoads, FollowingTheLineAlwaysLeavesSomethingToFit) {
  for (const Driven& d : Roads()) {
    SCOPED_TRACE(Table(d.road, d.presses));
    for (size_t i = 0; i < d.presses.size(); ++i) EXPECT_GT(d.presses[i].free_count, 0) << "press " << i + 1;
  }
}

// A measured-looking spectrum of one broad relaxation behind a series
// resistance (61 points from 100 Hz to 1 MHz, 2 % scatter), on the
// capacitance graph: driven from Guess with every parameter free, its
// lines fix what falls outside the ranges press by press until the two
// free parameters left both end outside theirs. The line then gives them
// start values in place of fixing them, so that followed to the end it
// never leaves a fit with nothing free.
fit_roads::Road BroadRelaxation() {
  static const fit_roads::Spectrum spectrum{
      "broad relaxation", ML_MODEL_CP, {0, 0, 0, 0, 0, 0, 0, 0}, 61, 100.0, 1e6, 0.0, false};
  fit_roads::Road road;
  road.name = spectrum.name;
  road.spectrum = &spectrum;
  std::ifstream in(VELAMOR_TEST_DATA "/broad-relaxation-61-points.txt");
  std::string heading;
  std::getline(in, heading);
  for (double f, cp, gw; in >> f >> cp >> gw;) {
    road.f.push_back(f);
    road.cp.push_back(cp);
    road.gw.push_back(gw);
  }
  return road;
}

TEST(FitRoads, ABroadRelaxationsLinesNeverLeaveNothingToFit) {
  const fit_roads::Road road = BroadRelaxation();
  ASSERT_EQ(road.f.size(), 61u);
  const std::vector<fit_roads::Press> presses = fit_roads::drive_road(road, 6);
  SCOPED_TRACE(Table(road, presses));
  bool gave_start_values = false;
  for (size_t i = 0; i < presses.size(); ++i) {
    SCOPED_TRACE("press " + std::to_string(i + 1));
    const fit_roads::Press& p = presses[i];
    EXPECT_GT(p.free_count, 0);
    EXPECT_FALSE(p.failed);
    // No press claims "OK." without a chi-square of its own.
    if (p.ok) {
      EXPECT_EQ(p.text.rfind(L"Chi\u00B2 = ", 0), 0u);
    }
    if (p.starts.empty()) continue;
    gave_start_values = true;
    // The line names every parameter that is free, each at a value in its
    // range, and nothing to fix.
    EXPECT_TRUE(p.fixes.empty());
    EXPECT_EQ(static_cast<int>(p.starts.size()), p.free_count);
    for (const auto& [k, value] : p.starts) {
      ASSERT_GE(k, 0) << ml_to_utf8(value.c_str());
      EXPECT_TRUE(ParameterInRange(k, EditRealValue(value))) << kParameterNames[k];
    }
  }
  EXPECT_TRUE(gave_start_values);
}

TEST(FitRoads, FollowingTheLineEveryRoadEndsOkWithinThreePresses) {
  // Every road ends "OK." with something fitted, but one whose lines have
  // fixed all but parameters that end outside their ranges: fixing those
  // too would leave nothing to fit (an "OK." of given values, not of a
  // fit), and the line says which start values to give instead. Only
  // leads_cp/cp/0.2% goes that way.
  int without_ok = 0;
  for (const Driven& d : Roads()) {
    SCOPED_TRACE(Table(d.road, d.presses));
    EXPECT_LE(d.presses.size(), 4u);  // the first Fit and three that follow the line
    const fit_roads::Press& last = d.presses.back();
    if (last.ok) continue;
    ++without_ok;
    EXPECT_FALSE(last.failed);
    EXPECT_FALSE(last.starts.empty());
    EXPECT_TRUE(last.fixes.empty());
    EXPECT_EQ(d.road.name, "leads_cp/cp/0.2%");
  }
  EXPECT_LE(without_ok, 1);
}

}  // namespace
