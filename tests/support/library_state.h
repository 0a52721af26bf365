// Saves the libraries' global state when made and puts it back when it
// goes, so a test that changes a format, a trace switch, the angle unit, a
// variable, the generic fit models, the equation slot, the pump callback,
// the plot library's error state or the device context's factory and
// resolution leaves the next test the state it found. Qt-free.
#pragma once

#include <cwchar>

#include "filelib/filelib.h"
#include "plotlib/plotlib.h"

namespace velamor::testing {

class LibraryStateGuard {
 public:
  LibraryStateGuard() {
    std::wmemcpy(fixed_format_, ml_fixed_format, 16);
    std::wmemcpy(exp_format_, ml_exp_format, 16);
    for (int i = 0; i < ML_VARIABLE_COUNT; ++i) variables_[i] = ml_variable(static_cast<wchar_t>(i));
    for (int i = 0; i < ML_GENERIC_MODEL_COUNT; ++i) generic_[i] = GenericFitModels[i];
    std::wmemcpy(plot_error_text_, PlotErrorText, PL_ERROR_CHARS);
  }
  ~LibraryStateGuard() {
    ml_trace = ml_trace_;
    fl_trace = fl_trace_;
    pl_trace = pl_trace_;
    std::wmemcpy(ml_fixed_format, fixed_format_, 16);
    std::wmemcpy(ml_exp_format, exp_format_, 16);
    ml_angle_unit = angle_unit_;
    for (int i = 0; i < ML_VARIABLE_COUNT; ++i) ml_set_variable(static_cast<wchar_t>(i), variables_[i]);
    for (int i = 0; i < ML_GENERIC_MODEL_COUNT; ++i) GenericFitModels[i] = generic_[i];
    ml_equation_code = equation_;
    ml_set_pump_callback(pump_);
    PlotErrorFlag = plot_error_flag_;
    std::wmemcpy(PlotErrorText, plot_error_text_, PL_ERROR_CHARS);
    dc_font_factory = font_factory_;
    dc_screen_dpi_y_value = dpi_y_;
  }
  LibraryStateGuard(const LibraryStateGuard&) = delete;
  LibraryStateGuard& operator=(const LibraryStateGuard&) = delete;

 private:
  int32_t ml_trace_ = ml_trace;
  int32_t fl_trace_ = fl_trace;
  int32_t pl_trace_ = pl_trace;
  wchar_t fixed_format_[16];
  wchar_t exp_format_[16];
  AngleUnit angle_unit_ = ml_angle_unit;
  double variables_[ML_VARIABLE_COUNT];
  FitModel generic_[ML_GENERIC_MODEL_COUNT];
  const ExprCode* equation_ = ml_equation_code;
  MlPumpCallback pump_ = ml_pump_callback();
  int32_t plot_error_flag_ = PlotErrorFlag;
  wchar_t plot_error_text_[PL_ERROR_CHARS];
  DcFontFactory font_factory_ = dc_font_factory;
  int32_t dpi_y_ = dc_screen_dpi_y_value;
};

}  // namespace velamor::testing
