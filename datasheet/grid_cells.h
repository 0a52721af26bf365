// The grid's cells: CCellBase (the cell interface: state bits, drawing on
// screen and printer, extents, edit hooks), CCell (the concrete cell the
// grid fills on demand, on the stack) and CCellDefault (a cell that also
// owns a font object and a default width and height; every grid has four).
// Cells draw through the Qt-free device context. Qt-free.
#pragma once

#include <cstdint>
#include <cwchar>
#include <memory>

#include "datasheet/grid_types.h"
#include "platform/dc.h"

namespace velamor::datasheet {

class CellSource;

// "Use the default cell's" for colours.
inline constexpr DcColor CLR_DEFAULT = 0xFF000000u;

// Text formats.
inline constexpr uint32_t DT_END_ELLIPSIS = 0x8000;
inline constexpr uint32_t CELL_DEFAULT_FORMAT = DC_DT_RIGHT | DC_DT_SINGLELINE | DC_DT_NOPREFIX | DT_END_ELLIPSIS;

// Capacity of a cell's text: 63 characters and the terminator.
inline constexpr int CELL_TEXT_CAPACITY = 64;
// Headings are at most 50 characters.
inline constexpr int HEADING_CAPACITY = 51;

// The desktop colours a grid and its cells use.
struct GridColors {
  DcColor window_text = dc_rgb(0, 0, 0);
  DcColor window = dc_rgb(255, 255, 255);
  DcColor btn_face = dc_rgb(240, 240, 240);
  DcColor btn_shadow = dc_rgb(160, 160, 160);
  DcColor light3d = dc_rgb(227, 227, 227);
  DcColor highlight = dc_rgb(0, 120, 215);
  DcColor highlight_text = dc_rgb(255, 255, 255);
  DcColor gradient_active_caption = dc_rgb(185, 209, 234);
  DcColor btn_highlight = dc_rgb(255, 255, 255);
  DcColor dk_shadow3d = dc_rgb(105, 105, 105);
};

class CCellDefault;
class CInEditHandle;

// What a cell asks of the grid it belongs to.
class CellGrid {
 public:
  virtual ~CellGrid() = default;
  virtual CCellDefault* GetDefaultCell(bool fixed_row, bool fixed_col) = 0;
  virtual int GetGridLines() const = 0;
  virtual bool TracksFocusCell() const = 0;
  virtual CellId GetFocusCell() const = 0;
  virtual bool IsValidCell(int row, int col) const = 0;
  virtual const GridColors& Colors() const = 0;
  // A context to measure text on (the screen's); null when none can be had.
  virtual DcContext* MeasureContext() = 0;
  // Colours the printer shows (2 for a monochrome printer).
  virtual int PrinterColors() const { return 0; }
};

class CCellBase {
 public:
  virtual ~CCellBase() = default;
  // 1 to 11: setters.
  virtual void SetText(const wchar_t* text) = 0;
  virtual void SetImage(int index) = 0;
  virtual void SetData(intptr_t value) = 0;
  virtual void SetState(uint32_t state) { state_ = state; }
  virtual void SetFormat(uint32_t format) = 0;
  virtual void SetTextClr(DcColor color) = 0;
  virtual void SetBackClr(DcColor color) = 0;
  virtual void SetFont(const DcFontSpec* font) = 0;
  virtual void SetMargin(int pixels) = 0;
  virtual void SetGrid(CellGrid* grid) = 0;
  virtual void SetPosition(int /*row*/, int /*col*/) {}
  // 12 to 27: getters.
  virtual const wchar_t* GetText() const = 0;
  virtual const wchar_t* GetTipText() const { return GetText(); }
  virtual int GetImage() const = 0;
  virtual intptr_t GetData() const = 0;
  virtual uint32_t GetState() const { return state_; }
  virtual uint32_t GetFormat() const = 0;
  virtual DcColor GetTextClr() const = 0;
  virtual DcColor GetBackClr() const = 0;
  virtual const DcFontSpec* GetFont() const = 0;
  virtual DcFont* GetFontObject() = 0;
  virtual CellGrid* GetGrid() const = 0;
  virtual CInEditHandle* GetEditWnd() const = 0;
  virtual int GetMargin() const = 0;
  virtual CCellDefault* GetDefaultCell() const;
  virtual bool IsDefaultFont() const = 0;
  virtual bool IsEditing() const = 0;
  // 28 to 35: the state bits.
  bool IsFocused() const { return (GetState() & GVIS_FOCUSED) != 0; }
  bool IsFixed() const { return (GetState() & GVIS_FIXED) != 0; }
  bool IsFixedCol() const { return (GetState() & GVIS_FIXEDCOL) != 0; }
  bool IsFixedRow() const { return (GetState() & GVIS_FIXEDROW) != 0; }
  bool IsSelected() const { return (GetState() & GVIS_SELECTED) != 0; }
  bool IsReadOnly() const { return (GetState() & GVIS_READONLY) != 0; }
  bool IsModified() const { return (GetState() & GVIS_MODIFIED) != 0; }
  bool IsDropHighlighted() const { return (GetState() & GVIS_DROPHILITED) != 0; }
  // 36, 37.
  virtual void CopyFrom(const CCellBase& other);
  virtual void Reset() { state_ = 0; }
  // 38 to 42: drawing and measuring. The rectangle is the cell's, right
  // and bottom on the grid line (as the grid passes it).
  virtual bool Draw(DcContext* dc, int row, int col, DcRect rect, bool erase);
  virtual bool GetTextRect(DcRect* /*rect*/) { return true; }
  virtual bool GetTipTextRect(DcRect* /*rect*/) { return true; }
  virtual DcSize GetTextExtent(const wchar_t* text, DcContext* dc);
  virtual DcSize GetCellExtent(DcContext* dc);
  // 43 to 47: editing hooks (the widget opens the editor itself).
  virtual bool Edit(int, int, DcRect, GridPoint, unsigned, unsigned) { return false; }
  virtual bool ValidateEdit(const wchar_t* /*text*/) { return true; }
  virtual void EndEdit() {}
  virtual bool PrintCell(DcContext* dc, int row, int col, DcRect rect);
  virtual void OnEndEdit() {}
  // 48 to 55.
  virtual void ReservedHook1() {}
  virtual void ReservedHook2() {}
  virtual void ReservedHook3() {}
  virtual void OnClick(GridPoint) {}
  virtual void OnClickDown(GridPoint) {}
  virtual void OnRClick(GridPoint) {}
  virtual void OnDblClick(GridPoint) {}
  virtual bool OnSetCursor() { return true; }

 protected:
  uint32_t state_ = 0;
};

// The editor of a cell, as far as a cell knows it: the widget's in-place
// editor implements it.
class CInEditHandle {
 public:
  virtual ~CInEditHandle() = default;
  virtual void EndEdit() = 0;
  virtual void FeedKey(unsigned key, wchar_t ch) = 0;
};

class CCell : public CCellBase {
 public:
  CCell() { Reset(); }
  CCell(const CCell&) = delete;
  CCell& operator=(const CCell&) = delete;
  ~CCell() override;

  void SetText(const wchar_t* text) override;
  void SetImage(int index) override { image_ = index; }
  void SetData(intptr_t value) override { data_ = value; }
  void SetFormat(uint32_t format) override { format_ = format; }
  void SetTextClr(DcColor color) override { text_clr_ = color; }
  void SetBackClr(DcColor color) override { back_clr_ = color; }
  void SetFont(const DcFontSpec* font) override;
  void SetMargin(int pixels) override { margin_ = pixels; }
  void SetGrid(CellGrid* grid) override { grid_ = grid; }
  const wchar_t* GetText() const override { return text_; }
  int GetImage() const override { return image_; }
  intptr_t GetData() const override { return data_; }
  uint32_t GetFormat() const override;
  DcColor GetTextClr() const override { return text_clr_; }
  DcColor GetBackClr() const override { return back_clr_; }
  const DcFontSpec* GetFont() const override;
  DcFont* GetFontObject() override;
  CellGrid* GetGrid() const override { return grid_; }
  CInEditHandle* GetEditWnd() const override { return editor_; }
  int GetMargin() const override;
  bool IsDefaultFont() const override { return font_ == nullptr; }
  bool IsEditing() const override { return editing_; }
  void Reset() override;
  bool Edit(int row, int col, DcRect rect, GridPoint pt, unsigned id, unsigned key) override;
  void EndEdit() override;
  void OnEndEdit() override {
    editing_ = false;
    editor_ = nullptr;
  }
  void SetEditor(CInEditHandle* editor) {
    editor_ = editor;
    editing_ = editor != nullptr;
  }
  // Sets the weight of the cell's own font record (drawing a heading).
  void SetOwnFontWeight(int32_t weight);

 private:
  void ReleaseFontObject();

  wchar_t text_[CELL_TEXT_CAPACITY] = {};
  intptr_t data_ = 0;
  int image_ = -1;
  uint32_t format_ = CELL_DEFAULT_FORMAT;
  DcColor text_clr_ = CLR_DEFAULT;
  DcColor back_clr_ = CLR_DEFAULT;
  std::unique_ptr<DcFontSpec> font_;
  int margin_ = -1;
  bool editing_ = false;
  CellGrid* grid_ = nullptr;
  CInEditHandle* editor_ = nullptr;
  DcFont* font_object_ = nullptr;  // built from the own record when asked
};

class CCellDefault : public CCell {
 public:
  CCellDefault();
  ~CCellDefault() override;

  // A default cell keeps its state 0 and its data.
  void SetState(uint32_t) override {}
  void SetData(intptr_t) override {}
  uint32_t GetState() const override { return CCell::GetState() | GVIS_READONLY; }
  const DcFontSpec* GetFont() const override { return CCell::GetFont(); }
  DcFont* GetFontObject() override { return font_object_; }

  // Makes the font object from the record and measures margin, width and
  // height on the context (margin 3, width 40, height 16 without one).
  void SetFont(const DcFontSpec* font, DcContext* measure);
  using CCell::SetFont;
  int GetValue() const { return value_; }
  void SetValue(int value) { value_ = value; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  void SetWidth(int width) { width_ = width; }
  void SetHeight(int height) { height_ = height; }

 private:
  int width_ = 30;
  int height_ = 10;
  DcFont* font_object_ = nullptr;
  int value_ = 0;
};

class GridCore;
class GridLayout;

// The cell description GetCell fills and the in-place editor sends back.
struct DatasheetDispInfo {
  int code = 0;  // notification code (only set when sent)
  int column = -1;
  int row = -1;
  int mask = -1;  // -1 when filled by the grid; 5 in an end-edit notification
  uint32_t state = 0;
  uint32_t format = 0;
  int image = -1;
  DcColor back_clr = CLR_DEFAULT;
  DcColor text_clr = CLR_DEFAULT;
  intptr_t data = 0;  // the ending key in an end-edit notification
  DcFontSpec font{};
  int margin = 0;
  wchar_t text[256] = {};
};

// The grid's cells without a window: its four default cells, its colours
// and grid lines, and the building of a cell on demand from the selection,
// the focus and the document's columns.
class DatasheetCells : public CellGrid {
 public:
  enum DefaultIndex { NORMAL = 0, ROW_HEADING = 1, COLUMN_HEADING = 2, CORNER = 3 };
  explicit DatasheetCells(GridCore* core) : core_(core) { InitDefaultCells(); }

  CCellDefault defaults[4];
  GridColors colors;
  DcColor outside_color = dc_rgb(227, 227, 227);
  DcColor grid_line_color = dc_rgb(170, 170, 140);
  int grid_lines = GVL_BOTH;
  bool destroying = false;
  int kind = 0;
  int auto_size_rows = 3;  // bit 0 the heading row, bit 1 the data rows
  CellSource* source = nullptr;
  DcContext* measure = nullptr;
  int printer_colors = 0;

  // Colours of the default cells from the desktop colours.
  void InitDefaultCells();
  // The font of the four default cells; the minimum column width and row
  // height follow the bold "S " when it measures 5..255 by 6..255.
  void SetFont(const DcFontSpec& font, GridLayout* layout);
  // A desktop colour change: cells that kept the old desktop colours take the new ones.
  void OnSysColorChange(const GridColors& now, DcColor now_outside);

  // Builds a cell; false outside the counts.
  bool GetCell(int row, int col, CCell* cell, DatasheetDispInfo* info);
  DcSize GetCellTextExtent(int row, int col, const wchar_t* text);
  // Automatic sizes (which_rows 0: the grid's auto-size rows).
  bool AutoSizeColumn(int col, int which_rows);
  bool AutoSizeRow(int row);
  void AutoSizeColumns();

  CCellDefault* GetDefaultCell(bool fixed_row, bool fixed_col) override;
  int GetGridLines() const override { return grid_lines; }
  bool TracksFocusCell() const override;
  CellId GetFocusCell() const override;
  bool IsValidCell(int row, int col) const override;
  const GridColors& Colors() const override { return colors; }
  DcContext* MeasureContext() override { return measure; }
  int PrinterColors() const override { return printer_colors; }

 private:
  GridCore* core_;
};

// The text of a cell as the document gives it: row numbers in column 0,
// column headings in row 0, values in the column's number format (empty
// points blank). mask receives the point's status byte (0xFF elsewhere).
// text holds CELL_TEXT_CAPACITY characters.
void CellTextFromSource(const CellSource* source, int kind, int row, int col, wchar_t* text, uint8_t* mask);

// Writes a value with a column format, checked to be one conversion, into
// a bounded buffer, then tidies it; the house style stands in for a format
// that fails the check.
void FormatCellValue(double value, const wchar_t* format, wchar_t* text, int capacity);

}  // namespace velamor::datasheet
