// Resizing the three columns of a spectrum to a number of points, as the
// calculation and the fitting session do before they fill them. Qt-free.
#pragma once

#include "mathlib/mathlib.h"

namespace velamor::fitting {

// Gives each of the `count` columns `points` points, each by its own
// length: surplus points are removed from the end, missing ones appended as
// 0 with status 0xFF. True on success. When any step fails (the context
// then holds the library's message) every column is put back as it was,
// so a failed resize changes nothing.
bool ResizeColumns(DataColumn* const* columns, int count, int points, MathContext* ctx);

}  // namespace velamor::fitting
