/*
 * Draws, prints and measures grid cells through a device context, and builds each cell on demand
 * from a cell source. A CCell keeps its own text, colours, format, margin and optional font
 * record; a format of -1, a margin of -1 or a missing font record falls back to the grid's default
 * cell for the cell's fixed-row and fixed-column bits, and Draw resolves CLR_DEFAULT colours the
 * same way. DatasheetCells serves as the grid for its cells over a GridCore: GetCell fills a
 * DatasheetDispInfo from the matching default cell and the source's text and mask, then copies it
 * into a reset cell. The auto-size methods build cells this way and keep the widest or tallest
 * extent. Two evaluators turn a typed expression into a finite value and its formatted text.
 */
#include "datasheet/grid_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "datasheet/cell_source.h"
#include "mathlib/mathlib.h"

namespace velamor::datasheet {

namespace {

// Keeps a context's pen, brush, font, colours and background mode and puts
// them back at the end of a cell's drawing.
class DcStateSaver {
 public:
  // Takes its own reference on the selected font with add_ref, so that font stays alive while the
  // cell selects others; pen and brush are kept as plain pointers.
  explicit DcStateSaver(DcContext* dc)
      : dc_(dc),
        pen_(dc->selected_pen()),
        brush_(dc->selected_brush()),
        font_(dc->selected_font() != nullptr ? dc->selected_font()->add_ref() : nullptr),
        text_(dc->text_color()),
        bk_(dc->bk_color()),
        mode_(dc->bk_mode()) {}
  // Runs when the drawing function returns by any path after construction, reselecting the saved
  // objects and releasing the font reference taken above.
  ~DcStateSaver() {
    dc_->select_pen(pen_);
    dc_->select_brush(brush_);
    if (font_ != nullptr) {
      dc_->select_font(font_);
      font_->release();
    }
    dc_->set_text_color(text_);
    dc_->set_bk_color(bk_);
    dc_->set_bk_mode(mode_);
  }
  // Copies are deleted because two savers would each release the one font reference.
  DcStateSaver(const DcStateSaver&) = delete;
  DcStateSaver& operator=(const DcStateSaver&) = delete;

 private:
  DcContext* dc_;
  DcPen* pen_;
  DcBrush* brush_;
  DcFont* font_;
  DcColor text_;
  DcColor bk_;
  int32_t mode_;
};

// The brush lives only for this one fill and is deleted straight after.
void FillWith(DcContext* dc, const DcRect& r, DcColor color) {
  DcBrush* brush = dc->create_solid_brush(color);
  if (brush == nullptr) return;  // drawing goes on with the text
  dc->fill_rect(r, brush);
  dc->delete_brush(brush);
}

// A one-pixel polyline through three points in a colour.
void Corner(DcContext* dc, DcColor color, DcPoint a, DcPoint b, DcPoint c) {
  // Selects a temporary pen, draws the two segments a to b and b to c, then puts the previous pen
  // back, when there was one, before deleting its own.
  DcPen* pen = dc->create_pen(DC_PEN_SOLID, 1, color);
  if (pen == nullptr) return;
  DcPen* old = dc->select_pen(pen);
  dc->move_to(a.x, a.y);
  dc->line_to(b.x, b.y);
  dc->line_to(c.x, c.y);
  if (old != nullptr) dc->select_pen(old);
  dc->delete_pen(pen);
}

// An etched edge: a sunken outer and a raised inner line pair.
void EtchedEdge(DcContext* dc, const DcRect& r, const GridColors& colors) {
  // rr and b are the last pixel column and row inside the rectangle. For a rectangle 0,0,10,10 the
  // outer pair runs along 0 and 9, and the inner pair along 1 and 8.
  const int32_t l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  Corner(dc, colors.btn_shadow, {l, b}, {l, t}, {rr, t});
  Corner(dc, colors.btn_highlight, {rr, t}, {rr, b}, {l - 1, b});
  Corner(dc, colors.btn_highlight, {l + 1, b - 1}, {l + 1, t + 1}, {rr - 1, t + 1});
  Corner(dc, colors.btn_shadow, {rr - 1, t + 1}, {rr - 1, b - 1}, {l, b - 1});
}

// Copies at most capacity - 1 characters and fills the rest with zeros, so dst ends in a
// terminator whenever capacity is at least 1; a null source gives an empty text. A 100-character
// source into 64 keeps 63 characters.
void CopyText(wchar_t* dst, const wchar_t* src, int capacity) {
  int i = 0;
  if (src != nullptr)
    for (; i < capacity - 1 && src[i] != L'\0'; ++i) dst[i] = src[i];
  for (int j = i; j < capacity; ++j) dst[j] = L'\0';
}

}  // namespace

// ----- CCellBase ------------------------------------------------------------------

CCellDefault* CCellBase::GetDefaultCell() const {
  // Picks one of the grid's four default cells by the fixed-row and fixed-column state bits; null
  // when the cell has no grid.
  CellGrid* grid = GetGrid();
  if (grid == nullptr) return nullptr;
  const uint32_t s = GetState();
  return grid->GetDefaultCell((s & GVIS_FIXEDROW) != 0, (s & GVIS_FIXEDCOL) != 0);
}

// A self copy does nothing. The font is copied only when the other cell has its own record;
// otherwise null is passed, so this cell also falls back to its default cell's font.
void CCellBase::CopyFrom(const CCellBase& other) {
  if (&other == this) return;
  SetGrid(other.GetGrid());
  SetText(other.GetText());
  SetImage(other.GetImage());
  SetData(other.GetData());
  SetState(other.GetState());
  SetFormat(other.GetFormat());
  SetTextClr(other.GetTextClr());
  SetBackClr(other.GetBackClr());
  SetFont(other.IsDefaultFont() ? nullptr : other.GetFont());
  SetMargin(other.GetMargin());
}

// Returns false and draws nothing without a grid, a context, a positive width and height, or a
// default cell.
bool CCellBase::Draw(DcContext* dc, int row, int col, DcRect rect, bool erase) {
  CellGrid* grid = GetGrid();
  if (grid == nullptr || dc == nullptr) return false;
  if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return false;
  CCellDefault* def = GetDefaultCell();
  if (def == nullptr) return false;
  // The saver comes after the early returns, so every path past this point restores the context on
  // return.
  DcStateSaver saved(dc);
  dc->set_bk_mode(DC_TRANSPARENT);
  const GridColors& colors = grid->Colors();
  DcColor text_clr = GetTextClr() == CLR_DEFAULT ? def->GetTextClr() : GetTextClr();
  DcColor back_clr = def->GetBackClr();
  // The cell's own background forces an erase, so that colour shows even when the caller passed
  // erase false.
  if (GetBackClr() != CLR_DEFAULT) {
    back_clr = GetBackClr();
    erase = true;
  }
  // The fill reaches one pixel past right and bottom, covering the grid-line pixel the rectangle
  // ends on.
  const DcRect wide{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
  // Selection wins over any background: highlight fill and highlight text colour.
  if (IsSelected()) {
    FillWith(dc, wide, colors.highlight);
    text_clr = colors.highlight_text;
  } else if (erase) {
    FillWith(dc, wide, back_clr);
  }
  // A fixed cell with grid lines gets a right and bottom line in the caption colour and is inset
  // by a pixel. One in the focus cell's row or column, while the grid tracks the focus, also gets
  // an etched edge, a further pixel of inset and weight 700; any other fixed cell is set back to
  // 400.
  if (IsFixed() && grid->GetGridLines() != GVL_NONE) {
    const CellId focus = grid->GetFocusCell();
    const bool highlighted = grid->TracksFocusCell() && grid->IsValidCell(focus.row, focus.col) &&
                             (row == focus.row || col == focus.col);
    Corner(dc, colors.gradient_active_caption, {rect.right, rect.top}, {rect.right, rect.bottom},
           {rect.left - 1, rect.bottom});
    rect = DcRect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    // The weight setter exists only on CCell, so another kind of cell keeps its font;
    // SetOwnFontWeight also does nothing when the cell has no font record of its own.
    CCell* own = dynamic_cast<CCell*>(this);
    if (highlighted) {
      EtchedEdge(dc, DcRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, colors);
      rect = DcRect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
      if (own != nullptr) own->SetOwnFontWeight(700);
    } else if (own != nullptr) {
      own->SetOwnFontWeight(400);
    }
  }
  // Only on screen does the cell select its font here.
  if (!dc->is_printing()) {
    if (DcFont* font = GetFontObject()) dc->select_font(font);
  }
  dc->set_text_color(text_clr);
  const int m = GetMargin();
  // Inset by the margin, but two pixels wider and taller. A rectangle 0,0,50,20 with margin 3
  // gives 3,3,49,19.
  DcRect text_rect{rect.left + m, rect.top + m, rect.right - m + 2, rect.bottom - m + 2};
  // Row 0 and column 0 are centred and every other cell right-aligned; the cell's format is not
  // used when drawing on screen.
  const uint32_t align = (row == 0 || col == 0) ? DC_DT_CENTER : DC_DT_RIGHT;
  dc->draw_text(GetText(), -1, &text_rect, DC_DT_NOPREFIX | align);
  return true;
}

// Returns false under the same conditions as Draw; row and column play no part in printing.
bool CCellBase::PrintCell(DcContext* dc, int /*row*/, int /*col*/, DcRect rect) {
  CellGrid* grid = GetGrid();
  if (grid == nullptr || dc == nullptr) return false;
  if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return false;
  CCellDefault* def = GetDefaultCell();
  if (def == nullptr) return false;
  DcStateSaver saved(dc);
  dc->set_bk_mode(DC_TRANSPARENT);
  const GridColors& colors = grid->Colors();
  bool has_back = true;
  DcColor back = GetBackClr();
  // A fixed cell always gets a fill, its own colour or the default's. Any other cell gets one only
  // when its colour differs from the default cell's, so a data cell in the default background
  // prints unfilled.
  if (IsFixed()) {
    if (back == CLR_DEFAULT) back = def->GetBackClr();
  } else if (back == CLR_DEFAULT || back == def->GetBackClr()) {
    has_back = false;
  }
  DcColor text = GetTextClr() == CLR_DEFAULT ? def->GetTextClr() : GetTextClr();
  if (has_back) {
    FillWith(dc, DcRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, back);
  } else if (grid->PrinterColors() == 2) {
    const auto r = static_cast<uint32_t>(dc_red(text) * 0.3);
    const auto g = static_cast<uint32_t>(dc_green(text) * 0.59);
    const auto b = static_cast<uint32_t>(dc_blue(text) * 0.11);
    text = dc_rgb(r, g, b);
  }
  // Unlike Draw, printing always selects the cell's font when it has one.
  if (DcFont* font = GetFontObject()) dc->select_font(font);
  // Fixed cells get a bevel, highlight along top and left and dark shadow along right and bottom,
  // then a one-pixel inset.
  if (IsFixed() && grid->GetGridLines() != GVL_NONE) {
    Corner(dc, colors.btn_highlight, {rect.right, rect.top}, {rect.left, rect.top}, {rect.left, rect.bottom});
    Corner(dc, colors.dk_shadow3d, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom});
    rect = DcRect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  }
  const int m = GetMargin();
  // Only the horizontal margin is applied; vertical placement is left to the cell's format.
  DcRect text_rect{rect.left + m, rect.top, rect.right - m, rect.bottom};
  dc->set_text_color(text);
  // Printing uses the cell's own format, where Draw uses a fixed alignment.
  dc->draw_text(GetText(), -1, &text_rect, GetFormat() | DC_DT_NOPREFIX);
  return true;
}

// Falls back to the grid's measuring context. Without text or a context it returns the default
// cell's width and height, or an empty size when there is no default cell either.
DcSize CCellBase::GetTextExtent(const wchar_t* text, DcContext* dc) {
  CCellDefault* def = GetDefaultCell();
  if (dc == nullptr && GetGrid() != nullptr) dc = GetGrid()->MeasureContext();
  if (text == nullptr || dc == nullptr) {
    if (def == nullptr) return DcSize{};
    return DcSize{def->GetWidth(), def->GetHeight()};
  }
  DcFont* font = GetFontObject();
  // The previous font is put back after measuring only when one was selected in its place.
  DcFont* old = font != nullptr ? dc->select_font(font) : nullptr;
  DcSize whole;
  DcSize five;
  dc->text_extent(text, -1, &whole);
  // A short text counts as padded to five characters; the padding is
  // measured as digits, since the platform measures NUL as nothing.
  wchar_t head[6] = {L'0', L'0', L'0', L'0', L'0', L'\0'};
  // The first five characters overwrite the digit padding: "12" is measured as "12000" and
  // "123456" as "12345".
  for (int i = 0; i < 5 && text[i] != L'\0'; ++i) head[i] = text[i];
  dc->text_extent(head, 5, &five);
  if (old != nullptr) dc->select_font(old);
  // The margin is added on both sides in both directions.
  const int m = GetMargin();
  whole.cx += 2 * m;
  whole.cy += 2 * m;
  five.cx += 2 * m;
  five.cy += 2 * m;
  const DcFontSpec* desc = GetFont();
  // For an escapement of 900 or -900, width and height swap, and the new height gains a further
  // four margins.
  if (desc != nullptr && (desc->escapement == 900 || desc->escapement == -900)) {
    whole = DcSize{whole.cy, whole.cx + 4 * m};
    five = DcSize{five.cy, five.cx + 4 * m};
  }
  // The full text's size wins only when it is at least the padded size on both axes; otherwise the
  // padded size is returned as it stands.
  if (whole.cx >= five.cx && whole.cy >= five.cy) return whole;
  return five;
}

// One pixel more each way for the grid line, and one more again for a fixed cell.
DcSize CCellBase::GetCellExtent(DcContext* dc) {
  DcSize s = GetTextExtent(GetText(), dc);
  s.cx += 1;
  s.cy += 1;
  if (IsFixed()) {
    s.cx += 1;
    s.cy += 1;
  }
  return s;
}

// ----- CCell ------------------------------------------------------------------------

CCell::~CCell() { ReleaseFontObject(); }

// Nulls the pointer after releasing, so a second call does nothing.
void CCell::ReleaseFontObject() {
  if (font_object_ != nullptr) font_object_->release();
  font_object_ = nullptr;
}

// Puts back the fall-back markers for colours, margin and font, and detaches grid and editor; the
// format, though, becomes CELL_DEFAULT_FORMAT rather than -1.
void CCell::Reset() {
  state_ = 0;
  CopyText(text_, L"", CELL_TEXT_CAPACITY);
  data_ = 0;
  image_ = -1;
  format_ = CELL_DEFAULT_FORMAT;
  text_clr_ = CLR_DEFAULT;
  back_clr_ = CLR_DEFAULT;
  font_.reset();
  ReleaseFontObject();
  margin_ = -1;
  editing_ = false;
  grid_ = nullptr;
  editor_ = nullptr;
}

void CCell::SetText(const wchar_t* text) { CopyText(text_, text, CELL_TEXT_CAPACITY); }

// Any font change drops the cached font object, so GetFontObject builds the next one from the new
// record; a null font removes the record, and the cell falls back to its default cell's font.
void CCell::SetFont(const DcFontSpec* font) {
  ReleaseFontObject();
  if (font == nullptr) {
    font_.reset();
    return;
  }
  if (!font_) font_ = std::make_unique<DcFontSpec>();
  *font_ = *font;
}

// Does nothing without an own record or when the weight is unchanged, so the font object is only
// rebuilt when the weight really changes.
void CCell::SetOwnFontWeight(int32_t weight) {
  if (!font_ || font_->weight == weight) return;
  font_->weight = weight;
  ReleaseFontObject();
}

// A format of -1 means the default cell's; the comparison with this keeps a default cell from
// asking itself.
uint32_t CCell::GetFormat() const {
  if (format_ == static_cast<uint32_t>(-1)) {
    const CCellDefault* def = GetDefaultCell();
    if (def != nullptr && def != this) return def->GetFormat();
    return CELL_DEFAULT_FORMAT;
  }
  return format_;
}

const DcFontSpec* CCell::GetFont() const {
  if (font_) return font_.get();
  const CCellDefault* def = GetDefaultCell();
  if (def != nullptr && def != static_cast<const CCellBase*>(this)) return def->GetFont();
  return nullptr;
}

// The font object is built from the own record on first request and cached until the font changes;
// when building fails it stays null and the next call tries again.
DcFont* CCell::GetFontObject() {
  if (font_) {
    if (font_object_ == nullptr) font_object_ = dc_create_font(*font_);
    return font_object_;
  }
  CCellDefault* def = GetDefaultCell();
  return def != nullptr && def != this ? def->GetFontObject() : nullptr;
}

int CCell::GetMargin() const {
  if (margin_ == -1) {
    const CCellDefault* def = GetDefaultCell();
    if (def != nullptr && def != static_cast<const CCellBase*>(this)) return def->GetMargin();
    return 0;
  }
  return margin_;
}

// Passes the key to the editor only while one is attached; the result is true in every case.
bool CCell::Edit(int, int, DcRect, GridPoint, unsigned, unsigned key) {
  if (editing_ && editor_ != nullptr) editor_->FeedKey(key, 0);
  return true;
}

void CCell::EndEdit() {
  if (editor_ != nullptr) editor_->EndEdit();
}

// ----- CCellDefault ---------------------------------------------------------------------

CCellDefault::CCellDefault() { SetFormat(CELL_DEFAULT_FORMAT); }

// Releases the default cell's own font object, a separate member from the one CCell's destructor
// releases.
CCellDefault::~CCellDefault() {
  if (font_object_ != nullptr) font_object_->release();
}

// A null font, or one that cannot be made, leaves the previous font in place. With a context, the
// margin is the width of a space, the width that of " WWWWWWWWW " and the height one and a half
// times its height: 14 pixels gives 21.
void CCellDefault::SetFont(const DcFontSpec* font, DcContext* measure) {
  if (font == nullptr) return;
  DcFont* made = dc_create_font(*font);
  if (made == nullptr) return;
  if (font_object_ != nullptr) font_object_->release();
  font_object_ = made;
  CCell::SetFont(font);
  if (measure == nullptr) {
    SetMargin(3);
    width_ = 40;
    height_ = 16;
    return;
  }
  DcFont* old = measure->select_font(font_object_);
  DcSize blank;
  DcSize wide;
  measure->text_extent(L" ", 1, &blank);
  measure->text_extent(L" WWWWWWWWW ", 11, &wide);
  if (old != nullptr) measure->select_font(old);
  SetMargin(blank.cx);
  width_ = wide.cx;
  height_ = wide.cy * 3 / 2;
}

// ----- Texts from the document ---------------------------------------------------------------

void FormatCellValue(double value, const wchar_t* format, wchar_t* text, int capacity) {
  // The column format is tried first; a null format or a negative result falls back to the math
  // library's real formatting with the capacity capped at 256. A failed fall-back leaves an empty
  // text.
  if (capacity <= 0) return;
  text[0] = L'\0';
  if (format == nullptr || ml_format_one(text, static_cast<size_t>(capacity), format, value) < 0) {
    MathContext ctx{};
    wchar_t used[16] = {};
    int exponent = 0;
    if (ml_format_real(text, std::min(capacity, 256), used, &exponent, &ctx, value) <= 0) text[0] = L'\0';
  }
  text[capacity - 1] = L'\0';
  ml_number_tidy(text);
}

// The mask is 0xFF for any cell that is not a data point. Row numbers are written before the
// document check, so they show even with no source; the corner cell stays blank.
void CellTextFromSource(const CellSource* source, int kind, int row, int col, wchar_t* text, uint8_t* mask) {
  text[0] = L'\0';
  if (mask != nullptr) *mask = 0xFF;
  if (col == 0) {
    if (row >= 1) std::swprintf(text, CELL_TEXT_CAPACITY, L"%d", row);
    return;
  }
  // Grid column 1 maps to document column 0 and grid row 1 to point 0; row 3 of column 2 reads
  // point 2 of column 1.
  if (source == nullptr || !source->HasDocument() || row < 0 || col < 0) return;
  if (row == 0) {
    wchar_t heading[HEADING_CAPACITY] = {};
    if (source->GetColumnHeading(kind, col - 1, heading, HEADING_CAPACITY)) CopyText(text, heading, CELL_TEXT_CAPACITY);
    return;
  }
  const uint8_t status = source->GetMask(kind, col - 1, row - 1);
  if (mask != nullptr) *mask = status;
  // An empty point gives a blank text but still reports its status byte.
  if (IsEmptyPoint(status)) return;
  wchar_t format[32] = {};
  const bool has_format = source->GetColumnFormat(kind, col - 1, format, 32);
  FormatCellValue(source->GetValue(kind, col - 1, row - 1), has_format ? format : nullptr, text,
                  CELL_TEXT_CAPACITY);
}

// ----- The expression evaluator over the math library -----------------------------------------

bool MathCellEvaluator::Evaluate(const wchar_t* text, const wchar_t* format, wchar_t* result, int capacity,
                                 double* value, std::wstring* message) {
  // The result is cleared first, so every failing path leaves it empty. The compiled code is freed
  // before its status is examined.
  if (result != nullptr && capacity > 0) result[0] = L'\0';
  MathContext ctx{};
  ctx.maxiter = 100;
  ctx.tol = 1e-10;
  int count = 0;
  ExprCode* code = ml_compile(text, L"abcdefghijklmnopqrstuvwxyz", &count, &ctx);
  if (code == nullptr) {
    if (message != nullptr) *message = L"Invalid expression.";
    return false;
  }
  ctx.status = 0;
  const double v = ml_run(code, &ctx);
  ml_code_free(code);
  if (ctx.status != 0) {
    if (message != nullptr) *message = ctx.message[0] != L'\0' ? std::wstring(ctx.message) : L"Invalid expression.";
    return false;
  }
  if (!std::isfinite(v)) {
    if (message != nullptr) *message = L"The result is not a finite number.";
    return false;
  }
  if (value != nullptr) *value = v;
  // The value is handed back even when no result buffer is given; the text uses the column format
  // or, failing that, the library's real formatting.
  if (result != nullptr && capacity > 0) {
    if (format == nullptr || ml_format_one(result, static_cast<size_t>(capacity), format, v) < 0) {
      wchar_t used[16] = {};
      int exponent = 0;
      MathContext fctx{};
      ml_format_real(result, std::min(capacity, 256), used, &exponent, &fctx, v);
    }
  }
  return true;
}

}  // namespace velamor::datasheet

// ----- The grid's cells ----------------------------------------------------------------------------

#include "datasheet/grid_core.h"

namespace velamor::datasheet {

// All four defaults take the window text colour; only the normal one takes the window background,
// the three heading defaults the button face.
void DatasheetCells::InitDefaultCells() {
  for (int i = 0; i < 4; ++i) {
    defaults[i].SetGrid(this);
    defaults[i].SetTextClr(colors.window_text);
    defaults[i].SetBackClr(i == NORMAL ? colors.window : colors.btn_face);
  }
}

// Every default cell takes the font first. The minimum sizes need both a measuring context and a
// layout; a bold font that cannot be made, or a size outside the accepted ranges, leaves the
// layout unchanged.
void DatasheetCells::SetFont(const DcFontSpec& font, GridLayout* layout) {
  for (auto& d : defaults) d.SetFont(&font, measure);
  if (measure == nullptr || layout == nullptr) return;
  DcFontSpec bold = font;
  bold.weight = 700;
  DcFont* f = dc_create_font(bold);
  if (f == nullptr) return;
  DcFont* old = measure->select_font(f);
  DcSize s;
  measure->text_extent(L"S ", 2, &s);
  if (old != nullptr) measure->select_font(old);
  f->release();
  if (s.cx >= 5 && s.cx <= 255 && s.cy >= 6 && s.cy <= 255) {
    layout->min_column_width = s.cx;
    layout->min_row_height = s.cy;
  }
}

// Only colours still equal to the old desktop values follow the change, so colours set by hand
// survive. The heading defaults' button-face backgrounds are not compared here. The colours are
// replaced last because the comparisons need the old ones.
void DatasheetCells::OnSysColorChange(const GridColors& now, DcColor now_outside) {
  static constexpr int order[4] = {NORMAL, COLUMN_HEADING, ROW_HEADING, CORNER};
  for (int i : order) {
    if (defaults[i].GetTextClr() == colors.window_text) defaults[i].SetTextClr(now.window_text);
    if (defaults[i].GetBackClr() == colors.window) defaults[i].SetBackClr(now.window);
  }
  if (outside_color == colors.btn_shadow) outside_color = now_outside;
  colors = now;
}

CCellDefault* DatasheetCells::GetDefaultCell(bool fixed_row, bool fixed_col) {
  if (fixed_row && fixed_col) return &defaults[CORNER];
  if (fixed_row) return &defaults[COLUMN_HEADING];
  if (fixed_col) return &defaults[ROW_HEADING];
  return &defaults[NORMAL];
}

// Without a core: no focus tracking, an empty focus cell and no valid cell.
bool DatasheetCells::TracksFocusCell() const { return core_ != nullptr && core_->track_focus_cell; }
CellId DatasheetCells::GetFocusCell() const { return core_ != nullptr ? core_->focus() : CellId{}; }
bool DatasheetCells::IsValidCell(int row, int col) const {
  return core_ != nullptr && core_->layout().IsValid(row, col);
}

// Returns false for null arguments, no core or a cell outside the layout.
bool DatasheetCells::GetCell(int row, int col, CCell* cell, DatasheetDispInfo* info) {
  if (cell == nullptr || info == nullptr || core_ == nullptr || !core_->layout().IsValid(row, col)) return false;
  const GridLayout& layout = core_->layout();
  const bool fixed_row = row < layout.fixed_row_count();
  const bool fixed_col = col < layout.fixed_column_count();
  CCellDefault* def = GetDefaultCell(fixed_row, fixed_col);
  *info = DatasheetDispInfo{};
  info->row = row;
  info->column = col;
  info->mask = -1;
  info->format = def->GetFormat();
  info->image = def->GetImage();
  info->back_clr = def->GetBackClr();
  info->text_clr = def->GetTextClr();
  info->data = def->GetData();
  if (const DcFontSpec* f = def->GetFont()) info->font = *f;
  info->margin = def->GetMargin();
  info->state = core_->CellState(row, col);
  if (!destroying) {
    uint8_t mask = 0xFF;
    CellTextFromSource(source, kind, row, col, info->text, &mask);
    // A masked point is drawn in red text on the default background.
    if (IsMaskedPoint(mask)) {
      info->text_clr = dc_rgb(255, 0, 0);
      info->back_clr = def->GetBackClr();
    }
  }
  cell->Reset();
  cell->SetState(info->state);
  cell->SetFormat(info->format);
  cell->SetImage(info->image);
  cell->SetBackClr(info->back_clr);
  cell->SetTextClr(info->text_clr);
  cell->SetData(info->data);
  // The cell always receives info's font record, a value-initialised one when the default cell has
  // none, so every built cell owns a record whose weight Draw can change.
  cell->SetFont(&info->font);
  cell->SetMargin(info->margin);
  cell->SetText(info->text);
  cell->SetGrid(this);
  return true;
}

// Measures with a cell built for that position; an empty size outside the counts.
DcSize DatasheetCells::GetCellTextExtent(int row, int col, const wchar_t* text) {
  CCell cell;
  DatasheetDispInfo info;
  if (!GetCell(row, col, &cell, &info)) return DcSize{};
  return cell.GetTextExtent(text, measure);
}

// A hidden column (width 0 or less) is not sized. With one fixed row and ten rows, bits 3 cover
// rows 0 to 9, bits 1 row 0 only, and bits 2 rows 1 to 9.
bool DatasheetCells::AutoSizeColumn(int col, int which_rows) {
  if (core_ == nullptr) return false;
  GridLayout& layout = core_->layout();
  if (col < 0 || col >= layout.column_count() || layout.GetColumnWidth(col) <= 0) return false;
  const int bits = which_rows == 0 ? auto_size_rows : which_rows;
  const int first = (bits & 1) != 0 ? 0 : layout.fixed_row_count();
  const int last = (bits & 2) != 0 ? layout.row_count() - 1 : layout.fixed_row_count() - 1;
  int width = 0;
  for (int r = first; r <= last; ++r) {
    CCell cell;
    DatasheetDispInfo info;
    if (!GetCell(r, col, &cell, &info)) continue;
    width = std::max(width, static_cast<int>(cell.GetCellExtent(measure).cx));
  }
  layout.SetColumnWidthRaw(col, width);
  layout.ResetScrollBars();
  return true;
}

// The height is the tallest extent across every column of the row.
bool DatasheetCells::AutoSizeRow(int row) {
  if (core_ == nullptr) return false;
  GridLayout& layout = core_->layout();
  if (row < 0 || row >= layout.row_count() || layout.GetRowHeight(row) <= 0) return false;
  int height = 0;
  for (int c = 0; c < layout.column_count(); ++c) {
    CCell cell;
    DatasheetDispInfo info;
    if (!GetCell(row, c, &cell, &info)) continue;
    height = std::max(height, static_cast<int>(cell.GetCellExtent(measure).cy));
  }
  layout.SetRowHeightRaw(row, height);
  layout.ResetScrollBars();
  return true;
}

// Hidden columns are skipped; each sized column resets the scroll bars, and so does the end of the
// loop.
void DatasheetCells::AutoSizeColumns() {
  if (core_ == nullptr) return;
  GridLayout& layout = core_->layout();
  for (int c = 0; c < layout.column_count(); ++c)
    if (layout.GetColumnWidth(c) > 0) AutoSizeColumn(c, auto_size_rows);
  layout.ResetScrollBars();
}

}  // namespace velamor::datasheet

#include "console/calculator.h"

namespace velamor::datasheet {

// The column format reaches the calculator only when the format check returns 0, copied into a
// 32-character buffer.
bool CalculatorCellEvaluator::Evaluate(const wchar_t* text, const wchar_t* format, wchar_t* result, int capacity,
                                       double* value, std::wstring* message) {
  if (result != nullptr && capacity > 0) result[0] = L'\0';
  if (calculator_ == nullptr || text == nullptr) {
    if (message != nullptr) *message = L"Invalid expression.";
    return false;
  }
  wchar_t answer[kCalcResultCapacity] = {};
  double v = 0.0;
  wchar_t checked[32] = {};
  const wchar_t* fmt = nullptr;
  if (format != nullptr && ml_format_check(format, nullptr, nullptr) == 0) {
    ml_copy_text(checked, format, 32);
    fmt = checked;
  }
  // A return of 0 is a failure, and the answer buffer then holds the calculator's message, if it
  // wrote one.
  if (calculator_->EvaluateExpression(text, answer, &v, fmt) == 0) {
    if (message != nullptr) *message = answer[0] != L'\0' ? answer : L"Invalid expression.";
    return false;
  }
  if (!std::isfinite(v)) {
    if (message != nullptr) *message = L"The result is not a finite number.";
    return false;
  }
  if (value != nullptr) *value = v;
  if (result != nullptr && capacity > 0) {
    // The value written in the column's format, into the bounded buffer.
    if (fmt == nullptr || ml_format_one(result, static_cast<size_t>(capacity), fmt, v) < 0)
      ml_copy_text(result, answer, static_cast<size_t>(capacity));
  }
  return true;
}

}  // namespace velamor::datasheet
