// The Line, Scale and General pages' controls bound to their rules.
#include "graph/line_page_widget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>

#include "shell/edit_real_qt.h"

namespace velamor {

namespace {

// The validator accepts only runs of digits, so signs, points and spaces cannot be typed. The text
// is capped at limit characters, and the edit is capped at 56 pixels wide.
QLineEdit* DigitsEdit(QWidget* parent, const char* name, int limit) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromUtf8(name));
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  e->setMaxLength(limit);
  e->setMaximumWidth(56);
  return e;
}

// A CEditReal is returned through its QLineEdit base with the given character cap; the page reads
// its text through LineNumberValue or its own reader.
QLineEdit* NumberEdit(QWidget* parent, const char* name, int limit) {
  auto* e = new CEditReal(parent);
  e->setObjectName(QString::fromUtf8(name));
  e->setMaxLength(limit);
  return e;
}

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

}  // namespace

// ---- Line page -----------------------------------------------------------------------------

CPlotoptLine::CPlotoptLine(PlotEditTarget* target, QWidget* parent) : OptionsPageWidget(parent), page(target) {
  auto* grid = new QGridLayout(this);
  horizontal = new QRadioButton(QStringLiteral("Horizontal"), this);
  horizontal->setObjectName(QStringLiteral("horizontal"));
  vertical = new QRadioButton(QStringLiteral("Vertical"), this);
  vertical->setObjectName(QStringLiteral("vertical"));
  grid->addWidget(horizontal, 0, 0);
  grid->addWidget(vertical, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Line #"), this), 1, 0);
  line_list = new QComboBox(this);
  line_list->setObjectName(QStringLiteral("line"));
  line_list->setMaxVisibleItems(16);
  grid->addWidget(line_list, 1, 1);
  add_button = MakeButton("Add", "add");
  remove_button = MakeButton("&Remove", "remove");
  grid->addWidget(add_button, 1, 2);
  grid->addWidget(remove_button, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Style:"), this), 2, 0);
  style_list = new CComboBoxLine(this);
  style_list->setObjectName(QStringLiteral("style"));
  grid->addWidget(style_list, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Size:"), this), 3, 0);
  // The seven sizes match kWidthItems; list item i stands for width i + 1.
  size_list = MakeSizeList(7, "size");
  grid->addWidget(size_list, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Color:"), this), 4, 0);
  color_list = MakeColorList("color");
  grid->addWidget(color_list, 4, 1);
  position_edit = NumberEdit(this, "position", kLineNumberLimit);
  minimum_edit = NumberEdit(this, "minimum", kLineNumberLimit);
  maximum_edit = NumberEdit(this, "maximum", kLineNumberLimit);
  grid->addWidget(new QLabel(QStringLiteral("Position:"), this), 2, 2);
  grid->addWidget(position_edit, 2, 3);
  grid->addWidget(new QLabel(QStringLiteral("Min.:"), this), 3, 2);
  grid->addWidget(minimum_edit, 3, 3);
  grid->addWidget(new QLabel(QStringLiteral("Max.:"), this), 4, 2);
  grid->addWidget(maximum_edit, 4, 3);
  apply_all_button = MakeButton("Apply To &All Lines", "apply_all");
  default_button = MakeButton("Set as &default", "set_default");
  grid->addWidget(apply_all_button, 5, 0, 1, 2);
  grid->addWidget(default_button, 5, 2, 1, 2);
  // The empty row below the buttons takes all spare height, which keeps the controls packed at the
  // top.
  grid->setRowStretch(6, 1);

  // BindExchange comes first so that Store and Show on the page reach this widget's StoreFields
  // and ShowFields before any signal can call them.
  BindExchange();
  for (QRadioButton* b : {horizontal, vertical})
    connect(b, &QRadioButton::clicked, this, [this] { page.OnOrientation(); });
  // activated fires only on a user pick, not on the programmatic changes ShowFields makes.
  connect(line_list, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { page.OnSelChangeLine(i); });
  connect(add_button, &QPushButton::clicked, this, [this] { page.OnAdd(); });
  connect(remove_button, &QPushButton::clicked, this, [this] { page.OnRemove(); });
  connect(style_list, &StyleComboBase::picked, this, [this](int i) { page.PickStyle(i); });
  connect(color_list, &StyleComboBase::picked, this, [this] { page.PickColor(color_list->GetSelectedColor()); });
  // A size pick only marks the page modified; the width itself is read from the list at the next
  // Store.
  connect(size_list, QOverload<int>::of(&QComboBox::activated), this, [this] { page.Changed(); });
  for (QLineEdit* e : {position_edit, minimum_edit, maximum_edit})
    connect(e, &QLineEdit::textEdited, this, [this] { page.NumbersEdited(); });
  connect(apply_all_button, &QPushButton::clicked, this, [this] { page.OnApplyToAll(); });
  connect(default_button, &QPushButton::clicked, this, [this] { page.OnSetDefault(); });
}

// The base class calls this on the first show only, and the page then loads once through OnPaint.
void CPlotoptLine::OnCreate() { page.OnPaint(); }

// Every control is copied into f and the method never refuses. The colour is always read from the
// list, but only color_changed decides whether it is written to a line.
bool CPlotoptLine::StoreFields() {
  LinePageFields& f = page.f;
  f.current_line = line_list->currentIndex();
  f.horizontal = horizontal->isChecked() ? 1 : 0;
  f.vertical = vertical->isChecked() ? 1 : 0;
  f.position = position_edit->text().toStdWString();
  f.minimum = minimum_edit->text().toStdWString();
  f.maximum = maximum_edit->text().toStdWString();
  f.width_selection = size_list->currentIndex();
  f.style_selection = style_list->GetCurSel();
  f.color = color_list->GetSelectedColor();
  return true;
}

// An orientation button is only ever checked here, never unchecked; Qt's exclusive radio group
// unchecks the other one. The style and colour lists are left as they stand.
void CPlotoptLine::ShowFields() {
  const LinePageFields& f = page.f;
  if (f.horizontal == 1) horizontal->setChecked(true);
  if (f.vertical == 1) vertical->setChecked(true);
  {
    // The blocker keeps clear and addItem from emitting index changes while the list is rebuilt.
    const QSignalBlocker block(line_list);
    line_list->clear();
    for (int i = 1; i <= f.line_count; ++i) line_list->addItem(QString::number(i));
    // With line_count 3 and current_line 1, the list holds items 1, 2 and 3 with 2 selected. With
    // no lines it shows no selection.
    line_list->setCurrentIndex(f.line_count > 0 ? f.current_line : -1);
  }
  position_edit->setText(Q(f.position));
  minimum_edit->setText(Q(f.minimum));
  maximum_edit->setText(Q(f.maximum));
  // A width selection outside the list, such as -1, leaves the size list blank.
  SetListSelection(size_list, f.width_selection);
  add_button->setEnabled(f.add_enabled);
  remove_button->setEnabled(f.remove_enabled);
}

// ---- Scale page ----------------------------------------------------------------------------

CPlotoptScale::CPlotoptScale(PlotEditTarget* target, QWidget* parent) : OptionsPageWidget(parent), page(target) {
  auto* grid = new QGridLayout(this);
  auto* axes = new QGroupBox(this);
  auto* axes_row = new QHBoxLayout(axes);
  const char* names[4] = {"&Bottom", "&Left", "&Top", "&Right"};
  const char* ids[4] = {"bottom", "left", "top", "right"};
  for (int i = 0; i < 4; ++i) {
    axis_button[i] = new QRadioButton(QString::fromUtf8(names[i]), axes);
    axis_button[i]->setObjectName(QString::fromUtf8(ids[i]));
    axes_row->addWidget(axis_button[i]);
    // Each button passes its own index, in the order Bottom, Left, Top, Right; StoreFields reads
    // choice[i] in the same order.
    connect(axis_button[i], &QRadioButton::clicked, this, [this, i] { page.OnSelectAxis(i); });
  }
  grid->addWidget(axes, 0, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("From:"), this), 1, 0);
  // 29 characters, the same cap as the line page's number edits.
  from_edit = NumberEdit(this, "from", 29);
  grid->addWidget(from_edit, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("To:"), this), 2, 0);
  to_edit = NumberEdit(this, "to", 29);
  grid->addWidget(to_edit, 2, 1);
  autoscale_button = MakeButton("&AutoScale", "autoscale");
  grid->addWidget(autoscale_button, 1, 2);
  auto* type = new QGroupBox(this);
  auto* type_row = new QHBoxLayout(type);
  linear = new QRadioButton(QStringLiteral("L&inear"), type);
  linear->setObjectName(QStringLiteral("linear"));
  log = new QRadioButton(QStringLiteral("Lo&g"), type);
  log->setObjectName(QStringLiteral("log"));
  type_row->addWidget(linear);
  type_row->addWidget(log);
  grid->addWidget(type, 3, 0, 1, 2);
  absolute = new QCheckBox(QStringLiteral("Absolute Value"), this);
  absolute->setObjectName(QStringLiteral("absolute"));
  grid->addWidget(absolute, 3, 2);
  grid->addWidget(new QLabel(QStringLiteral("Format:"), this), 4, 0);
  format_list = new QComboBox(this);
  format_list->setObjectName(QStringLiteral("format"));
  format_list->addItem(QString::fromWCharArray(kFormatDecimalText));
  format_list->addItem(QString::fromWCharArray(kFormatScientificText));
  // The format list starts blank until ShowFields selects the stored format.
  format_list->setCurrentIndex(-1);
  grid->addWidget(format_list, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Pre:"), this), 5, 0);
  // Two characters, so that a number beyond 9 reaches the page's check and
  // is refused by name instead of being cut to its first digit.
  pre_edit = DigitsEdit(this, "pre", kScaleDigitsEditLimit);
  grid->addWidget(pre_edit, 5, 1);
  grid->addWidget(new QLabel(QStringLiteral("Suf:"), this), 6, 0);
  suf_edit = DigitsEdit(this, "suf", kScaleDigitsEditLimit);
  grid->addWidget(suf_edit, 6, 1);
  default_button = MakeButton("Set as &default", "set_default");
  grid->addWidget(default_button, 7, 2);
  grid->setRowStretch(8, 1);

  BindExchange();
  // Typing in From or To goes to RangeEdited; every other control on this page only calls
  // ChangeHandler.
  for (QLineEdit* e : {from_edit, to_edit}) connect(e, &QLineEdit::textEdited, this, [this] { page.RangeEdited(); });
  for (QLineEdit* e : {pre_edit, suf_edit}) connect(e, &QLineEdit::textEdited, this, [this] { page.ChangeHandler(); });
  for (QRadioButton* b : {linear, log}) connect(b, &QRadioButton::clicked, this, [this] { page.ChangeHandler(); });
  connect(absolute, &QCheckBox::clicked, this, [this] { page.ChangeHandler(); });
  connect(format_list, QOverload<int>::of(&QComboBox::activated), this, [this] { page.ChangeHandler(); });
  connect(autoscale_button, &QPushButton::clicked, this, [this] { page.OnAutoScale(); });
  connect(default_button, &QPushButton::clicked, this, [this] { page.OnSetDefault(); });
}

void CPlotoptScale::OnCreate() { page.OnPaint(); }

// Every other field is copied before the digit fields are read. If pre fails, suf is not read; on
// either failure the reader's message is shown and Store gets false.
bool CPlotoptScale::StoreFields() {
  ScalePageFields& f = page.f;
  for (int i = 0; i < 4; ++i) f.choice[i] = axis_button[i]->isChecked() ? 1 : 0;
  f.from_text = from_edit->text().toStdWString();
  f.to_text = to_edit->text().toStdWString();
  f.linear = linear->isChecked() ? 1 : 0;
  f.log = log->isChecked() ? 1 : 0;
  f.absolute = absolute->isChecked() ? 1 : 0;
  f.format = format_list->currentIndex();
  std::wstring message;
  if (!ReadDigitField(pre_edit->text().toStdWString(), &f.pre, &message) ||
      !ReadDigitField(suf_edit->text().toStdWString(), &f.suf, &message)) {
    Refuse(message);
    return false;
  }
  return true;
}

void CPlotoptScale::ShowFields() {
  const ScalePageFields& f = page.f;
  for (int i = 0; i < 4; ++i)
    if (f.choice[i] != 0) axis_button[i]->setChecked(true);
  from_edit->setText(Q(f.from_text));
  to_edit->setText(Q(f.to_text));
  pre_edit->setText(QString::number(f.pre));
  suf_edit->setText(QString::number(f.suf));
  if (f.linear == 1) linear->setChecked(true);
  if (f.log == 1) log->setChecked(true);
  // Unlike the radio buttons, the check box is set both ways: it is checked exactly when the flag
  // is 1.
  absolute->setChecked(f.absolute == 1);
  // A format index outside the two items leaves the list blank.
  SetListSelection(format_list, f.format);
}

// ---- General page --------------------------------------------------------------------------

CPlotoptGeneral::CPlotoptGeneral(PlotEditTarget* target, QWidget* parent) : OptionsPageWidget(parent), page(target) {
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Title:"), this), 0, 0);
  title_edit = new QLineEdit(this);
  title_edit->setObjectName(QStringLiteral("title"));
  title_edit->setMaxLength(kGeneralTitleLimit);
  grid->addWidget(title_edit, 0, 1, 1, 3);
  title_shown = new QCheckBox(QStringLiteral("Show &Title"), this);
  title_shown->setObjectName(QStringLiteral("title_shown"));
  grid->addWidget(title_shown, 1, 1);
  font_button = MakeButton("Font...", "font");
  grid->addWidget(font_button, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Font Color"), this), 2, 1);
  color[kGeneralTitleColor] = MakeColorList("title_color");
  grid->addWidget(color[kGeneralTitleColor], 2, 2);
  auto* backgrounds = new QGroupBox(QStringLiteral("Graph background colors"), this);
  auto* bg = new QGridLayout(backgrounds);
  color[kGeneralFrameColor] = MakeColorList("frame_color");
  color[kGeneralBackgroundColor] = MakeColorList("background_color");
  bg->addWidget(new QLabel(QStringLiteral("Frame:"), backgrounds), 0, 0);
  bg->addWidget(color[kGeneralFrameColor], 0, 1);
  bg->addWidget(new QLabel(QStringLiteral("Outside:"), backgrounds), 1, 0);
  bg->addWidget(color[kGeneralBackgroundColor], 1, 1);
  grid->addWidget(backgrounds, 3, 0, 1, 4);
  auto* points_text =
      new QLabel(QStringLiteral("Maximum points per curve that display in the graph (between 32 and 1024)"), this);
  points_text->setWordWrap(true);
  grid->addWidget(points_text, 4, 0, 1, 3);
  // The points edit takes digits only. The 32–1024 range stated in the label is not enforced by
  // this widget.
  points_edit = DigitsEdit(this, "max_points", kPointsEditLimit);
  grid->addWidget(points_edit, 4, 3);
  default_button = MakeButton("Set as &default", "set_default");
  grid->addWidget(default_button, 5, 3);
  grid->setRowStretch(6, 1);

  BindExchange();
  for (QLineEdit* e : {title_edit, points_edit}) connect(e, &QLineEdit::textEdited, this, [this] { page.Changed(); });
  connect(title_shown, &QCheckBox::clicked, this, [this] { page.Changed(); });
  for (int i = 0; i < kGeneralColorLists; ++i)
    connect(color[i], &StyleComboBase::picked, this, [this, i] { page.PickColor(i, color[i]->GetSelectedColor()); });
  connect(font_button, &QPushButton::clicked, this, [this] { page.OnTitleFont(); });
  connect(default_button, &QPushButton::clicked, this, [this] { page.OnSetDefault(); });
}

void CPlotoptGeneral::OnCreate() { page.OnPaint(); }

// The title, its shown flag and the colours are copied before the points text is read. A
// non-integer points text is refused with kEnterInteger, and max_points keeps its previous value.
bool CPlotoptGeneral::StoreFields() {
  GeneralPageFields& f = page.f;
  f.title = title_edit->text().toStdWString();
  f.title_shown = title_shown->isChecked() ? 1 : 0;
  for (int i = 0; i < kGeneralColorLists; ++i) f.color[i] = color[i]->GetSelectedColor();
  int v = 0;
  if (!ReadIntegerField(points_edit->text().toStdWString(), &v)) {
    Refuse(kEnterInteger);
    return false;
  }
  f.max_points = v;
  return true;
}

void CPlotoptGeneral::ShowFields() {
  const GeneralPageFields& f = page.f;
  // A longer text from a file is shown whole: the edit takes what it shows.
  title_edit->setMaxLength(TextEditLimit(kGeneralTitleLimit, f.title, kGeneralTitleCapacity));
  title_edit->setText(Q(f.title));
  title_shown->setChecked(f.title_shown != 0);
  points_edit->setText(QString::number(f.max_points));
}

}  // namespace velamor
