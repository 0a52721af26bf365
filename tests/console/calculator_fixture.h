// A calculator on its own context with a host that records what the
// commands asked of it; the libraries' program-wide settings (formats, angle
// unit) are put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/calculator.h"
#include "mathlib/mathlib.h"

namespace velamor::testing {

class RecordingHost : public CalculatorHost {
 public:
  void ClearBusy() override { ++busy_cleared; }
  SaveOutcome SaveActiveDocument() override {
    ++saves;
    return save_outcome;
  }
  void QueueCommand(QueuedCommand command) override { queued.push_back(command); }

  int busy_cleared = 0;
  int saves = 0;
  SaveOutcome save_outcome = SaveOutcome::Saved;
  std::vector<QueuedCommand> queued;
};

inline ProgramInfo TestProgramInfo() {
  ProgramInfo info;
  info.build_date = L"Dec 15 2026";
  info.build_time = L"07:30:00";
  return info;
}

class CalculatorTest : public ::testing::Test {
 protected:
  CalculatorTest() : calc_((ml_init(&ctx_), &ctx_), &host_, TestProgramInfo()) {
    saved_unit_ = ml_angle_unit;
    ml_angle_unit = ML_RADIAN;
  }
  ~CalculatorTest() override {
    ml_angle_unit = saved_unit_;
    ml_copy_text(ml_fixed_format, L"%.9f", 16);
    ml_copy_text(ml_exp_format, L"%.5e", 16);
    ml_equation_code = nullptr;
  }

  // Runs one line; the answer text, the return in *handled.
  std::wstring Run(const std::wstring& line, int* handled = nullptr, double* value = nullptr,
                   const wchar_t* format = nullptr, CalcMode mode = CalcMode::Console) {
    wchar_t result[kCalcResultCapacity];
    const int h = calc_.Evaluate(line.c_str(), result, value, format, mode);
    if (handled != nullptr) *handled = h;
    EXPECT_EQ(ctx_.status, 0) << "status left set after: " << Narrow(line);
    EXPECT_EQ(ml_equation_code, nullptr) << "equation slot left set after: " << Narrow(line);
    return result;
  }

  static std::string Narrow(const std::wstring& s) { return ml_to_utf8(s.c_str()); }

  MathContext ctx_{};
  RecordingHost host_;
  Calculator calc_;
  AngleUnit saved_unit_ = ML_RADIAN;
};

// One line of a script and what the calculator answers to it.
struct Step {
  const wchar_t* line;
  const wchar_t* answer;
  int handled;
  bool prefix = false;  // the answer only begins with the text
};

}  // namespace velamor::testing
