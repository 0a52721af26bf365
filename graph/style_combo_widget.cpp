// The owner-drawn style lists: a delegate draws the open list, paintEvent
// the closed box, both through the device context and the pictures of
// style_combo.cpp.
#include "graph/style_combo_widget.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "platform/dc_qt.h"

namespace velamor {

namespace {

constexpr int kVisibleItems = 8;

// DcRect takes right and bottom as x + width and y + height, so a QRect at (10, 20) sized 30 x 5
// becomes {10, 20, 40, 25}.
DcRect DcRectOf(const QRect& r) { return DcRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

class StyleItemDelegate : public QStyledItemDelegate {
 public:
  explicit StyleItemDelegate(StyleComboBase* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  // A row counts as focused when it is selected or has focus; the item texts are empty, so the
  // combo draws the whole row by its index.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool focus = (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) != 0;
    combo_->DrawStyleItem(painter, option.rect, index.row(), focus);
  }
  // The rows are at least one font line plus 4 pixels high; for a font line of 15 that is 19.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(std::max(s.height(), option.fontMetrics.height() + 4));
    return s;
  }

 private:
  StyleComboBase* combo_;
};

}  // namespace

StyleComboBase::StyleComboBase(StyleListKind kind, QWidget* parent) : QComboBox(parent), kind_(kind) {
  setItemDelegate(new StyleItemDelegate(this));
  setMinimumWidth(96);
  // Only activated, the user's pick, reaches OnActivated, so a selection made through SetCurSel
  // emits no picked.
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { OnActivated(i); });
  FillList();
}

void StyleComboBase::FillList() {
  // filled_ turns a second call into a no-op.
  if (filled_ != 0) return;
  const StyleItem* table = StyleTable(kind_);
  setUpdatesEnabled(false);
  // Each item gets an empty text and the table value for its row as its data; DrawPicture supplies
  // what the row shows.
  for (int i = 0; i < StyleItemCount(kind_); ++i) addItem(QString(), QVariant::fromValue<uint>(table[i].value));
  setMaxVisibleItems(kVisibleItems);
  // The list starts with no selection, because adding to an empty box would select item 0.
  setCurrentIndex(-1);
  setUpdatesEnabled(true);
  filled_ = 1;
}

void StyleComboBase::SetCurSel(int index) {
  // An index outside the list, such as count() or -5, becomes -1; last_selection_ stores whatever
  // currentIndex then reports.
  setCurrentIndex(index >= 0 && index < count() ? index : -1);
  last_selection_ = currentIndex();
}

bool StyleComboBase::SelectCode(uint32_t code) {
  const int i = FindStyleItem(kind_, code);
  if (i < 0) return false;
  SetCurSel(i);
  return true;
}

void StyleComboBase::OnActivated(int index) {
  last_selection_ = index;
  emit picked(index);
}

// The delegate calls this for the rows of the open list and paintEvent calls it for the field of
// the closed box.
void StyleComboBase::DrawStyleItem(QPainter* painter, const QRect& rect, int index, bool focus) {
  painter->save();
  if (focus) {
    QStyleOptionFocusRect o;
    o.initFrom(this);
    o.rect = rect;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, painter, this);
  } else {
    painter->fillRect(rect, palette().color(QPalette::Base));
  }
  {
    // The device context is destroyed at the end of this scope, before the painter state is
    // restored.
    QtDc dc(painter);
    DrawPicture(&dc, DcRectOf(rect), index);
  }
  painter->restore();
}

void StyleComboBase::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // With no text and no icon, the control draws only its frame and arrow; DrawStyleItem then
  // paints the field, with index -1 when nothing is selected.
  opt.currentText.clear();
  opt.currentIcon = QIcon();
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  DrawStyleItem(&p, field, currentIndex(), false);
}

// ---- Colour list ------------------------------------------------------------------------

CComboBoxColor::CComboBoxColor(QWidget* parent) : StyleComboBase(StyleListKind::Color, parent) {}

void CComboBoxColor::SetServices(Prompter* prompter, OutputLog* status) {
  prompter_ = prompter;
  status_ = status;
}

uint32_t CComboBoxColor::GetSelectedColor() const {
  const int i = currentIndex();
  // With no selection, or with an index beyond the colour items, the result is kNoSelectionColor.
  return i >= 0 && i < kColorItemCount ? model_.colors[i] : kNoSelectionColor;
}

void CComboBoxColor::DrawPicture(DcContext* dc, const DcRect& r, int index) {
  const uint32_t color = index >= 0 && index < kColorItemCount ? model_.colors[index] : 0;
  DrawColorSwatch(dc, r, index, color);
  // Each drawn item also sets the status pane's text for its own index.
  if (status_ != nullptr) status_->SetStatusText(ColorStatusText(index).c_str(), 0);
}

void CComboBoxColor::OnActivated(int index) {
  // The selection before this pick: "..." cancelled puts it back.
  const int before = last_selection_;
  // The model starts from the selection before the pick, so the model can put it back when the
  // pick does not take.
  model_.selection = before;
  const bool took = model_.Pick(index, prompter_);
  if (took) {
    // The custom item's data follows the model's custom colour, and the model's selection, which
    // can differ from index, is shown and emitted.
    setItemData(kColorCustomItem, QVariant::fromValue<uint>(model_.colors[kColorCustomItem]));
    SetCurSel(model_.selection);
    emit picked(model_.selection);
  } else {
    SetCurSel(before);
  }
  update();
}

// ---- Sample-coloured lists ---------------------------------------------------------------

uint8_t SampleComboBase::GetSelectedCode() const { return SelectedStyleCode(Kind(), currentIndex()); }

void SampleComboBase::SetSampleColor(uint32_t color) {
  // Only the low 24 bits are kept, so 0xFF123456 becomes 0x123456.
  sample_ = color & 0xFFFFFF;
  update();
  // The open list paints its rows with the sample colour, so its viewport is redrawn as well.
  if (view() != nullptr) view()->viewport()->update();
}

void CComboBoxConnect::DrawPicture(DcContext* dc, const DcRect& r, int index) {
  DrawConnectPicture(dc, r, index, SampleColor());
}
void CComboBoxDot::DrawPicture(DcContext* dc, const DcRect& r, int index) {
  DrawMarkerPicture(dc, r, index, SampleColor());
}
void CComboBoxLine::DrawPicture(DcContext* dc, const DcRect& r, int index) {
  DrawLinePicture(dc, r, index, SampleColor());
}

}  // namespace velamor
