// A progress control in a status pane (CProgressBar): it covers part of the
// pane after its label, and gives the pane its previous text back when it is
// cleared.
#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QString>

#include "shell/app_rules.h"

namespace velamor {

class CMainFrame;

class CProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  // Puts a control into pane `pane`, filling `percent` % of what the label
  // leaves; the label (may be empty) goes into the pane.
  CProgressBar(CMainFrame* frame, int pane, int percent, const QString& label);
  ~CProgressBar() override;

  // Places the control again when the pane moved or changed its size.
  void Reposition();
  // Hides the control and puts the pane's previous text back (pane 0:
  // "Ready").
  void Clear();
  PaneRect LastRect() const { return last_; }

 private:
  QPointer<CMainFrame> frame_;
  int pane_;
  int percent_;
  QString label_;
  QString previous_;
  PaneRect last_{0, 0, 0, 0};
};

}  // namespace velamor
