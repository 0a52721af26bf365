// CZeltaDC: the device context through which the datasheet grid and the
// graph views paint without flicker. It draws into an off-screen bitmap the
// size of the target's clip box, in the target's coordinates, and copies
// the bitmap to the target once, when it is destroyed. A printing target is
// drawn on directly.
#pragma once

#include <QImage>
#include <QPainter>

#include <memory>

#include "platform/dc_qt.h"

class CZeltaDC : public QtDc {
 public:
  // Binds to the target at once (see Init).
  explicit CZeltaDC(QtDc* target);
  ~CZeltaDC() override;

  // Nothing when already bound or without a target. A printing target is
  // drawn on straight through its own painter. Otherwise the target's clip
  // box becomes the rectangle; an off-screen bitmap of its size is made and
  // filled with the target's background colour, and the window origin is
  // set to the rectangle's top-left so that drawing uses the target's
  // coordinates.
  void Init(QtDc* target);
  // When bound and drawing to memory: copies the rectangle to the target at
  // the same place and drops the bitmap and its painter. In every case the
  // object then forgets its target, sets the memory flag and drops its
  // painter.
  void CopyToTarget();

  bool bound() const { return target_ != nullptr; }
  bool memory() const { return memory_ != 0; }
  const DcRect& rect() const { return rect_; }
  // The off-screen bitmap (null while none is made).
  const QImage& bitmap() const { return bitmap_; }

 private:
  QImage bitmap_;                    // the off-screen bitmap
  std::unique_ptr<QPainter> old_bitmap_;  // the memory context's painter on the bitmap
  QtDc* target_ = nullptr;           // the context being painted
  DcRect rect_{};                    // the target's clip box, in its logical coordinates
  int memory_ = 1;                   // drawing goes to the bitmap
};
