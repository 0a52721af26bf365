// What the graph editor's dialogs and option pages need from the graph
// they edit: its plot record, the document's modified mark, an immediate
// redraw of the graph view, the default graph of the application and the
// services the pages use (questions, the calculator of the axis links, the
// busy flags). The graph view implements it for its own record; tests use
// a small fake. Qt-free.
#pragma once

#include <cstdint>
#include <string>

#include "graph/plot_readout.h"
#include "mathlib/mathlib.h"
#include "platform/services.h"
#include "plotlib/plotlib.h"

namespace velamor {

class PlotEditTarget {
 public:
  virtual ~PlotEditTarget() = default;
  // The record edited in place (never copied); null without one.
  virtual PlotRecord* Plot() = 0;
  // Whether a document is there (the dialogs need one).
  virtual bool HasDocument() const = 0;
  // Marks the document modified.
  virtual void SetModified() = 0;
  // Redraws the graph view at once (a paint of the view, not an invalidation).
  virtual void Redraw() = 0;
  // Copies the whole record into the application's default graph and
  // writes that to "plotdef.par" (see StoreDefaultGraph). True when written.
  virtual bool StoreAsDefaultGraph(PlotRecord* plot) = 0;
  // The prompt service for every question (messages, font and colour dialogs).
  virtual Prompter* Questions() = 0;
  // The calculator of the link expressions; null without one.
  virtual ReadoutCalculator* Calculator() = 0;
  // The document's busy flag (null without a document) and the application's.
  virtual int32_t* DocumentBusy() = 0;
  virtual bool ApplicationBusy() const = 0;
  // The shared context (number formats of the number fields); may be null.
  virtual MathContext* Context() = 0;
};

// The texts of a record's items, titles and legends hold this many UTF-16
// units (a file keeps as many); their edits take at least what they show.
inline constexpr int kRecordTextCapacity = PL_TEXT_CHARS - 1;

// The UTF-16 units a text takes in a record's text field (a character
// beyond U+FFFF takes two).
int TextFieldUnits(const std::wstring& text);
// The limit of an edit that shows a record's text: its typing limit, or
// the whole of a longer text it shows (a text from a file is never cut by
// the edit), at most the field's capacity in units.
int TextEditLimit(int typing_limit, const std::wstring& shown, int capacity);
// Writes a text into a record's text field of `units` units (terminator
// included): whole when it fits, else the whole characters that fit, as a
// file keeps it. Returns the characters written.
int32_t StoreFieldText(wchar_t* field, int units, const std::wstring& text);

// The rule of every "Set as default" button: the default graph's busy flag
// is cleared, the whole record is copied into it (pl_copy: the copy holds no
// fonts and no curves) and the settings write it to "plotdef.par".
// Edits not yet applied are not part of the record. True when written.
struct SettingsFiles;
bool StoreDefaultGraph(PlotRecord* default_graph, PlotRecord* plot, const SettingsFiles* files);

}  // namespace velamor
