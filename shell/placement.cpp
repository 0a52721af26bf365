// Placement of the modeless windows by fractions of the main window.
#include "shell/placement.h"

#include <algorithm>

namespace velamor {

namespace {

// Written so that NaN fails.
bool IsFraction(double v) { return v >= 0.0 && v <= 1.0; }

// Truncates toward zero, so 12.9 becomes 12; it is only called with fractions already checked to
// lie in 0..1.
int32_t Cut(double v) { return static_cast<int32_t>(v); }

}  // namespace

bool PlacementMainLargeEnough(const WinRect& main) {
  return main.width() >= kPlacementMinMainWidth && main.height() >= kPlacementMinMainHeight;
}

bool PlacementValid(const Placement& f) {
  // For example, left 0.5 with right 0.54 fails, since 0.54 is not above 0.55.
  return IsFraction(f.left) && IsFraction(f.top) && IsFraction(f.right) && IsFraction(f.bottom) &&
         f.right > f.left + kPlacementMinFraction && f.bottom > f.top + kPlacementMinFraction;
}

WinRect PlaceByFractions(const WinRect& main, const Placement& f, int32_t width, int32_t height,
                         bool size_from_fractions) {
  const double w = main.width();
  const double h = main.height();
  if (PlacementMainLargeEnough(main) && PlacementValid(f)) {
    WinRect r;
    // A main window of {100,50,900,650} is 800 by 600; left 0.25 and top 0.5 put the corner at
    // 300,350, and a kept 400 by 220 size ends at 700,570.
    r.left = main.left + Cut(f.left * w);
    r.top = main.top + Cut(f.top * h);
    if (size_from_fractions) {
      r.right = main.left + Cut(f.right * w);
      r.bottom = main.top + Cut(f.bottom * h);
    } else {
      r.right = r.left + width;
      r.bottom = r.top + height;
    }
    return r;
  }
  WinRect r;
  // For the same main window and size: right 884, left 484, top 50 + 300 - 32 = 318.
  r.right = main.right - kDefaultPlaceRightInset;
  r.left = r.right - width;
  r.top = main.top + main.height() / 2 - kDefaultPlaceAboveMiddle;
  r.bottom = r.top + height;
  return r;
}

WinRect KeepInside(const WinRect& r, const WinRect& area) {
  // With area right 1000 and r spanning 900..1100, dx is -100 and r moves 100 left; the max keeps
  // the left edge inside the area.
  const int32_t dx = std::max(std::min(area.right - r.right, 0), area.left - r.left);
  const int32_t dy = std::max(std::min(area.bottom - r.bottom, 0), area.top - r.top);
  return WinRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool StorePlacement(const WinRect& main, const WinRect& window, Placement* f) {
  if (f == nullptr || !PlacementMainLargeEnough(main)) return false;
  const double w = main.width();
  const double h = main.height();
  // A window beyond the main window gives fractions outside 0..1; PlacementValid later rejects
  // them, so the default place is used.
  f->left = (window.left - main.left) / w;
  f->right = (window.right - main.left) / w;
  f->top = (window.top - main.top) / h;
  f->bottom = (window.bottom - main.top) / h;
  return true;
}

}  // namespace velamor
