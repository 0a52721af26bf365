// The file library's trace switch (off; nothing switches it on).
#include "filelib/filelib.h"

int32_t fl_trace = 0;
