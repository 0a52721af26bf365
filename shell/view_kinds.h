// The program's view classes as the framework's view kinds, and what the
// main frame asks of a document beyond the framework's base. Qt-free.
#pragma once

#include <cstdint>

namespace velamor {

enum ViewKindCode : int {
  kViewData = 1,      // CZeltaViewData: the datasheet of the measured columns (template 1)
  kViewDataFit = 2,   // CZeltaViewDataFit: the fit datasheet (template 2)
  kViewPlotA = 3,     // CZeltaViewPlotA: the capacitance graph (template 3)
  kViewPlotB = 4,     // CZeltaViewPlotB: the conductance graph (template 4)
};

inline constexpr bool IsProgramViewKind(int kind) { return kind >= kViewData && kind <= kViewPlotB; }

// The template index (0-based) of each view kind: templates are made in
// the order data, fit data, capacitance graph, conductance graph.
inline constexpr int TemplateIndexOfViewKind(int kind) { return kind - 1; }

// A document that remembers whether one of its frames was moved to a given
// place (the main frame's ShowDocumentView reads and sets it).
class FramePlacementFlag {
 public:
  virtual ~FramePlacementFlag() = default;
  virtual int32_t& FramesPlaced() = 0;
};

}  // namespace velamor

namespace velamor {

// Update hints the views understand beyond the document's own.
// Sent to the datasheet view before the main close clears modified marks:
// the grid ends its in-place editing.
inline constexpr int64_t kHintEndCellEditing = 0x7E01;

}  // namespace velamor
