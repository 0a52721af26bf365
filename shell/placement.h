// Where the console, output and note windows go: by the fractions of the
// main window's outer rectangle that the settings record keeps, or at the
// default place beside the main window's right edge. Qt-free.
#pragma once

#include <cstdint>

#include "shell/settings.h"

namespace velamor {

// A rectangle in screen pixels; right and bottom are excluded.
struct WinRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

// Placements are taken and kept only while the main window is this large.
inline constexpr int32_t kPlacementMinMainWidth = 320;
inline constexpr int32_t kPlacementMinMainHeight = 240;
// The default place: right edge this far inside the main window's right
// edge, top this far above the main window's vertical middle.
inline constexpr int32_t kDefaultPlaceRightInset = 16;
inline constexpr int32_t kDefaultPlaceAboveMiddle = 32;
// Smallest size of the output and note windows.
inline constexpr int32_t kTextWindowMinWidth = 160;
inline constexpr int32_t kTextWindowMinHeight = 120;
// A graph frame opens at this size, or as much of it as the main window's
// client area holds, and is never smaller than its minimum; the datasheet
// frames have the same minimum.
inline constexpr int32_t kGraphFrameFirstWidth = 600;
inline constexpr int32_t kGraphFrameFirstHeight = 450;
inline constexpr int32_t kChildFrameMinWidth = 320;
inline constexpr int32_t kChildFrameMinHeight = 240;
// Right above left, bottom above top, by more than this fraction.
inline constexpr double kPlacementMinFraction = 0.05;

// The main window is large enough to place by fractions and to keep them.
bool PlacementMainLargeEnough(const WinRect& main);
// Each fraction within 0..1, right > left + 0.05, bottom > top + 0.05; NaN
// fails.
bool PlacementValid(const Placement& fractions);

// The rectangle of a new window of the given size. By valid fractions (and a
// large enough main window) its top-left corner goes to the fractions of the
// main window, each product cut to an integer; with `size_from_fractions` its
// right and bottom edges go there too, else it keeps its size. Otherwise it
// keeps its size at the default place.
WinRect PlaceByFractions(const WinRect& main, const Placement& fractions, int32_t width, int32_t height,
                         bool size_from_fractions);

// The rectangle moved left and up just enough that its right and bottom
// edges lie inside the area, but never past the area's left and top edges;
// it keeps its size.
WinRect KeepInside(const WinRect& r, const WinRect& area);

// The fractions of a window's outer rectangle, stored only while the main
// window is large enough (true); otherwise the stored ones stay (false).
bool StorePlacement(const WinRect& main, const WinRect& window, Placement* fractions);

}  // namespace velamor
