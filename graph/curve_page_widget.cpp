// The Curve page's controls bound to its rules.
#include "graph/curve_page_widget.h"

#include <QGridLayout>
#include <QLabel>

namespace velamor {

// The grid holds the curve list in row 0, the legend in row 1, the column headers in row 2 and the
// line, symbol and two drop-line rows in rows 3 to 6, with the buttons in row 7. The signal
// connections come after the layout.
CPlotoptCurve::CPlotoptCurve(PlotEditTarget* target, QWidget* parent)
    : OptionsPageWidget(parent), page(target) {
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Curve"), this), 0, 0);
  curve_list = new QComboBox(this);
  curve_list->setObjectName(QStringLiteral("curve"));
  curve_list->setMaxVisibleItems(16);
  grid->addWidget(curve_list, 0, 1);
  legend_check = new QCheckBox(QStringLiteral("Show &Legend:"), this);
  legend_check->setObjectName(QStringLiteral("legend_shown"));
  grid->addWidget(legend_check, 1, 0);
  legend_edit = new QLineEdit(this);
  legend_edit->setObjectName(QStringLiteral("legend"));
  // The limit on typed text is 60 characters; ShowFields may raise it for a longer legend loaded
  // from a file.
  legend_edit->setMaxLength(kLegendLimit);
  grid->addWidget(legend_edit, 1, 1, 1, 3);
  font_button = MakeButton("Font...", "font");
  grid->addWidget(font_button, 1, 4);

  // The headers sit over columns 1 to 4: style, size, colour and, for the line row only, connect.
  const char* headers[4] = {"Style", "Size", "Color", "Connect"};
  for (int i = 0; i < 4; ++i) grid->addWidget(new QLabel(QString::fromUtf8(headers[i]), this), 2, 1 + i);
  style[kCurveLineStyle] = new CComboBoxLine(this);
  style[kCurveConnect] = new CComboBoxConnect(this);
  style[kCurveMarker] = new CComboBoxDot(this);
  style[kCurveXDropStyle] = new CComboBoxLine(this);
  style[kCurveYDropStyle] = new CComboBoxLine(this);
  // These object names follow the CurveStyleList order, so each name is given to the list stored
  // at its own index.
  const char* style_names[kCurveStyleLists] = {"line_style", "connect", "marker", "xdrop_style", "ydrop_style"};
  for (int i = 0; i < kCurveStyleLists; ++i) style[i]->setObjectName(QString::fromUtf8(style_names[i]));
  const char* color_names[kCurveColorLists] = {"line_color", "marker_color", "xdrop_color", "ydrop_color"};
  for (int i = 0; i < kCurveColorLists; ++i) color[i] = MakeColorList(color_names[i]);
  size[kCurveLineWidth] = MakeSizeList(kLineWidthItems, "line_width");
  size[kCurveMarkerSize] = MakeSizeList(kMarkerSizeItems, "marker_size");
  size[kCurveXDropWidth] = MakeSizeList(kLineWidthItems, "xdrop_width");
  size[kCurveYDropWidth] = MakeSizeList(kLineWidthItems, "ydrop_width");

  // Each row gives the indices of its style, size and colour lists. The connect list belongs to no
  // row and is placed after the loop, in column 4 of the line row.
  struct Row {
    const char* label;
    int style, size, color;
  } rows[4] = {{"Line:", kCurveLineStyle, kCurveLineWidth, kCurveLineColor},
               {"Symbol:", kCurveMarker, kCurveMarkerSize, kCurveMarkerColor},
               {"Drop Lines X:", kCurveXDropStyle, kCurveXDropWidth, kCurveXDropColor},
               {"Drop Lines Y:", kCurveYDropStyle, kCurveYDropWidth, kCurveYDropColor}};
  for (int r = 0; r < 4; ++r) {
    grid->addWidget(new QLabel(QString::fromUtf8(rows[r].label), this), 3 + r, 0);
    grid->addWidget(style[rows[r].style], 3 + r, 1);
    grid->addWidget(size[rows[r].size], 3 + r, 2);
    grid->addWidget(color[rows[r].color], 3 + r, 3);
  }
  grid->addWidget(style[kCurveConnect], 3, 4);
  apply_all_button = MakeButton("Apply To &All Curves", "apply_all");
  default_button = MakeButton("Set as &default", "set_default");
  grid->addWidget(apply_all_button, 7, 1, 1, 2);
  grid->addWidget(default_button, 7, 3, 1, 2);
  grid->setRowStretch(8, 1);

  BindExchange();
  // QComboBox::activated is emitted only for a pick by the user, so ShowFields refilling and
  // reselecting the list never triggers OnSelChangeCurve.
  connect(curve_list, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { page.OnSelChangeCurve(i); });
  // textEdited, unlike textChanged, is not emitted for setText, so showing a loaded legend does
  // not mark the page changed.
  connect(legend_edit, &QLineEdit::textEdited, this, [this] { page.ChangeHandler(); });
  connect(legend_check, &QCheckBox::clicked, this, [this] { page.ChangeHandler(); });
  connect(font_button, &QPushButton::clicked, this, [this] { page.OnFont(); });
  for (int i = 0; i < kCurveStyleLists; ++i)
    connect(style[i], &StyleComboBase::picked, this, [this, i](int sel) { page.PickStyle(i, sel); });
  // Each colour pick sends the list's selected colour at the moment of the pick, together with its
  // change mark.
  for (int i = 0; i < kCurveColorLists; ++i)
    connect(color[i], &StyleComboBase::picked, this,
            [this, i] { page.PickColor(i, color[i]->GetSelectedColor()); });
  // The size lists have no change marks; ApplyCurve writes every size that has a selection.
  for (QComboBox* s : size) connect(s, QOverload<int>::of(&QComboBox::activated), this, [this] { page.ChangeHandler(); });
  connect(apply_all_button, &QPushButton::clicked, this, [this] { page.OnApplyToAll(); });
  connect(default_button, &QPushButton::clicked, this, [this] { page.OnSetDefault(); });
}

void CPlotoptCurve::OnCreate() { page.OnInitDialog(); }

// An empty curve list reports index -1, and in that case the earlier current curve is kept. A size
// list with nothing selected stores -1, which ApplyCurve skips.
bool CPlotoptCurve::StoreFields() {
  CurvePageFields& f = page.f;
  if (curve_list->currentIndex() >= 0) f.current_curve = curve_list->currentIndex();
  f.legend = legend_edit->text().toStdWString();
  f.legend_shown = legend_check->isChecked() ? 1 : 0;
  for (int i = 0; i < kCurveSizeLists; ++i) f.size[i] = size[i]->currentIndex();
  for (int i = 0; i < kCurveStyleLists; ++i) f.style[i] = style[i]->GetCurSel();
  for (int i = 0; i < kCurveColorLists; ++i) f.color[i] = color[i]->GetSelectedColor();
  return true;
}

void CPlotoptCurve::ShowFields() {
  const CurvePageFields& f = page.f;
  {
    // The blocker keeps the clear, refill and reselect from emitting index-change signals while
    // the list is rebuilt.
    const QSignalBlocker block(curve_list);
    curve_list->clear();
    for (int i = 1; i <= f.curve_count; ++i) curve_list->addItem(QString::number(i));
    // With no curves, index -1 leaves the list showing nothing.
    curve_list->setCurrentIndex(f.curve_count > 0 ? f.current_curve : -1);
  }
  // A longer text from a file is shown whole: the edit takes what it shows.
  legend_edit->setMaxLength(TextEditLimit(kLegendLimit, f.legend, kRecordTextCapacity));
  legend_edit->setText(QString::fromStdWString(f.legend));
  legend_check->setChecked(f.legend_shown == 1);
  for (int i = 0; i < kCurveSizeLists; ++i) SetListSelection(size[i], f.size[i]);
  for (int i = 0; i < kCurveStyleLists; ++i) {
    style[i]->SetCurSel(f.style[i]);
    style[i]->SetSampleColor(f.sample[i]);
  }
  // Only the lists and the curve list follow the enabled flag; the legend edit, the legend check
  // and the buttons stay enabled.
  for (QComboBox* s : size) s->setEnabled(f.enabled);
  for (SampleComboBase* s : style) s->setEnabled(f.enabled);
  for (CComboBoxColor* c : color) c->setEnabled(f.enabled);
  curve_list->setEnabled(f.enabled);
}

}  // namespace velamor
