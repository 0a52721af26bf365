// The two texts of a printed header or footer line: one at the left and
// one at the right of the band, each in a room of its own, so that they
// never overlap and never run off the band; a text the band cannot hold
// whole is shortened with "...". Measured through the device context in
// its selected font. Qt-free.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dc.h"

namespace velamor {

// The text whole where it is at most `width` wide, else its longest
// beginning followed by "..." that is; empty where not even "..." is.
std::wstring FitTextToWidth(DcContext* dc, const std::wstring& text, int32_t width);

// Which of the two texts keeps its whole width.
enum class BandKeeps { Left, Right };

// Draws `left` left-aligned and `right` right-aligned in the rectangle,
// single-line, without prefix processing, aligned by `vertical` (DC_DT_TOP
// or DC_DT_BOTTOM). The kept text is drawn whole where the band holds it
// (else shortened to the band); the other one gets the width that is left
// short of a gap of two letters "M", shortened to it.
void DrawPrintBand(DcContext* dc, const DcRect& rect, const std::wstring& left, const std::wstring& right,
                   uint32_t vertical, BandKeeps keeps);

}  // namespace velamor
