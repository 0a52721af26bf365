// Geometry of a graph view: window points to data values, the zoom
// operations on the bottom and left axes, the fit of a graph into a printed
// page, the print metrics, the cascade placement of new graph frames and the
// frame handles. Qt-free.
#pragma once

#include <cstdint>

#include "plotlib/plotlib.h"

namespace velamor {

// The whole decades around a logarithmic axis's range.
struct DecadeBounds {
  double low = 0.0;
  double high = 0.0;
};

// Decade bounds of (minimum, maximum). The zoom operations test the ends
// for being above 0; the point conversion tests them for being non-zero.
enum class DecadeTest { Positive, NonZero };
DecadeBounds LogDecadeBounds(double minimum, double maximum, DecadeTest test = DecadeTest::Positive);

// The bottom-axis and left-axis ranges after the last auto scale.
struct ZoomReference {
  bool set = false;
  double bottom_min = 0.0;
  double bottom_max = 0.0;
  double left_min = 0.0;
  double left_max = 0.0;
};

// Auto scale: clears the busy flag, scales the axes to the data and keeps
// the bottom and left ranges as the zoom-out reference.
void AutoScalePlot(PlotRecord* plot, ZoomReference* reference);

// Widens the bottom and left axes by a fifth of their span (or decades) on
// each side, unless either already spans more than 10 times (linear) or
// 1000 times (logarithmic) its reference span. Before any auto scale there
// is no limit. False when nothing changed.
bool ZoomOutPlot(PlotRecord* plot, const ZoomReference& reference);

// Narrows the bottom and left axes to the client rectangle spanned by the
// two points, relative to the frame's hit rectangle. Each axis is left with
// a range AxisRangeAccepted holds: where the rounding of its new ends would
// close it, they are rounded outwards at the new span's own scale, and
// where no double lies between them the axis keeps its range. False when
// nothing changed (a rectangle of 10 pixels or less, a degenerate frame or
// range, ranges kept).
bool ZoomPlotToRect(PlotRecord* plot, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Whether the document's checks accept an axis's range: two finite ends,
// the lower below the upper. Every zoom leaves such a range; a page that
// takes a range from the user can hold it to the same rule.
bool AxisRangeAccepted(double minimum, double maximum);

// The last step of both zooms on one axis's new range: rounded outwards,
// then symmetric about 0 when it straddles 0 with both sides beyond 30% of
// the span; the symmetric range takes the larger of the two magnitudes, so
// nothing the zoom chose is cut off. The ends are ordered.
void RoundAndSymmetrize(double* minimum, double* maximum);

// A client point inside the frame's hit rectangle as bottom-axis and
// left-axis values. False outside the frame, on its left edge, for a
// degenerate frame, and for a logarithmic axis whose minimum is not above 0
// (its decades are undefined there).
bool PixelToData(const PlotRecord* plot, int32_t x, int32_t y, double* data_x, double* data_y);

// The client size a graph is drawn with on a page of (width, height):
// the held client size scaled by one factor, the smaller of width / held
// width and height / held height, so the whole graph fits the page's box
// and keeps its aspect. A held size of 0 takes the page's box as it is.
void FitClientToBox(double* client_width, double* client_height, int32_t width, int32_t height);

// Print layout in characters (header and footer lines, margins, gap).
struct PrintLayout {
  int32_t header_lines = 2;
  int32_t footer_lines = 2;
  int32_t left_margin = 4;
  int32_t right_margin = 4;
  int32_t top = 1;
  int32_t bottom = 1;
  int32_t gap_lines = 1;
};

struct PrintMetrics {
  int32_t char_width = 0;
  int32_t char_height = 0;
  int32_t printable_height = 0;
  int32_t page_width = 0;
  int32_t page_height = 0;
  int32_t device_width = 0;
  int32_t device_height = 0;
  int32_t printable_width = 0;
};

// What the printer and the screen report for a print job.
struct PrintDevice {
  int32_t printer_dpi_x = 0;
  int32_t printer_dpi_y = 0;
  int32_t screen_dpi_x = 0;
  int32_t screen_dpi_y = 0;
  int32_t device_width = 0;   // printable area in printer pixels
  int32_t device_height = 0;
  int32_t letters_width = 0;  // extent of "a..zA..Z" in the print font
  int32_t letters_height = 0;
};

// The print metrics of a job; false when any of the four resolutions is 0.
bool ComputePrintMetrics(const PrintDevice& device, const PrintLayout& layout, PrintMetrics* metrics);

// A client rectangle, right and bottom excluded.
struct ClientBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Where a new graph frame goes: the cascade rectangle (left, top, right,
// bottom, kept by the application for all graph views) is reset when it is
// not usable (at least 320 by 240) to the graph frame's first size, 600 by
// 450, at 20 pixels inside the main window's client rectangle; the frame
// takes the rectangle's size, or as much of it as the client area holds
// (never below 320 by 240), at (left + 60, top + 60), moved back just enough
// to lie inside the client area; the rectangle then moves 20 pixels down
// and right.
ClientBox CascadeFramePlacement(int32_t cascade[4], const ClientBox& main_client);

// Half size of the frame handles: a 0.007 share of the frame's width plus
// height halved, kept within 4 to 8.
double FrameHandleHalfSize(const PlotHitRect& frame);
// The five handle boxes of the frame: bottom middle, left middle, top
// middle, right middle, centre.
void FrameHandleBoxes(const PlotHitRect& frame, PlotHitRect boxes[5]);

// The frame's hit rectangle while handle 0..4 is dragged by (dx, dy),
// within the window's hit rectangle less a 4% margin and at least 120 pixels
// in each direction. For the centre handle, when no limit applied the axis
// titles move with the frame (in fractions; only values within 0..1 are
// stored).
void DragFrameHandle(PlotRecord* plot, int handle, int32_t dx, int32_t dy);

// At the end of a handle drag: the plot's frame rectangle (fractions) from
// the dragged frame's hit rectangle. An edge handle sets its own edge where
// it was dropped (the drawn frame can stand inside the record's, where it
// makes room for tick labels and titles), the centre handle all four.
void ApplyFrameHandle(PlotRecord* plot, int handle);

}  // namespace velamor
