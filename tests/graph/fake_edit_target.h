// A graph for the editor's tests: a plot record with its fonts, a document
// flag, counters of the modified marks, redraws and default-graph stores,
// a scripted prompter and a calculator stand-in. Qt-free.
#pragma once

#include <map>

#include "graph/plot_edit_target.h"
#include "support/fake_services.h"
#include "support/plot_fixture.h"

namespace velamor::testing {

// Expressions in x or y of the form "<k>*x" (or "x+<k>", "x") and queries.
class FakeLinkCalculator : public ReadoutCalculator {
 public:
  // Tries x, then y: the bare letter, "<k>*letter" (k read by wcstod from the start) or
  // "letter+<k>"; an unbound letter reads 0. With x bound to 2, "3*x" gives 6 and the text "6",
  // returning 1; anything else writes an error text and returns 0.
  int EvaluateExpression(const wchar_t* text, wchar_t* result, double* value, const wchar_t*) override {
    evaluated.push_back(text);
    std::wstring t(text);
    double v = 0;
    bool ok = false;
    for (wchar_t letter : {L'x', L'y'}) {
      auto it = vars.find(letter);
      // Only the value is used here; the set flag matters to Variable alone.
      const double var = it != vars.end() ? it->second.first : 0.0;
      const std::wstring l(1, letter);
      if (t == l) ok = true, v = var;
      else if (t.size() > 2 && t.substr(t.size() - 2) == L"*" + l) ok = true, v = std::wcstod(t.c_str(), nullptr) * var;
      else if (t.size() > 2 && t.substr(0, 2) == l + L"+") ok = true, v = var + std::wcstod(t.c_str() + 2, nullptr);
      if (ok) break;
    }
    if (!ok) {
      std::swprintf(result, 256, L"! Invalid expression.");
      return 0;
    }
    std::swprintf(result, 256, L"%g", v);
    if (value != nullptr) *value = v;
    return 1;
  }
  // False when the letter was never stored or was restored as unset, even though a value is kept.
  bool Variable(wchar_t letter, double* value) const override {
    auto it = vars.find(letter);
    if (it == vars.end() || !it->second.second) return false;
    *value = it->second.first;
    return true;
  }
  void BindVariable(wchar_t letter, double value) override { vars[letter] = {value, true}; }
  // Unlike BindVariable, this can store a value whose set flag is false.
  void RestoreVariable(wchar_t letter, double value, bool set) override { vars[letter] = {value, set}; }

  // Letter to (value, set flag).
  std::map<wchar_t, std::pair<double, bool>> vars;
  // Every text passed in, in order, failed ones included.
  std::vector<std::wstring> evaluated;
};

class FakeEditTarget : public PlotEditTarget {
 public:
  // With has_plot false the editor sees no plot.
  PlotRecord* Plot() override { return has_plot ? plot.get() : nullptr; }
  bool HasDocument() const override { return has_document; }
  void SetModified() override { ++modified; }
  void Redraw() override { ++redraws; }
  // Counts and copies the record so tests can compare it later; it never refuses.
  bool StoreAsDefaultGraph(PlotRecord* p) override {
    ++stores;
    stored = *p;
    return true;
  }
  Prompter* Questions() override { return &prompter; }
  ReadoutCalculator* Calculator() override { return &calculator; }
  // Hands out the field itself, so whatever the editor writes there the test reads back.
  int32_t* DocumentBusy() override { return &doc_busy; }
  bool ApplicationBusy() const override { return app_busy; }
  MathContext* Context() override { return nullptr; }

  PlotWithFonts plot;
  bool has_plot = true;
  bool has_document = true;
  int modified = 0;
  int redraws = 0;
  int stores = 0;
  PlotRecord stored{};
  ScriptedPrompter prompter;
  FakeLinkCalculator calculator;
  int32_t doc_busy = 0;
  bool app_busy = false;
};

}  // namespace velamor::testing
