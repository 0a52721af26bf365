// One drawing pass of a graph view on a device context, whatever the
// target (the window's off-screen bitmap, an image for export, a printed
// page): the pending auto scale, the check, the drawing, the copies of the
// hit rectangles and the selection marks; the page fit of a printed graph;
// the texts of the printed header and footer. Qt-free.
#pragma once

#include <functional>
#include <string>

#include "graph/plot_mouse.h"
#include "platform/services.h"
#include "plotlib/plotlib.h"

namespace velamor {

// Where the library's error texts go (the view logs them).
using PlotErrorSink = std::function<void(const wchar_t* text)>;

// Colours and sizes of the selection marks.
inline constexpr DcColor kTextMarkColor = dc_rgb(255, 0, 0);
inline constexpr DcColor kHandleColor = dc_rgb(0, 128, 128);
inline constexpr int32_t kTextMarkWiden = 4;  // the text's box widened to the left
inline constexpr int32_t kEndMarkHalf = 4;    // 8 x 8 squares on an item's ends

// Steps of one pass on plot->dc, which the caller has set (and the plot's
// window, when drawing for the window): the pending auto scale, the check
// (its error reported only when curve slot 0 has both columns), the
// drawing, the hit boxes and the selection marks. The frame handles are
// drawn only for the window. False when the check or the drawing failed.
bool DrawPlotPass(PlotRecord* plot, PlotViewState* s, bool for_window, const PlotErrorSink& report);

// The selection marks, the first that applies: a selected text, line item,
// rectangle or ellipse, else (for the window, with the frame selected) the
// five frame handles, which are kept in the state.
void DrawSelectionMarks(const PlotRecord* plot, PlotViewState* s, DcContext* dc, bool for_window);

// A printed graph: the plot's client size fitted into (width, height) by
// one scale, so the whole graph lies inside the page's box.
void FitPlotToPage(PlotRecord* plot, int32_t width, int32_t height);

// After a page was drawn from a copy of a record: the font references that
// the copy's check took on its own (a legend sharing the title's font) are
// given back, and the copy keeps no handle, so only its sizes and boxes are
// read afterwards.
void DetachPageCopy(const PlotRecord* record, PlotRecord* copy);

// The printed header's date: "%d/%m/%y - %H:%M:%S" of the local time.
std::wstring PrintDateText(const LocalTime& t);

// The printed header in its rectangle (page units): the title left and
// the date right, single-line and bottom-aligned 2 units above the
// rectangle's bottom, on a transparent background, the date whole and the
// title shortened with "..." to the room left beside it; then a rule along
// the bottom edge. The selected font and the colours are left as they were.
void DrawPrintHeader(DcContext* dc, const DcRect& rect, const std::wstring& title, const std::wstring& date);
// The printed footer: a rule along the top edge, then the credit line in
// black, single-line, top-aligned and right-aligned, shortened with "..."
// to the rectangle's width.
void DrawPrintFooter(DcContext* dc, const DcRect& rect);

// The printed footer's credit line.
inline constexpr wchar_t kGraphPrintCredit[] = L"Velamor admittance spectroscopy - Morvangel, morvangel.example";

// The frame title of a graph view: the document's title without its
// trailing "*" marks, with " : CP" (kind 0) or " : G/w" (kind 1).
std::wstring GraphFrameTitle(const std::wstring& document_title, int kind);

// The page the options sheet opens on: the Curve page of a graph without
// curves becomes the Axes page.
int OptionsStartPage(const PlotRecord* plot, int page);

// The message of a failed export: the library's reason, or a plain one
// when it left none.
std::wstring ExportFailureText(const wchar_t* reason);

}  // namespace velamor
