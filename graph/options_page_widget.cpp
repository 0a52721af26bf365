// The face shared by the graph options pages.
#include "graph/options_page_widget.h"

#include <QSignalBlocker>

namespace velamor {

// An index outside 0..count-1, such as -1 or count, clears the selection. The blocker keeps
// handlers from seeing the programmatic change.
void SetListSelection(QComboBox* list, int index) {
  const QSignalBlocker block(list);
  list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void OptionsPageWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // created_ makes OnCreate run on the first show only; later shows just pass the event on.
  if (!created_) {
    created_ = true;
    OnCreate();
  }
}

void OptionsPageWidget::BindExchange() {
  // Both callables capture this, so the model reaches this widget's StoreFields and ShowFields.
  Model()->store = [this] { return StoreFields(); };
  Model()->show = [this] { ShowFields(); };
}

void OptionsPageWidget::SetColorServices(Prompter* prompter, OutputLog* status) {
  for (CComboBoxColor* list : findChildren<CComboBoxColor*>()) list->SetServices(prompter, status);
}

void OptionsPageWidget::Refuse(const std::wstring& message) {
  // Without a target or a prompter, the refusal is dropped silently; the caller still sees false
  // from StoreFields.
  Prompter* p = Model()->Target() != nullptr ? Model()->Target()->Questions() : nullptr;
  if (p == nullptr) return;
  MessageQuestion q;
  q.text = message;
  q.icon = PromptIcon::Warning;
  p->Message(q);
}

CComboBoxColor* OptionsPageWidget::MakeColorList(const char* name) {
  auto* list = new CComboBoxColor(this);
  list->setObjectName(QString::fromUtf8(name));
  return list;
}

QPushButton* OptionsPageWidget::MakeButton(const char* text, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(text), this);
  b->setObjectName(QString::fromUtf8(name));
  // Auto-default is turned off so that a focused page button does not become the dialog's default.
  b->setAutoDefault(false);
  return b;
}

// The list holds the numbers 1..count, starts with no selection and shows all items without
// scrolling.
QComboBox* OptionsPageWidget::MakeSizeList(int count, const char* name) {
  auto* list = new QComboBox(this);
  list->setObjectName(QString::fromUtf8(name));
  for (int i = 1; i <= count; ++i) list->addItem(QString::number(i));
  list->setCurrentIndex(-1);
  list->setMaxVisibleItems(count);
  return list;
}

}  // namespace velamor
