// The Axes page's controls bound to its rules.
#include "graph/axis_page_widget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRegularExpressionValidator>

namespace velamor {

namespace {

// Only digits can be typed, so no sign reaches the counts; the range is checked later by
// DivisionsFit.
QLineEdit* DigitsEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromUtf8(name));
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  e->setMaximumWidth(48);
  return e;
}

}  // namespace

QCheckBox* CPlotoptAxis::Check(const char* text, const char* name) {
  auto* c = new QCheckBox(QString::fromUtf8(text), this);
  c->setObjectName(QString::fromUtf8(name));
  // clicked fires on the user's click, not on setChecked, so ShowFields does not mark the page
  // changed.
  connect(c, &QCheckBox::clicked, this, [this] { page.Changed(); });
  return c;
}

CPlotoptAxis::CPlotoptAxis(PlotEditTarget* target, QWidget* parent) : OptionsPageWidget(parent), page(target) {
  auto* grid = new QGridLayout(this);
  // The axis choice, in axis order.
  auto* axes = new QGroupBox(this);
  auto* axes_row = new QHBoxLayout(axes);
  // Button i sets choice[i], and OnSelectAxis gets i, in the page's axis order: bottom, left, top,
  // right.
  const char* names[4] = {"&Bottom", "&Left", "&Top", "&Right"};
  const char* ids[4] = {"bottom", "left", "top", "right"};
  for (int i = 0; i < 4; ++i) {
    axis_button[i] = new QRadioButton(QString::fromUtf8(names[i]), axes);
    axis_button[i]->setObjectName(QString::fromUtf8(ids[i]));
    axes_row->addWidget(axis_button[i]);
    connect(axis_button[i], &QRadioButton::clicked, this, [this, i] { page.OnSelectAxis(i); });
  }
  grid->addWidget(axes, 0, 0, 1, 5);
  axis_shown = Check("Show Axis", "axis_shown");
  grid->addWidget(axis_shown, 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("Title:"), this), 2, 0);
  title_edit = new QLineEdit(this);
  title_edit->setObjectName(QStringLiteral("title"));
  // The typing limit; ShowFields may raise it to show a longer title loaded from a file.
  title_edit->setMaxLength(kAxisTitleLimit);
  grid->addWidget(title_edit, 2, 1, 1, 2);
  title_shown = Check("Show", "title_shown");
  grid->addWidget(title_shown, 2, 3);
  title_font_button = MakeButton("Font...", "title_font");
  grid->addWidget(title_font_button, 2, 4);
  grid->addWidget(new QLabel(QStringLiteral("Font Color"), this), 3, 1);
  color[kAxisTitleColor] = MakeColorList("title_color");
  grid->addWidget(color[kAxisTitleColor], 3, 2);

  grid->addWidget(new QLabel(QStringLiteral("Axis Color:"), this), 4, 0);
  color[kAxisLineColor] = MakeColorList("axis_color");
  grid->addWidget(color[kAxisLineColor], 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Thickness:"), this), 4, 2);
  thickness = new QSpinBox(this);
  thickness->setObjectName(QStringLiteral("thickness"));
  // Matches ValidThickness, so a turned value is always one the graph keeps.
  thickness->setRange(1, 7);
  grid->addWidget(thickness, 4, 3);

  grid->addWidget(new QLabel(QStringLiteral("Label Color:"), this), 5, 0);
  color[kAxisLabelColor] = MakeColorList("label_color");
  grid->addWidget(color[kAxisLabelColor], 5, 1);
  labels_shown = Check("Label", "labels_shown");
  grid->addWidget(labels_shown, 5, 2);
  label_font_button = MakeButton("Font...", "label_font");
  grid->addWidget(label_font_button, 5, 3);

  grid->addWidget(new QLabel(QStringLiteral("Grid Major:"), this), 6, 0);
  color[kAxisMajorColor] = MakeColorList("major_color");
  grid->addWidget(color[kAxisMajorColor], 6, 1);
  major_divisions = DigitsEdit(this, "major_divisions");
  grid->addWidget(major_divisions, 6, 2);
  major_grid = Check("Grid", "major_grid");
  grid->addWidget(major_grid, 6, 3);
  major_ticks = Check("Tick", "major_ticks");
  grid->addWidget(major_ticks, 6, 4);
  grid->addWidget(new QLabel(QStringLiteral("Grid Minor:"), this), 7, 0);
  color[kAxisMinorColor] = MakeColorList("minor_color");
  grid->addWidget(color[kAxisMinorColor], 7, 1);
  minor_divisions = DigitsEdit(this, "minor_divisions");
  grid->addWidget(minor_divisions, 7, 2);
  minor_grid = Check("Grid", "minor_grid");
  grid->addWidget(minor_grid, 7, 3);
  minor_ticks = Check("Tick", "minor_ticks");
  grid->addWidget(minor_ticks, 7, 4);

  grid->addWidget(new QLabel(QStringLiteral("Link:"), this), 8, 0);
  link_edit = new QLineEdit(this);
  link_edit->setObjectName(QStringLiteral("link"));
  // kLinkEditLimit, the same limit ApplyLinkExpression enforces.
  link_edit->setMaxLength(kLinkEditLimit);
  grid->addWidget(link_edit, 8, 1, 1, 2);
  link_result = new QLabel(this);
  link_result->setObjectName(QStringLiteral("link_result"));
  grid->addWidget(link_result, 8, 3, 1, 2);
  apply_all_button = MakeButton("Apply To &All Axes", "apply_all");
  default_button = MakeButton("Set as &default", "set_default");
  grid->addWidget(apply_all_button, 9, 1, 1, 2);
  grid->addWidget(default_button, 9, 3, 1, 2);
  grid->setRowStretch(10, 1);

  BindExchange();
  // textEdited fires only for typing, not for setText, so showing the fields leaves the page
  // unmodified.
  for (QLineEdit* e : {title_edit, major_divisions, minor_divisions, link_edit})
    connect(e, &QLineEdit::textEdited, this, [this] { page.Changed(); });
  // valueChanged also fires on setValue. The flag records that the user turned the box, and a
  // change counts only once the page is loaded.
  connect(thickness, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] {
    thickness_turned_ = true;
    if (page.loaded != 0) page.Changed();
  });
  for (int i = 0; i < kAxisColorLists; ++i)
    connect(color[i], &StyleComboBase::picked, this, [this, i] { page.PickColor(i, color[i]->GetSelectedColor()); });
  connect(title_font_button, &QPushButton::clicked, this, [this] { page.OnTitleFont(); });
  connect(label_font_button, &QPushButton::clicked, this, [this] { page.OnLabelFont(); });
  connect(apply_all_button, &QPushButton::clicked, this, [this] { page.OnApplyToAll(); });
  connect(default_button, &QPushButton::clicked, this, [this] { page.OnSetDefault(); });
}

// The first creation triggers the page's one-time load.
void CPlotoptAxis::OnCreate() { page.OnPaint(); }

bool CPlotoptAxis::StoreFields() {
  AxisPageFields& f = page.f;
  for (int i = 0; i < 4; ++i) f.choice[i] = axis_button[i]->isChecked() ? 1 : 0;
  f.axis_shown = axis_shown->isChecked() ? 1 : 0;
  f.title_shown = title_shown->isChecked() ? 1 : 0;
  f.major_grid = major_grid->isChecked() ? 1 : 0;
  f.major_ticks = major_ticks->isChecked() ? 1 : 0;
  f.minor_grid = minor_grid->isChecked() ? 1 : 0;
  f.minor_ticks = minor_ticks->isChecked() ? 1 : 0;
  f.labels_shown = labels_shown->isChecked() ? 1 : 0;
  f.title = title_edit->text().toStdWString();
  // Every list's colour is copied, but ApplyColors writes only those flagged as changed.
  for (int i = 0; i < kAxisColorLists; ++i) f.color[i] = color[i]->GetSelectedColor();
  f.link = link_edit->text().toStdWString();
  std::wstring message;
  // An untouched spin box keeps the stored thickness. For example, a stored 9 is shown as 7 but
  // read back as 9, which ValidThickness refuses, so line_width stays 9.
  const int shown_thickness = thickness_turned_ ? thickness->value() : f.thickness;
  if (!ReadAxisIntegers(QString::number(shown_thickness).toStdWString(), major_divisions->text().toStdWString(),
                        minor_divisions->text().toStdWString(), &f, &message)) {
    // The refusal's message is shown and false returned, so nothing from this exchange is applied.
    Refuse(message);
    return false;
  }
  return true;
}

void CPlotoptAxis::ShowFields() {
  const AxisPageFields& f = page.f;
  for (int i = 0; i < 4; ++i)
    if (f.choice[i] != 0) axis_button[i]->setChecked(true);
  axis_shown->setChecked(f.axis_shown == 1);
  title_shown->setChecked(f.title_shown == 1);
  major_grid->setChecked(f.major_grid == 1);
  major_ticks->setChecked(f.major_ticks == 1);
  minor_grid->setChecked(f.minor_grid == 1);
  minor_ticks->setChecked(f.minor_ticks == 1);
  labels_shown->setChecked(f.labels_shown == 1);
  // A longer text from a file is shown whole: the edit takes what it shows.
  title_edit->setMaxLength(TextEditLimit(kAxisTitleLimit, f.title, kAxisTitleCapacity));
  title_edit->setText(QString::fromStdWString(f.title));
  {
    // Blocking keeps valueChanged from marking the page changed or setting the turned flag while
    // the loaded value is shown.
    const QSignalBlocker block(thickness);
    thickness->setValue(f.thickness);
    thickness_turned_ = false;
  }
  major_divisions->setText(QString::number(f.major_divisions));
  minor_divisions->setText(QString::number(f.minor_divisions));
  // A logarithmic axis draws its decades with 9 minor divisions each: the
  // counts shown are the graph's, not typed (a typed one would not be kept).
  const int axis = page.ChosenAxis();
  const PlotRecord* p = page.Plot();
  // The check requires a chosen axis and a graph before reading the axis's log flag.
  const bool log = axis >= 0 && p != nullptr && p->axis[axis].log == 1;
  major_divisions->setEnabled(!log);
  minor_divisions->setEnabled(!log);
  // As with the title, the limit can rise so a longer stored link is shown whole.
  link_edit->setMaxLength(TextEditLimit(kLinkEditLimit, f.link, PL_LINK_CHARS - 1));
  link_edit->setText(QString::fromStdWString(f.link));
  // Disabled for the top and right axes, which have no link.
  link_edit->setEnabled(f.link_enabled);
  link_result->setText(QString::fromStdWString(f.link_result));
}

}  // namespace velamor
