// The roads of measured-looking spectra through the fitting session, press
// by press: Guess, Fit with every parameter free, then the result text's
// line followed as it reads. Each press that does not end "OK." says what to
// fix, each value in its parameter's range, and names every parameter
// outside its range; following it, every road ends "OK.".
#include <gtest/gtest.h>

#include <algorithm>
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
        continue;
      }
      ASSERT_FALSE(p.fixes.empty());
      std::vector<int> named;
      for (const auto& [k, value] : p.fixes) {
        ASSERT_GE(k, 0) << ml_to_utf8(value.c_str());
        EXPECT_TRUE(ParameterInRange(k, EditRealValue(value)))
            << kParameterNames[k] << " at " << ml_to_utf8(value.c_str());
        named.push_back(k);
      }
      // Each parameter outside its range is among them.
      for (int k = 0; k < 8; ++k) {
        if (ParameterInRange(k, p.parameters[k])) continue;
        EXPECT_NE(std::find(named.begin(), named.end(), k), named.end()) << kParameterNames[k];
      }
    }
  }
}

TEST(FitRoads, FollowingTheLineEveryRoadEndsOkWithinThreePresses) {
  for (const Driven& d : Roads()) {
    SCOPED_TRACE(Table(d.road, d.presses));
    EXPECT_TRUE(d.presses.back().ok);
    EXPECT_LE(d.presses.size(), 4u);  // the first Fit and three that follow the line
  }
}

}  // namespace
