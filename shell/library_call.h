// The one place where the shell resets and reads the libraries' status word:
// every call into the math and file libraries goes through LibraryCall.
#pragma once

#include "mathlib/mathlib.h"

// Clears the context's status word, runs the call and says whether the
// library reported success (status 0 afterwards). A missing context fails.
template <class Call>
bool LibraryCall(MathContext* ctx, Call&& call) {
  if (ctx == nullptr) return false;
  ctx->status = 0;
  call();
  return ctx->status == 0;
}
