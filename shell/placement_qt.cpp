// Placing top-level windows by fractions of the main window.
#include "shell/placement_qt.h"

#include <QGuiApplication>
#include <QWidget>

namespace velamor {

WinRect ToWinRect(const QRect& r) { return WinRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

QRect ToQRect(const WinRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

bool WindowSystemAllowsPlacement() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void PlaceNewWindow(QWidget* window, const QWidget* main_window, const Placement& fractions,
                    bool size_from_fractions) {
  if (window == nullptr || main_window == nullptr) return;
  const QRect outer = window->frameGeometry();
  const WinRect place = PlaceByFractions(ToWinRect(main_window->frameGeometry()), fractions, outer.width(),
                                         outer.height(), size_from_fractions);
  if (size_from_fractions && place.width() > 0 && place.height() > 0) {
    // The fractions give the outer size; the frame's own part stays.
    const QSize frame_extra = outer.size() - window->size();
    window->resize(QSize(place.width(), place.height()) - frame_extra);
  }
  // The compositor places windows under Wayland; moving would be ignored.
  if (WindowSystemAllowsPlacement()) window->move(place.left, place.top);
}

bool StoreWindowPlacement(const QWidget* window, const QWidget* main_window, Placement* fractions) {
  if (window == nullptr || main_window == nullptr || !WindowSystemAllowsPlacement()) return false;
  return StorePlacement(ToWinRect(main_window->frameGeometry()), ToWinRect(window->frameGeometry()), fractions);
}

}  // namespace velamor
