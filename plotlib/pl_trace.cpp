// The plot library's trace switch (off; no plot operation reads it).
#include "plotlib/plotlib.h"

int32_t pl_trace = 0;
