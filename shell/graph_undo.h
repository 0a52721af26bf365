// What the undo and redo copies of a document keep of its two graphs,
// beside the data record: whether each graph shows its fit curve (slot 1,
// fit F against fit CP or fit G/w) and the texts a tool placed on it (owner
// id not 0: the fitting report). So Undo after a fit takes the fit's curves
// and report off the graphs, or brings back the report they had, and Redo
// puts the fit's back. Qt-free.
#pragma once

#include <vector>

#include "plotlib/plotlib.h"
#include "shell/document_data.h"

inline constexpr int DOC_FIT_CURVE_SLOT = 1;

struct GraphUndoPart {
  struct Graph {
    bool fit_curve = false;
    // Copies of the texts; their font handles are not held (0).
    std::vector<PlotText> tool_texts;
  };
  Graph graph[2];
};

// The part of the two graphs (capacitance, conductance; either may be 0).
GraphUndoPart CaptureGraphs(const PlotRecord* capacitance, const PlotRecord* conductance);

// Brings the graphs back to the part: the fit curve added over the data
// record's fit columns or removed; each tool text put back where the part
// has it (an existing one takes the part's text, a missing one is added
// with a font of its own), and one the part does not have removed with its
// font. Nothing else of the graphs changes.
void RestoreGraphs(PlotRecord* capacitance, PlotRecord* conductance, const GraphUndoPart& part, DocumentData* data);
