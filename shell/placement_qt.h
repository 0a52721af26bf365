// Placement of the console, output and note windows on the desktop by the
// rules of placement.h. Where the window system places top-level windows
// itself (Wayland), the windows are left where it puts them and stored
// fractions are kept, since the positions it reports are not real.
#pragma once

#include <QRect>
#include <QSize>

#include "shell/placement.h"

class QWidget;

namespace velamor {

// A QRect as a rectangle with right and bottom excluded, and back.
WinRect ToWinRect(const QRect& r);
QRect ToQRect(const WinRect& r);

// The client can place its top-level windows and read their positions.
bool WindowSystemAllowsPlacement();

// Places a new window by the fractions (or at the default place) relative to
// the main window's outer rectangle. With `size_from_fractions` (the View
// menu's console and output windows) the fractions also give its size, else
// it keeps its size. The rectangle is the window's outer frame: before the
// window system has framed the window (when it is first shown) the frame is
// unknown, so the rectangle is set again once it is.
void PlaceNewWindow(QWidget* window, const QWidget* main_window, const Placement& fractions,
                    bool size_from_fractions);
// Stores the window's fractions of its outer rectangle while the main
// window is large enough and the window system reports real positions; true
// when stored.
bool StoreWindowPlacement(const QWidget* window, const QWidget* main_window, Placement* fractions);
// The outer rectangle of a window: its frame, or where it was placed while
// the window system has not framed it yet (it was never shown).
QRect OuterRect(const QWidget* window);
// The size of a text window whose edit shows a line of `chars` characters in
// its font and whose title bar shows the whole title; never smaller than the
// window is.
QSize TextWindowSizeForLine(QWidget* window, int chars);

}  // namespace velamor
