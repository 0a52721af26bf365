/*
 * Counts nested wait cursors in a file-wide depth, one Qt override cursor per level. Suspend pops
 * them all while a question is open and pushes the current depth back when it ends; nested
 * Suspends act only at the outermost.
 */
#include "platform/wait_cursor_qt.h"

#include <QApplication>
#include <QCursor>

namespace velamor {

namespace {
int g_depth = 0;
int g_suspended = 0;
}  // namespace

WaitCursor::WaitCursor() {
  ++g_depth;
  if (!g_suspended) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
  --g_depth;
  if (!g_suspended) QApplication::restoreOverrideCursor();
}

int WaitCursor::Depth() { return g_depth; }

WaitCursor::Suspend::Suspend() : depth_(g_suspended ? 0 : g_depth) {
  for (int i = 0; i < depth_; ++i) QApplication::restoreOverrideCursor();
  ++g_suspended;
}

WaitCursor::Suspend::~Suspend() {
  --g_suspended;
  // Wait cursors made or ended while suspended changed the depth.
  const int now = g_suspended ? 0 : g_depth;
  // Suspended at depth 2, one new WaitCursor makes depth 3, so three cursors are set back.
  for (int i = 0; i < now; ++i) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  (void)depth_;
}

}  // namespace velamor
