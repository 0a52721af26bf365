// The main frame's status bar: its six panes, their texts, ids, styles and
// widths.
#include "shell/main_frame_window.h"

#include <QStatusBar>

#include "resources/command_ids.h"
#include "shell/app_rules.h"

namespace velamor {

namespace {

// Added to each fixed-width pane's measured text width. GetStatusPaneInfo subtracts it again, so a
// width passed to SetStatusPaneInfo reads back unchanged.
constexpr int kPaneMargin = 12;
// The two readout panes are as wide as this run of blanks in the bar's font, plus the margin.
const wchar_t* const kReadoutSizingText = L"                                       ";  // 39 blanks

QString Q(const wchar_t* text) { return QString::fromWCharArray(text); }

}  // namespace

// ---- Status bar ----------------------------------------------------------------------------

void CMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setProperty("barId", int(ID_STATUS_BAR));
  // Pane 0 has id 0. It is the message pane, so it gets no sizing text and no fixed width.
  const int ids[kPaneCount] = {0, ID_PANE_READOUT_1, ID_PANE_READOUT_2, ID_PANE_ANGLE, ID_PANE_CAPS, ID_PANE_NUM};
  const wchar_t* sizing[kPaneCount] = {nullptr, kReadoutSizingText, kReadoutSizingText, kAnglePaneSizingText,
                                        L"CAP", L"NUM"};
  for (int i = 0; i < kPaneCount; ++i) {
    panes_[i] = new QLabel(bar);
    pane_ids_[i] = ids[i];
    // Pane 0 goes in with stretch 1 and takes whatever room the permanent panes on the right
    // leave. The later width setters therefore skip it.
    if (i == 0) {
      panes_[i]->setText(Q(kReadyText));
      bar->addWidget(panes_[i], 1);
      continue;
    }
    panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Width is the sizing text's advance plus the margin. For example, "CAP" measuring 24 pixels
    // gives a 36-pixel pane.
    panes_[i]->setFixedWidth(panes_[i]->fontMetrics().horizontalAdvance(Q(sizing[i])) + kPaneMargin);
    bar->addPermanentWidget(panes_[i]);
  }
  // The lock-key panes stay empty: the window system does not tell their
  // state portably.
}

// An out-of-range pane gives null, so every setter and getter here silently does nothing for it.
QLabel* CMainFrame::StatusPane(int pane) const { return pane >= 0 && pane < kPaneCount ? panes_[pane] : nullptr; }

void CMainFrame::SetStatusPaneText(const wchar_t* text, int pane) {
  if (QLabel* l = StatusPane(pane)) l->setText(text ? QString::fromWCharArray(text) : QString());
}

std::wstring CMainFrame::StatusPaneText(int pane) const {
  QLabel* l = StatusPane(pane);
  return l ? l->text().toStdWString() : std::wstring();
}

void CMainFrame::SetStatusPaneInfo(int pane, int id, int style, int width) {
  QLabel* l = StatusPane(pane);
  if (!l) return;
  pane_ids_[pane] = id;
  pane_styles_[pane] = style;
  // A negative width counts as 0, which leaves a pane only the margin wide. Pane 0 keeps its
  // stretch; only its id and style are stored.
  if (pane > 0) l->setFixedWidth(std::max(0, width) + kPaneMargin);
}

void CMainFrame::GetStatusPaneInfo(int pane, int* id, int* style, int* width) const {
  QLabel* l = StatusPane(pane);
  if (id) *id = l ? pane_ids_[pane] : 0;
  if (style) *style = l ? pane_styles_[pane] : 0;
  // A missing pane reports zeros. Otherwise the margin is taken off the label's width, and the
  // result is clamped at 0.
  if (width) *width = l ? std::max(0, l->width() - (pane > 0 ? kPaneMargin : 0)) : 0;
}

QFont CMainFrame::GetStatusBarFont() const { return statusBar()->font(); }

void CMainFrame::SetPaneText(int pane, const std::wstring& text) { SetStatusPaneText(text.c_str(), pane); }

void CMainFrame::SetPaneWidthToText(int pane, const std::wstring& text) {
  QLabel* l = StatusPane(pane);
  // Pane 0 stretches, so there is no width to fit to text.
  if (!l || pane == 0) return;
  // Keeps the pane's id and style and replaces only its width with the text's advance in the bar
  // font.
  SetStatusPaneInfo(pane, pane_ids_[pane], pane_styles_[pane],
                    QFontMetrics(GetStatusBarFont()).horizontalAdvance(QString::fromStdWString(text)));
}
}  // namespace velamor
