// The three child frames: the datasheet frame, the fit datasheet frame and
// the graph frame, each with its close rule and caption menu.
#pragma once

#include "platform/child_frame_qt.h"

namespace velamor {

class CMainFrame;
class CZeltaApp;

// What the three frames share: the way to the main frame and the
// application, the minimum size, the title set by the program alone.
class CZeltaChildFrame : public ChildFrame {
  Q_OBJECT
 public:
  CZeltaChildFrame(CZeltaApp* app, CMainFrame* main);

 protected:
  // Shows or hides a view of this frame's document through the main frame
  // (of this frame's own document, which need not be the active one: the
  // user can close an inactive child).
  int ShowView(int view_kind, bool force);
  bool ViewShown(int view_kind) const;
  void CloseDocument();

  CZeltaApp* app_;
  CMainFrame* main_;
};

class CChildFrameData : public CZeltaChildFrame {
  Q_OBJECT
 public:
  CChildFrameData(CZeltaApp* app, CMainFrame* main);
  void OnCloseFrame() override;
  void OnCaptionContextMenu(const QPoint& global_pos) override;
};

class CChildFrameDataFit : public CZeltaChildFrame {
  Q_OBJECT
 public:
  CChildFrameDataFit(CZeltaApp* app, CMainFrame* main);
  void OnCloseFrame() override;
};

class CChildFramePlot : public CZeltaChildFrame {
  Q_OBJECT
 public:
  CChildFramePlot(CZeltaApp* app, CMainFrame* main);
  void OnCloseFrame() override;
  void OnCaptionContextMenu(const QPoint& global_pos) override;
};

}  // namespace velamor
