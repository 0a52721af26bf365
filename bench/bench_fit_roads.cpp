// The roads of tests/support/fit_roads.h through the fitting session: Guess,
// Fit with every parameter free, then the line that says what to fix
// followed as it reads for up to three more presses. Reports per family:
//
//   roads       roads in the family
//   ok          roads that end "OK." within the presses
//   converged   of those, the roads whose last press also converged (no
//               "Too many iterations.")
//   presses     the presses of Fit the roads that end "OK." took, summed
//   ratio_max   the largest ratio of a road's chi-square at its last press
//               to the least chi-square the informed set-up reaches (r and
//               L held at 0, GLF on CP or CHF on G/w held at its guessed
//               value, a missing relaxation's branch held at 0), over the
//               roads that end "OK."
//   ratio_med   the median of those ratios
//
// Set VELAMOR_ROAD_DETAIL=1 for one line per road (with "first", the ratio
// of the first press, every parameter free, to the informed set-up) and
// the texts and parameters press by press.
//
// Measured on the development machine (Release), all 16 roads: ok 16,
// converged 16, presses 47 (two presses on 4 roads, three on 9, four on 3),
// ratio_med 60, ratio_max 1.4e5; the ratio is below 2.3 on 7 roads. It is
// large where the first press stops at its pass limit far above the
// informed set-up's minimum, a restriction of its own ("first" 25 to 2200:
// leads_l/cp, leads_cp, cp_glf), so that the values the line takes from it
// are no minimum's; where the line holds branch parameters that ended
// outside their ranges at Guess's rough values (gw_chf, ferrite at 0.2 %);
// and where the all-free minimum splits one relaxation into two branches
// that cancel each other, whose fitted values the line then holds
// (single/gw at 1 %).
// With the engine's bounded steps: ok 16, converged 16, presses 44 (one on
// 1 road, two on 4, three on 9, four on 2: leads_cp at both scatters),
// ratio_med 21, ratio_max 6.6e3; the ratio is below 2.3 on 8 roads. The
// first press, every parameter free, now ends within 1 % of the informed
// set-up's chi-square or below on 12 roads (before: 9); the large ratios come from
// the values the line holds, Guess's for branch parameters outside their
// ranges and the fitted ones of a spectrum that hardly determines them.
// With the line that never asks to fix every free parameter (it names
// start values instead where fixing would leave nothing to fit): ok 15,
// converged 15, presses 40 (one on 1 road, two on 4, three on 9, four on 1
// of those that end "OK."), ratio_med 2.2, ratio_max 1.7e3. The road leads_cp/cp
// at 0.2 % reached "OK." before only by fixing all eight parameters; it now
// ends after four presses on the line of start values, Tau2 still free.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/fit_roads.h"

namespace {

using namespace fit_roads;

constexpr int kFollowedPresses = 3;

std::string Utf8(const std::wstring& text) {
  std::string out = ml_to_utf8(text.c_str());
  for (size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at)) out.replace(at, 2, " | ");
  return out;
}

void BM_Roads(benchmark::State& state, const std::string& family) {
  const bool detail = std::getenv("VELAMOR_ROAD_DETAIL") != nullptr;
  int roads = 0, ok = 0, converged = 0, presses = 0;
  double ratio_max = 0.0;
  std::vector<double> ratios;
  for (auto _ : state) {
    roads = ok = converged = presses = 0;
    ratio_max = 0.0;
    ratios.clear();
    for (const fit_roads::Road& road : fit_roads::all()) {
      if (family != "all" && road.name.rfind(family + "/", 0) != 0) continue;
      ++roads;
      const std::vector<Press> road_presses = drive_road(road, kFollowedPresses);
      const Press& last = road_presses.back();
      const double informed = informed_chi_square(road);
      const double ratio = last.chisq / informed;
      if (last.ok) {
        ++ok;
        converged += last.converged ? 1 : 0;
        presses += static_cast<int>(road_presses.size());
        ratio_max = std::max(ratio_max, ratio);
        ratios.push_back(ratio);
      }
      if (!detail) continue;
      // The first press, every parameter free, against the informed set-up.
      std::printf("%-18s %-9s presses=%d ratio=%.4g first=%.4g informed=%.4e\n", road.name.c_str(),
                  last.ok ? (last.converged ? "OK" : "OK(limit)") : "not_ok", static_cast<int>(road_presses.size()),
                  ratio, road_presses.front().chisq / informed, informed);
      for (size_t i = 0; i < road_presses.size(); ++i) {
        std::printf("    %zu: chi=%.4e %s\n       p=", i + 1, road_presses[i].chisq,
                    Utf8(road_presses[i].text).c_str());
        for (double v : road_presses[i].parameters) std::printf("%.3g ", v);
        std::printf("\n");
      }
    }
  }
  state.counters["roads"] = roads;
  state.counters["ok"] = ok;
  state.counters["converged"] = converged;
  state.counters["presses"] = presses;
  state.counters["ratio_max"] = ratio_max;
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_med"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

const bool kRegistered = [] {
  for (const char* family : {"all", "leads_l", "leads_cp", "single", "gw_chf", "cp_glf", "ferrite"}) {
    const std::string name = std::string("BM_Roads/") + family;
    benchmark::RegisterBenchmark(name.c_str(), [family](benchmark::State& s) { BM_Roads(s, family); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
