/*
 * The three child frames decide what closing a frame means. A frame closes its document only when
 * no other view of that document is still shown; otherwise it hides just its own view through the
 * main frame's ShowViewOfDocument, with the graph frame also bringing the datasheet to the front.
 * A right-click on the caption asks the main frame for the menu of that frame's kind. All three
 * frames work on the document returned by GetActiveDocument.
 */
#include "shell/child_frames_window.h"

#include <QIcon>
#include <QPixmap>

#include "resources/command_ids.h"
#include "resources/toolbar_icons.h"
#include "shell/main_frame_window.h"
#include "shell/placement.h"
#include "shell/view_kinds.h"
#include "shell/zelta_app.h"

namespace velamor {

// app_ and main_ are only stored here and may be null; ShowView checks both and the caption menus
// check main_.
CZeltaChildFrame::CZeltaChildFrame(CZeltaApp* app, CMainFrame* main) : app_(app), main_(main) {
  setMinimumSize(kChildFrameMinWidth, kChildFrameMinHeight);
  setWindowIcon(QIcon(QPixmap(kProgramIcon)));
  // The system menu's Close (Ctrl+F4) ends in closeEvent like the close box.
}

// False when there is no document, no view of that kind, or the view is hidden.
bool CZeltaChildFrame::ViewShown(int view_kind) const {
  Document* doc = GetActiveDocument();
  View* v = doc ? doc->FindView(view_kind) : nullptr;
  return v && v->IsShown();
}

// Returns 0 without the main frame or application; otherwise the main frame's result, with the
// template looked up by view kind and the frame's maximized state passed along.
int CZeltaChildFrame::ShowView(int view_kind, bool force) {
  if (!main_ || !app_) return 0;
  return main_->ShowViewOfDocument(GetActiveDocument(), IsFrameMaximized(), app_->TemplateOfViewKind(view_kind),
                                   view_kind, force, 0, 0);
}

void CZeltaChildFrame::CloseDocument() {
  if (Document* doc = GetActiveDocument()) doc->OnCloseDocument();
}

CChildFrameData::CChildFrameData(CZeltaApp* app, CMainFrame* main) : CZeltaChildFrame(app, main) {}

// The datasheet closes the document only when both plots are hidden; with plot A shown, closing it
// only hides the datasheet.
void CChildFrameData::OnCloseFrame() {
  if (!ViewShown(kViewPlotA) && !ViewShown(kViewPlotB))
    CloseDocument();
  else
    ShowView(kViewData, false);  // shown, so this hides it
}

void CChildFrameData::OnCaptionContextMenu(const QPoint& global_pos) {
  if (main_) main_->PopupCaptionMenu(IDR_MENU_DATASHEET_CAPTION, global_pos);
}

CChildFrameDataFit::CChildFrameDataFit(CZeltaApp* app, CMainFrame* main) : CZeltaChildFrame(app, main) {}

// The fit datasheet ends the document only when the datasheet and both plots are hidden.
void CChildFrameDataFit::OnCloseFrame() {
  if (!ViewShown(kViewData) && !ViewShown(kViewPlotA) && !ViewShown(kViewPlotB))
    CloseDocument();
  else
    ShowView(kViewDataFit, false);
}

CChildFramePlot::CChildFramePlot(CZeltaApp* app, CMainFrame* main) : CZeltaChildFrame(app, main) {
  resize(kGraphFrameFirstWidth, kGraphFrameFirstHeight);
}

void CChildFramePlot::OnCloseFrame() {
  if (!ViewShown(kViewData)) {
    CloseDocument();
    return;
  }
  // Without an active view the frame is treated as plot A.
  View* mine = GetActiveView();
  const int kind = mine ? mine->ViewKind() : kViewPlotA;
  ShowView(kind, false);     // shown, so this hides it
  ShowView(kViewData, true);  // and the datasheet comes to the front
}

void CChildFramePlot::OnCaptionContextMenu(const QPoint& global_pos) {
  if (main_) main_->PopupCaptionMenu(IDR_MENU_GRAPH_CAPTION, global_pos);
}

}  // namespace velamor
