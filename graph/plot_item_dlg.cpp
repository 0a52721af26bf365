// The text, line and rectangle or ellipse dialogs of a graph.
#include "graph/plot_item_dlg.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QShowEvent>

#include "platform/dc_qt.h"
#include "resources/toolbar_icons.h"
#include "shell/edit_real.h"

namespace velamor {

namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

// Turns off autoDefault so that a focused button does not take the Enter key. Only the button
// given setDefault (OK) answers Enter.
QPushButton* Button(QWidget* parent, const char* text, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setAutoDefault(false);
  return b;
}

// The size list of the line and shape dialogs: "1" to "7".
QComboBox* SizeList(QWidget* parent) {
  // Entry i-1 holds size i, so a list index is the size less one. With index -1 nothing is
  // selected until LoadLists sets state.size_selection.
  auto* list = new QComboBox(parent);
  list->setObjectName(QStringLiteral("size"));
  for (int i = 1; i <= kItemSizeCount; ++i) list->addItem(QString::number(i));
  list->setCurrentIndex(-1);
  return list;
}

// Moves the dialog to the anchor, kept inside the view's right and bottom edges.
void Place(QDialog* dlg, const ItemDialogPlace& place) {
  // adjustSize runs first so that width() and height() are the laid-out size when PlaceItemDialog
  // clamps the position against the view's edges.
  dlg->adjustSize();
  const DcPoint p = PlaceItemDialog(place.view, place.anchor, dlg->width(), dlg->height());
  dlg->move(p.x, p.y);
}

// The font of a text item measured as it is drawn.
bool MeasureText(const PlotText& text, int32_t* width, int32_t* height) {
  // MeasureText is the measuring callback that OnOK hands to TextDialogOk. wcsnlen caps the text
  // at PL_TEXT_CHARS, so a buffer with no terminator is not read past its end. A font with no
  // height returns false and leaves width and height untouched.
  const QFont font = dc_qfont(pl_font_spec(&text.font, 0));
  const QFontMetrics fm(font);
  const QString s = QString::fromWCharArray(text.text, static_cast<int>(wcsnlen(text.text, PL_TEXT_CHARS)));
  if (fm.height() <= 0) return false;
  *width = fm.horizontalAdvance(s);
  *height = fm.height();
  return true;
}

}  // namespace

// ---- Text -------------------------------------------------------------------------------

CTextDlg::CTextDlg(PlotEditTarget* target, QWidget* parent) : QDialog(parent), target_(target) {
  // Only the widgets are built here. Their contents come from OnInitDialog, which exec runs after
  // the caller has filled place, state and label.
  setWindowTitle(QStringLiteral("Text"));
  setWindowIcon(QIcon(QPixmap(icon_add_text_xpm)));
  auto* grid = new QGridLayout(this);
  label_static = new QLabel(this);
  text_edit = new QLineEdit(this);
  text_edit->setObjectName(QStringLiteral("text"));
  grid->addWidget(label_static, 0, 0);
  grid->addWidget(text_edit, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Orientation:"), this), 1, 0);
  // Button ids 0..2 are the values of state.orientation. OnInitDialog checks a button by that
  // value, and OnOK reads it back the same way.
  const char* names[3] = {"0°", "90°", "270°"};
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    orientation[i] = new QRadioButton(QString::fromUtf8(names[i]), this);
    orientation[i]->setObjectName(QStringLiteral("orientation%1").arg(i));
    group->addButton(orientation[i], i);
    grid->addWidget(orientation[i], 1, 1 + i);
    // A click applies the orientation to the plot at once through OnOrientation rather than
    // waiting for OK.
    connect(orientation[i], &QRadioButton::clicked, this, [this, i] { OnOrientation(i); });
  }
  grid->addWidget(new QLabel(QStringLiteral("Color:"), this), 2, 0);
  color_list = new CComboBoxColor(this);
  color_list->setObjectName(QStringLiteral("color"));
  grid->addWidget(color_list, 2, 1);
  font_button = Button(this, "Font...", "font");
  grid->addWidget(font_button, 2, 3);
  ok_button = Button(this, "&OK", "ok");
  ok_button->setDefault(true);
  QPushButton* cancel = Button(this, "&Cancel", "cancel");
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok_button);
  row->addWidget(cancel);
  grid->addLayout(row, 3, 0, 1, 4);
  connect(font_button, &QPushButton::clicked, this, [this] { OnFont(); });
  connect(ok_button, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(color_list, &CComboBoxColor::picked, this, [this] { OnColor(); });
}

bool CTextDlg::OnInitDialog() {
  // A null target gives TextDialogInit a null plot and no document. A false result ends here,
  // before the services and controls are set, and exec then returns -1.
  PlotRecord* plot = target_ != nullptr ? target_->Plot() : nullptr;
  if (!TextDialogInit(plot, target_ != nullptr && target_->HasDocument(), place.view, place.anchor, &state))
    return false;
  color_list->SetServices(target_->Questions(), status);
  // A longer text from a file is shown whole: the edit takes what it shows.
  text_edit->setMaxLength(TextEditLimit(kTextEditLimit, state.text, kTextCapacity));
  label_static->setText(Q(label));
  text_edit->setText(Q(state.text));
  orientation[state.orientation]->setChecked(true);
  // Read-only locks the text and the orientation. The colour list and the font button stay
  // enabled.
  if (state.read_only) {
    text_edit->setEnabled(false);
    for (QRadioButton* b : orientation) b->setEnabled(false);
  }
  Place(this, place);
  return true;
}

// -1 is kept apart from QDialog's 0 and 1 results, so the Run functions can tell a failed init
// from a cancel.
int CTextDlg::exec() {
  if (!OnInitDialog()) return -1;
  return QDialog::exec();
}

// The picked colour goes into the plot and is redrawn as soon as it is chosen, not at OK.
void CTextDlg::OnColor() {
  TextSetColor(target_->Plot(), state, color_list->GetSelectedColor());
  target_->Redraw();
}

void CTextDlg::OnFont() {
  // The typed text is saved into state first, so the font dialog and TextTakeFont work on what the
  // user sees rather than the text loaded at init. A ChooseFontDialog result of 0 leaves
  // everything as it was.
  state.text = text_edit->text().toStdWString();
  LogFont lf = TextFontForDialog(target_->Plot(), state);
  if (ChooseFontDialog(target_->Questions(), &lf) == 0) return;
  if (TextTakeFont(target_->Plot(), state, lf)) target_->Redraw();
}

void CTextDlg::OnOrientation(int choice) {
  // The radio buttons are already disabled when read-only; this guard also keeps a programmatic
  // click from changing the plot.
  if (state.read_only) return;
  state.text = text_edit->text().toStdWString();
  if (TextSetOrientation(target_->Plot(), &state, choice)) target_->Redraw();
}

// When read-only, state keeps the text and orientation from init. The caller's result is
// state.applied, which this method does not set itself.
void CTextDlg::OnOK() {
  if (!state.read_only) {
    state.text = text_edit->text().toStdWString();
    for (int i = 0; i < 3; ++i)
      if (orientation[i]->isChecked()) state.orientation = i;
  }
  // The lambda is the callback through which TextDialogOk can mark the document modified.
  TextDialogOk(target_->Plot(), &state, place.view, place.anchor, MeasureText, [this] { target_->SetModified(); });
  accept();
}

// ---- Line and shape ----------------------------------------------------------------------

template <class State>
CGeometricItemDlg<State>::CGeometricItemDlg(PlotEditTarget* target, QWidget* parent, const char* const* icon)
    : QDialog(parent), target_(target) {
  setWindowIcon(QIcon(QPixmap(icon)));
}

template <class State>
CComboBoxColor* CGeometricItemDlg<State>::AddStyleColorSize(QGridLayout* grid, int row) {
  grid->addWidget(new QLabel(QStringLiteral("Style"), this), row, 0);
  style_list = new CComboBoxLine(this);
  style_list->setObjectName(QStringLiteral("style"));
  grid->addWidget(style_list, row, 1);
  grid->addWidget(new QLabel(QStringLiteral("Color"), this), row + 1, 0);
  auto* color = new CComboBoxColor(this);
  color->setObjectName(QStringLiteral("color"));
  grid->addWidget(color, row + 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Size"), this), row + 2, 0);
  size_list = SizeList(this);
  grid->addWidget(size_list, row + 2, 1);
  connect(style_list, &CComboBoxLine::picked, this, [this] { state.style_changed = true; });
  return color;
}

template <class State>
void CGeometricItemDlg<State>::AddButtons(QGridLayout* grid, int row, int columns) {
  apply_button = Button(this, "&Apply", "apply");
  ok_button = Button(this, "&OK", "ok");
  ok_button->setDefault(true);
  QPushButton* cancel = Button(this, "&Cancel", "cancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(apply_button);
  buttons->addWidget(ok_button);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, row, 0, 1, columns);
  connect(apply_button, &QPushButton::clicked, this, [this] { OnApply(); });
  connect(ok_button, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

template <class State>
void CGeometricItemDlg<State>::LoadLists(std::initializer_list<CComboBoxColor*> colours) {
  for (CComboBoxColor* c : colours) c->SetServices(target_->Questions(), status);
  // Shows every size entry without a scroll bar.
  size_list->setMaxVisibleItems(kItemSizeCount);
  size_list->setCurrentIndex(state.size_selection);
  style_list->SetSampleColor(state.sample_color);
  if (state.style_selection >= 0) style_list->SetCurSel(state.style_selection);
}

template <class State>
int CGeometricItemDlg<State>::exec() {
  if (!OnInitDialog()) return -1;
  return QDialog::exec();
}

template <class State>
void CGeometricItemDlg<State>::showEvent(QShowEvent* event) {
  // size_shown_ limits this to the first show. A later show keeps whatever size the user picked.
  QDialog::showEvent(event);
  // The width is selected again at the first paint.
  if (!size_shown_) {
    size_shown_ = true;
    size_list->setCurrentIndex(state.size_selection);
  }
}

template <class State>
void CGeometricItemDlg<State>::OnOK() {
  // The plot is changed by OnApply before applied is set, so OK makes RunLineDialog and
  // RunShapeDialog return true. A Cancel after Apply leaves the Apply's changes but does not set
  // applied here.
  OnApply();
  state.applied = true;
  accept();
}

// The template's members are defined in this file, so both dialog states are instantiated here for
// the two subclasses to link against.
template class CGeometricItemDlg<LineDialogState>;
template class CGeometricItemDlg<ShapeDialogState>;

// ---- Line ---------------------------------------------------------------------------------

CGeometricLineDlg::CGeometricLineDlg(PlotEditTarget* target, QWidget* parent)
    : CGeometricItemDlg(target, parent, icon_add_line_xpm) {
  setWindowTitle(QStringLiteral("Line Properties"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Line:"), this), 0, 0);
  // Style, colour and size take rows 1..3 of columns 0..1 under the "Line:" label. The arrow
  // choices take column 2.
  color_list = AddStyleColorSize(grid, 1);
  grid->addWidget(new QLabel(QStringLiteral("Arrow:"), this), 0, 2);
  // Ids 0..3 are the values of state.arrow, read back in ReadControls.
  const char* names[4] = {"&Begin", "&End", "B&oth", "&None"};
  auto* arrows = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    arrow[i] = new QRadioButton(QString::fromUtf8(names[i]), this);
    arrow[i]->setObjectName(QStringLiteral("arrow%1").arg(i));
    arrows->addButton(arrow[i], i);
    grid->addWidget(arrow[i], 1 + i, 2);
  }
  auto* shapes = new QButtonGroup(this);
  // Two arrowhead shapes in column 3. ReadControls maps a checked first button to kArrowFilled and
  // anything else to kArrowOpen.
  for (int i = 0; i < 2; ++i) {
    shape[i] = new QRadioButton(this);
    shape[i]->setObjectName(i == 0 ? QStringLiteral("filled") : QStringLiteral("open"));
    shape[i]->setToolTip(i == 0 ? QStringLiteral("Filled arrowhead") : QStringLiteral("Open arrowhead"));
    shape[i]->setText(i == 0 ? QStringLiteral("\u25B6") : QStringLiteral("\u25B7"));
    shapes->addButton(shape[i], i);
    grid->addWidget(shape[i], 1 + i, 3);
  }
  AddButtons(grid, 5, 4);
  connect(color_list, &CComboBoxColor::picked, this, [this] { state.color_changed = true; });
}

bool CGeometricLineDlg::OnInitDialog() {
  PlotRecord* plot = target_ != nullptr ? target_->Plot() : nullptr;
  // Init failure returns before any control is touched. The arrow and shape arrays are then
  // indexed by the values Init left in state.
  if (!LineDialogInit(plot, &state)) return false;
  LoadLists({color_list});
  arrow[state.arrow]->setChecked(true);
  shape[state.shape]->setChecked(true);
  Place(this, place);
  return true;
}

void CGeometricLineDlg::ReadControls() {
  // Copies every control into state. An unselected size list gives -1.
  state.size_selection = size_list->currentIndex();
  state.style_selection = style_list->GetCurSel();
  state.color = color_list->GetSelectedColor();
  for (int i = 0; i < 4; ++i)
    if (arrow[i]->isChecked()) state.arrow = i;
  state.shape = shape[0]->isChecked() ? kArrowFilled : kArrowOpen;
}

void CGeometricLineDlg::OnApply() {
  ReadControls();
  // The flag is read before LineDialogApply, which receives the state. The style samples are
  // recoloured only when the line colour was picked before this Apply.
  const bool colour = state.color_changed;
  LineDialogApply(target_->Plot(), &state);
  if (colour) style_list->SetSampleColor(state.sample_color);
  target_->Redraw();
}

// ---- Rectangle or ellipse ------------------------------------------------------------------

CGeometricRectDlg::CGeometricRectDlg(PlotEditTarget* target, QWidget* parent)
    : CGeometricItemDlg(target, parent, icon_add_rectangle_xpm) {
  // No title is set here, because state.ellipse is only set by RunShapeDialog after construction.
  // OnInitDialog picks the caption from it.
  auto* grid = new QGridLayout(this);
  // Line settings fill columns 0..1 of rows 0..2. The fill check and the fill colour take columns
  // 2..3, and the buttons go on row 3.
  line_color_list = AddStyleColorSize(grid, 0);
  fill_check = new QCheckBox(QStringLiteral("Fill"), this);
  fill_check->setObjectName(QStringLiteral("fill"));
  grid->addWidget(fill_check, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Fill Color"), this), 1, 2);
  fill_color_list = new CComboBoxColor(this);
  fill_color_list->setObjectName(QStringLiteral("fill_color"));
  grid->addWidget(fill_color_list, 1, 3);
  AddButtons(grid, 3, 4);
  connect(line_color_list, &CComboBoxColor::picked, this, [this] { state.line_color_changed = true; });
  connect(fill_color_list, &CComboBoxColor::picked, this, [this] { state.fill_color_changed = true; });
}

bool CGeometricRectDlg::OnInitDialog() {
  PlotRecord* plot = target_ != nullptr ? target_->Plot() : nullptr;
  if (!ShapeDialogInit(plot, &state)) return false;
  setWindowTitle(QString::fromWCharArray(ShapeDialogCaption(state.ellipse)));
  fill_check->setChecked(state.filled);
  LoadLists({line_color_list, fill_color_list});
  Place(this, place);
  return true;
}

void CGeometricRectDlg::ReadControls() {
  state.size_selection = size_list->currentIndex();
  state.style_selection = style_list->GetCurSel();
  state.line_color = line_color_list->GetSelectedColor();
  state.fill_color = fill_color_list->GetSelectedColor();
  state.filled = fill_check->isChecked();
}

void CGeometricRectDlg::OnApply() {
  ReadControls();
  // Only the line colour recolours the style samples. A fill colour pick does not.
  const bool colour = state.line_color_changed;
  ShapeDialogApply(target_->Plot(), &state);
  if (colour) style_list->SetSampleColor(state.sample_color);
  target_->Redraw();
}

// ---- Entry points ------------------------------------------------------------------------

bool RunTextDialog(PlotEditTarget* target, const ItemDialogPlace& place, int index, bool read_only,
                   QWidget* parent, OutputLog* status, const std::wstring& label) {
  // Every field is set before exec, since OnInitDialog reads place, index, read_only, label and
  // status. Returns false when init fails, and otherwise the applied flag left in state.
  CTextDlg dlg(target, parent);
  dlg.place = place;
  dlg.state.index = index;
  dlg.state.read_only = read_only;
  dlg.label = label;
  dlg.status = status;
  if (dlg.exec() == -1) return false;
  return dlg.state.applied;
}

bool RunLineDialog(PlotEditTarget* target, const ItemDialogPlace& place, int index, QWidget* parent,
                   OutputLog* status) {
  // Same sequence for a line item: false on a failed init, otherwise state.applied, which OK sets.
  CGeometricLineDlg dlg(target, parent);
  dlg.place = place;
  dlg.status = status;
  dlg.state.index = index;
  if (dlg.exec() == -1) return false;
  return dlg.state.applied;
}

bool RunShapeDialog(PlotEditTarget* target, const ItemDialogPlace& place, int index, bool ellipse,
                    QWidget* parent, OutputLog* status) {
  CGeometricRectDlg dlg(target, parent);
  dlg.place = place;
  dlg.status = status;
  dlg.state.index = index;
  // ellipse decides the caption set in OnInitDialog and is passed on to ShapeDialogInit through
  // state.
  dlg.state.ellipse = ellipse;
  if (dlg.exec() == -1) return false;
  return dlg.state.applied;
}

}  // namespace velamor
