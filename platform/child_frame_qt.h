// A child frame: a QMdiSubWindow holding one view. Its close box, system
// menu and Ctrl+F4 all end in OnCloseFrame, where the program decides
// whether the frame hides, the document closes or nothing happens; the
// window itself never just closes.
#pragma once

#include <QMdiSubWindow>

#include "platform/document.h"

namespace velamor {

class ChildFrame : public QMdiSubWindow, public ViewFrame {
  Q_OBJECT
 public:
  explicit ChildFrame(QWidget* parent = nullptr);
  ~ChildFrame() override;

  // The view's widget becomes the frame's widget; view is the same object
  // seen as a View (or a View beside it).
  void SetView(QWidget* widget, View* view, Document* document);

  void SetFrameTitle(const std::wstring& title) override;
  std::wstring GetFrameTitle() const override;
  bool IsFrameVisible() const override;
  bool IsFrameMaximized() const override;
  void ShowFrame(FrameShow how) override;
  void ActivateFrame() override;
  void DestroyFrame() override;

  // The program's close rule; the base closes the document.
  virtual void OnCloseFrame();
  // A right click on the caption; the base does nothing.
  virtual void OnCaptionContextMenu(const QPoint& global_pos);

  bool IsBeingDestroyed() const { return destroying_; }
  // Height of the caption strip above the view.
  int CaptionHeight() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool destroying_ = false;
};

}  // namespace velamor
