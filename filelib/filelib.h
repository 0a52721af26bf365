// Velamor file library: ASCII column files, BMP export, the line reader, file
// sizes and the local date and time. Follows the math library's context and
// status protocol.
#pragma once

#include "mathlib/mathlib.h"

// ===========================================================================
// ASCII column files, line reader, file size, date and time
// ===========================================================================

// ===========================================================================
// BMP export
// ===========================================================================
