// The texts of a record as its edits show and store them, and the "Set
// as default" rule shared by the option pages.
#include "graph/plot_edit_target.h"

#include <algorithm>
#include <cwchar>

#include "mathlib/mathlib.h"
#include "shell/settings.h"

namespace velamor {

int TextFieldUnits(const std::wstring& text) {
  int units = 0;
  for (wchar_t c : text) units += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
  return units;
}

int TextEditLimit(int typing_limit, const std::wstring& shown, int capacity) {
  return std::min(std::max(typing_limit, TextFieldUnits(shown)), capacity);
}

int32_t StoreFieldText(wchar_t* field, int units, const std::wstring& text) {
  if (field == nullptr || units < 1) return 0;
  // What the field's units keep of the text, as the file writes and reads it.
  const size_t n = std::min(text.size(), static_cast<size_t>(units - 1));
  std::wmemcpy(field, text.c_str(), n);
  field[n] = L'\0';
  ml_fit_text(field, units);
  return static_cast<int32_t>(wcsnlen(field, static_cast<size_t>(units)));
}

bool StoreDefaultGraph(PlotRecord* default_graph, PlotRecord* plot, const SettingsFiles* files) {
  if (default_graph == nullptr || plot == nullptr) return false;
  default_graph->busy = 0;
  pl_copy(default_graph, plot);
  if (default_graph->busy != 0) return false;
  return SavePlotDefaults(files, default_graph);
}

}  // namespace velamor
