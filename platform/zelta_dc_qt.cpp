#include "platform/zelta_dc_qt.h"

CZeltaDC::CZeltaDC(QtDc* target) { Init(target); }

CZeltaDC::~CZeltaDC() { CopyToTarget(); }

void CZeltaDC::Init(QtDc* target) {
  if (target_ != nullptr || target == nullptr || target->painter() == nullptr) return;
  if (target->is_printing()) {
    // Straight to the printer: the target's own painter, no bitmap.
    target_ = target;
    memory_ = 0;
    // The painter's transform already carries the target's window origin.
    attach(target->painter(), true);
    return;
  }
  const DcRect box = target->clip_box();
  const int32_t w = box.right - box.left;
  const int32_t h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return;
  bitmap_ = QImage(w, h, QImage::Format_RGB32);
  if (bitmap_.isNull()) return;
  bitmap_.fill(dc_qcolor(target->bk_color()));
  old_bitmap_ = std::make_unique<QPainter>(&bitmap_);
  if (!old_bitmap_->isActive()) {
    old_bitmap_.reset();
    bitmap_ = QImage();
    return;
  }
  target_ = target;
  rect_ = box;
  memory_ = 1;
  attach(old_bitmap_.get(), false);
  set_window_org(box.left, box.top);
}

void CZeltaDC::CopyToTarget() {
  if (target_ != nullptr && memory_ != 0 && old_bitmap_) {
    detach();
    old_bitmap_->end();
    old_bitmap_.reset();
    QPainter* p = target_->painter();
    if (p != nullptr) {
      p->save();
      p->setCompositionMode(QPainter::CompositionMode_Source);
      p->drawImage(QPoint(rect_.left, rect_.top), bitmap_);
      p->restore();
    }
    bitmap_ = QImage();
  } else if (target_ != nullptr) {
    // Printing: the target's painter carries our state; give it the target's back.
    detach();
    target_->resync();
  }
  detach();
  old_bitmap_.reset();
  bitmap_ = QImage();
  target_ = nullptr;
  memory_ = 1;
}
