// The "Set as default" rule shared by the option pages.
#include "graph/plot_edit_target.h"

#include "shell/settings.h"

namespace velamor {

bool StoreDefaultGraph(PlotRecord* default_graph, PlotRecord* plot, const SettingsFiles* files) {
  if (default_graph == nullptr || plot == nullptr) return false;
  default_graph->busy = 0;
  pl_copy(default_graph, plot);
  if (default_graph->busy != 0) return false;
  return SavePlotDefaults(files, default_graph);
}

}  // namespace velamor
