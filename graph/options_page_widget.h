// The face shared by the pages of the graph options sheet: a page is
// created (and loaded) when it is first shown, validates its fields when
// the user leaves it, and binds the model's data exchange to its controls.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QShowEvent>
#include <QWidget>

#include "graph/plot_options.h"
#include "graph/style_combo_widget.h"

namespace velamor {

class OptionsPageWidget : public QWidget {
  Q_OBJECT
 public:
  explicit OptionsPageWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  virtual OptionsPage* Model() = 0;
  // The caption of the page's tab.
  virtual QString Caption() const = 0;
  // Leaving the page: its fields are exchanged; false refuses the switch.
  virtual bool KillActive() { return Model()->store ? Model()->store() : true; }
  bool Created() const { return created_; }
  // The colour dialog's questions and the status pane of every colour list.
  void SetColorServices(Prompter* prompter, OutputLog* status);

 protected:
  void showEvent(QShowEvent* event) override;
  // The page's initialisation and first loading (its first showing).
  virtual void OnCreate() = 0;
  // Wires the model's exchange to Store and Show of the page.
  void BindExchange();
  virtual bool StoreFields() = 0;
  virtual void ShowFields() = 0;
  // Shows a refused field's message through the prompt service.
  void Refuse(const std::wstring& message);

  CComboBoxColor* MakeColorList(const char* name);
  QPushButton* MakeButton(const char* text, const char* name);
  // A plain drop-down list of "1" .. count.
  QComboBox* MakeSizeList(int count, const char* name);

 private:
  bool created_ = false;
};

// Selects an index in a plain list (-1: none) without notifications.
void SetListSelection(QComboBox* list, int index);

}  // namespace velamor
