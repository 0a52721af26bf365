/*
 * Lays a 0..100 progress bar, without text, over a status pane of the main frame. The constructor
 * saves the pane's text, writes the label into the pane if one is given, and positions the bar.
 * Reposition fits the bar to the pane again. Clear hides it and puts back the saved text, or
 * "Ready" for pane 0.
 */
#include "shell/progress_bar_widget.h"

#include <QLabel>
#include <QStatusBar>

#include "shell/main_frame_window.h"

namespace velamor {

CProgressBar::CProgressBar(CMainFrame* frame, int pane, int percent, const QString& label)
    : QProgressBar(frame ? frame->statusBar() : nullptr), frame_(frame), pane_(pane), percent_(percent), label_(label) {
  setRange(0, 100);
  setTextVisible(false);
  if (frame_) {
    previous_ = QString::fromStdWString(frame_->StatusPaneText(pane_));
    if (!label_.isEmpty()) frame_->SetStatusPaneText(label_.toStdWString().c_str(), pane_);
  }
  Reposition();
  show();
}

CProgressBar::~CProgressBar() = default;

void CProgressBar::Reposition() {
  if (!frame_) return;
  QLabel* pane = frame_->StatusPane(pane_);
  if (!pane) return;
  const QRect g = pane->geometry();
  const PaneRect pr{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
  const int label_width =
      label_.isEmpty() ? 0 : pane->fontMetrics().horizontalAdvance(label_ + QStringLiteral("    "));
  const PaneRect r = ProgressBarRect(pr, label_width, percent_);
  // An unchanged rectangle skips setGeometry, so repeated calls cost little.
  if (r == last_) return;
  last_ = r;
  setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CProgressBar::Clear() {
  hide();
  if (!frame_) return;
  const QString text = pane_ == 0 ? QStringLiteral("Ready") : previous_;
  frame_->SetStatusPaneText(text.toStdWString().c_str(), pane_);
}

}  // namespace velamor
