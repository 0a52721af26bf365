// The rules of the mask and smooth page (CFitterMask): the points outside a
// frequency range masked and the measured CP and G/w smoothed, with one
// level of undo for the session. Qt-free.
#pragma once

#include <cstdint>
#include <string>

#include "mathlib/mathlib.h"
#include "shell/zelta_doc.h"

namespace velamor::fitting {

inline constexpr int kMaskRealChars = 20;
inline constexpr int kMaskOrderChars = 2;
inline constexpr int kMaskStartOrder = 2;

struct MaskFields {
  int points = 0;     // shown only
  int32_t mask = 0;
  int32_t smooth = 0;
  int order = kMaskStartOrder;  // half-width of the moving average
  double from = 0.0;  // Hz
  double to = 0.0;
};

class FitMask {
 public:
  FitMask(CZeltaDoc* doc, DataColumn* const* data, int32_t* data_changed, int32_t* busy);
  ~FitMask();
  FitMask(const FitMask&) = delete;
  FitMask& operator=(const FitMask&) = delete;

  // The page's first showing: fields from F, the undo copies.
  void OnInitPage();
  void MaskAndSmooth();
  void Undo();
  void OnClose();

  MaskFields fields;
  std::wstring status_text;
  bool undo_enabled = false;
  int32_t undo_valid = 0;

 private:
  // The range check of a press; false when the mask was turned off.
  void CheckRange();
  // CP and G/w changed: both models' fit results are no longer known.
  void ForgetResults();

  CZeltaDoc* doc_;
  DataColumn* data_[3];
  int32_t* data_changed_;
  int32_t* busy_;
  DataColumn undo_[3] = {};
};

}  // namespace velamor::fitting
