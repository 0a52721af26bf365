// The graphs' part of a document's undo and redo copies.
#include "shell/graph_undo.h"

#include <cwchar>

namespace {

// Clamps the count to [0, PL_MAX_ITEMS], so a negative or oversized text_count never indexes past
// the text array. For example, -3 gives 0.
int TextCount(const PlotRecord* p) {
  if (p == nullptr) return 0;
  return p->text_count < 0 ? 0 : (p->text_count > PL_MAX_ITEMS ? PL_MAX_ITEMS : p->text_count);
}

// Returns the index of the first text with this owner in the record, or -1 when there is none.
int FindOwner(const PlotRecord* p, int32_t owner) {
  for (int i = 0; i < TextCount(p); ++i)
    if (p->text[i].owner == owner) return i;
  return -1;
}

const PlotText* FindOwner(const std::vector<PlotText>& texts, int32_t owner) {
  for (const PlotText& t : texts)
    if (t.owner == owner) return &t;
  return nullptr;
}

void RestoreFitCurve(PlotRecord* p, bool fit_curve, DataColumn* x, DataColumn* y) {
  // The fit curve counts as shown when a curve exists in slot 1, that is, when curve_count is at
  // least 2.
  const bool shown = p->curve_count > DOC_FIT_CURVE_SLOT;
  if (fit_curve == shown) return;
  p->busy = 0;
  if (shown) pl_curve_remove(p, DOC_FIT_CURVE_SLOT);
  else if (p->curve_count == DOC_FIT_CURVE_SLOT) pl_curve_add(p, x, y);
  p->busy = 0;
}

void RestoreTexts(PlotRecord* p, const std::vector<PlotText>& texts) {
  // Texts the part does not have go; the ones it has take its text.
  for (int i = TextCount(p) - 1; i >= 0; --i) {
    if (p->text[i].owner == 0) continue;
    const PlotText* kept = FindOwner(texts, p->text[i].owner);
    if (kept == nullptr) {
      pl_text_remove(p, i);
      continue;
    }
    // The whole fixed PL_TEXT_CHARS buffer is copied, and the length is copied separately.
    std::wmemcpy(p->text[i].text, kept->text, PL_TEXT_CHARS);
    p->text[i].length = kept->length;
  }
  // Texts the graph lost come back with a font of their own.
  for (const PlotText& t : texts) {
    // Owners already present are skipped, and once the array is full the remaining captured texts
    // are dropped.
    if (FindOwner(p, t.owner) >= 0 || TextCount(p) >= PL_MAX_ITEMS) continue;
    PlotText& added = p->text[TextCount(p)];
    added = t;
    // Captured copies carry a null handle, so each restored text gets a newly created font instead
    // of sharing one.
    added.font.handle = pl_font_create(&added.font);
    ++p->text_count;
  }
}

}  // namespace

GraphUndoPart CaptureGraphs(const PlotRecord* capacitance, const PlotRecord* conductance) {
  GraphUndoPart part;
  const PlotRecord* plots[2] = {capacitance, conductance};
  for (int g = 0; g < 2; ++g) {
    const PlotRecord* p = plots[g];
    if (p == nullptr) continue;
    part.graph[g].fit_curve = p->curve_count > DOC_FIT_CURVE_SLOT;
    for (int i = 0; i < TextCount(p); ++i) {
      if (p->text[i].owner == 0) continue;
      PlotText t = p->text[i];
      // The handle is cleared so the part never holds or frees a graph's font.
      t.font.handle = nullptr;
      part.graph[g].tool_texts.push_back(t);
    }
  }
  return part;
}

void RestoreGraphs(PlotRecord* capacitance, PlotRecord* conductance, const GraphUndoPart& part, DocumentData* data) {
  PlotRecord* plots[2] = {capacitance, conductance};
  // Graph 0's fit curve is fit CP against fit F; graph 1's is fit G/w against fit F.
  const int y_column[2] = {DOC_COL_CP, DOC_COL_GW};
  for (int g = 0; g < 2; ++g) {
    PlotRecord* p = plots[g];
    if (p == nullptr) continue;
    // fit_count must exceed the column index so both fit columns exist. Without data the fit curve
    // stays as it is, while the texts are still restored.
    if (data != nullptr && data->fit_count > y_column[g])
      RestoreFitCurve(p, part.graph[g].fit_curve, &data->fit[DOC_COL_F], &data->fit[y_column[g]]);
    RestoreTexts(p, part.graph[g].tool_texts);
  }
}
