// Fuzzes the calculator's command language: the input is a series of lines
// (split at LF; each byte a character, 0xFF then two bytes a wider one), run
// in turn on one calculator in the console mode and, every other line, in
// the expression-only mode. Checks what every caller relies on: an answer
// that fits its buffer, "! " exactly for a rejection, a clean status word
// and an empty equation slot after every line, and no command run in the
// expression-only mode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "console/calculator.h"
#include "mathlib/mathlib.h"

namespace {

class CountingHost : public velamor::CalculatorHost {
 public:
  void ClearBusy() override { ++calls; }
  velamor::SaveOutcome SaveActiveDocument() override {
    ++calls;
    return velamor::SaveOutcome::NotSaved;
  }
  void QueueCommand(velamor::QueuedCommand) override { ++calls; }
  int calls = 0;
};

std::vector<std::wstring> Lines(const uint8_t* data, size_t size) {
  std::vector<std::wstring> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else if (data[i] == 0xFF && i + 2 < size) {
      lines.back() += static_cast<wchar_t>(data[i + 1] | (data[i + 2] << 8));
      i += 2;
    } else {
      lines.back() += static_cast<wchar_t>(data[i]);
    }
  }
  return lines;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  MathContext ctx;
  ml_init(&ctx);
  ml_angle_unit = ML_RADIAN;
  CountingHost host;
  velamor::Calculator calc(&ctx, &host);
  int index = 0;
  for (const std::wstring& line : Lines(data, size)) {
    const bool expression_only = (index++ % 2) == 1;
    const int calls_before = host.calls;
    const wchar_t* before = ml_fixed_format;
    const std::wstring fixed_before = before;
    const AngleUnit unit_before = ml_angle_unit;
    wchar_t result[velamor::kCalcResultCapacity + 1];
    result[velamor::kCalcResultCapacity] = L'#';
    double value = 0;
    const int handled = calc.Evaluate(line.c_str(), result, &value, nullptr,
                                      expression_only ? velamor::CalcMode::ExpressionOnly
                                                      : velamor::CalcMode::Console);
    Check(result[velamor::kCalcResultCapacity] == L'#');
    Check(wcsnlen(result, velamor::kCalcResultCapacity) < static_cast<size_t>(velamor::kCalcResultCapacity));
    const bool rejected = result[0] == L'!' && result[1] == L' ';
    Check(handled == (rejected ? 0 : 1));
    Check(ctx.status == 0);
    Check(ml_equation_code == nullptr);
    Check(calc.State().long_names >= 0 && calc.State().long_names <= velamor::kCalcSlotCount);
    if (expression_only) {
      Check(host.calls == calls_before);
      Check(fixed_before == ml_fixed_format);
      Check(unit_before == ml_angle_unit);
    }
  }
  ml_angle_unit = ML_RADIAN;
  ml_copy_text(ml_fixed_format, L"%.9f", 16);
  ml_copy_text(ml_exp_format, L"%.5e", 16);
  return 0;
}
