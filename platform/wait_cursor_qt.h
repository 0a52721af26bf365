// The wait cursor while an object of this class lives (a stack: one restore
// per set). Questions take the cursor away while they are open
// (WaitCursor::Suspend) and give it back afterwards.
#pragma once

namespace velamor {

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  // How many wait cursors are set now.
  static int Depth();

  // While it lives, every wait cursor is taken away (a question is open).
  class Suspend {
   public:
    Suspend();
    ~Suspend();
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;

   private:
    int depth_;
  };
};

}  // namespace velamor
