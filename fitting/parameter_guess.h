// The parameter guesses of the graph context menu: starting values of a
// fitted model placed at the point of the graph that the user clicked with
// the right button. Qt-free.
#pragma once

#include "mathlib/mathlib.h"
#include "plotlib/plotlib.h"

namespace velamor::fitting {

enum class PointGuess { L, CHF, Tau2, Tau1 };

// Applies one guess at the clicked frequency f and value y of graph `graph`
// (0 capacitance, 1 conductance) to its fitted model, from the measured F
// and CP columns and the graph's plot record. Only valid points count as
// data; a guess whose condition fails or that cannot be computed changes
// nothing. True when the model changed.
bool ApplyPointGuess(PointGuess guess, int graph, double f, double y, const DataColumn* F, const DataColumn* CP,
                     const PlotRecord* plot, FitModel* model);

}  // namespace velamor::fitting
