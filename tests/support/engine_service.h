#pragma once
// The application's calculator service over the console folder's engine, as
// app/main.cpp registers it. Include first: the engine names a field
// "slots", which Qt defines as a macro.
#include "console/calculator.h"
#include "shell/zelta_app.h"

namespace velamor::testing {

class EngineService : public CalculatorService {
 public:
  explicit EngineService(MathContext* ctx) : calc(ctx, nullptr) {}
  int Evaluate(const wchar_t* t, wchar_t* r, double* v, const wchar_t* f) override { return calc.Evaluate(t, r, v, f); }
  void FormatNumber(wchar_t* text, int capacity, double value) override { calc.FormatNumber(text, capacity, value); }
  void Reset() override { calc.Reset(); }
  void ResetFormats() override { calc.ResetFormats(); }
  int EvaluateExpression(const wchar_t* t, wchar_t* r, double* v, const wchar_t* f) override {
    return calc.EvaluateExpression(t, r, v, f);
  }
  bool Variable(wchar_t l, double* v) const override { return calc.Variable(l, v); }
  void BindVariable(wchar_t l, double v) override { calc.BindVariable(l, v); }
  void RestoreVariable(wchar_t l, double v, bool s) override { calc.RestoreVariable(l, v, s); }

  Calculator calc;
};

}  // namespace velamor::testing
