// The four owner-drawn style lists (CComboBoxColor, CComboBoxConnect,
// CComboBoxDot, CComboBoxLine): drop-down lists without item texts whose
// items the program draws (style_combo.h has the tables and pictures).
#pragma once

#include <QComboBox>

#include "graph/style_combo.h"
#include "platform/services.h"

namespace velamor {

class StyleComboBase : public QComboBox {
  Q_OBJECT
 public:
  StyleComboBase(StyleListKind kind, QWidget* parent);
  // Fills the items once (a second call adds nothing) and sizes the drop-down.
  void FillList();
  bool Filled() const { return filled_ != 0; }
  StyleListKind Kind() const { return kind_; }
  // Selects an item by index (-1: no selection); no notification.
  void SetCurSel(int index);
  int GetCurSel() const { return currentIndex(); }
  // Selects the first item of the code; a code no item has leaves the
  // selection as it was. True when an item matched.
  bool SelectCode(uint32_t code);
  // Draws item `index` into the rectangle (the list and the closed box).
  virtual void DrawStyleItem(QPainter* painter, const QRect& rect, int index, bool focus);

 signals:
  // The user picked an item (for the colour list: a pick that took).
  void picked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  virtual void DrawPicture(DcContext* dc, const DcRect& r, int index) = 0;
  virtual void OnActivated(int index);
  // The selection as the owner or the user's last pick left it.
  int last_selection_ = -1;

 private:
  StyleListKind kind_;
  int filled_ = 0;
};

class CComboBoxColor : public StyleComboBase {
  Q_OBJECT
 public:
  explicit CComboBoxColor(QWidget* parent = nullptr);
  // The colour dialog's questions and the status-bar pane's texts.
  void SetServices(Prompter* prompter, OutputLog* status);
  uint32_t GetSelectedColor() const;
  uint32_t CustomColor() const { return model_.colors[kColorCustomItem]; }
  const ColorListModel& Model() const { return model_; }

 protected:
  void DrawPicture(DcContext* dc, const DcRect& r, int index) override;
  void OnActivated(int index) override;

 private:
  ColorListModel model_;
  Prompter* prompter_ = nullptr;
  OutputLog* status_ = nullptr;
};

// The three lists drawn in a sample colour.
class SampleComboBase : public StyleComboBase {
  Q_OBJECT
 public:
  SampleComboBase(StyleListKind kind, QWidget* parent) : StyleComboBase(kind, parent) {}
  // The code of the selection; 0x10 without one.
  uint8_t GetSelectedCode() const;
  void SetSampleColor(uint32_t color);
  uint32_t SampleColor() const { return sample_; }

 private:
  uint32_t sample_ = 0;
};

class CComboBoxConnect : public SampleComboBase {
  Q_OBJECT
 public:
  explicit CComboBoxConnect(QWidget* parent = nullptr) : SampleComboBase(StyleListKind::Connect, parent) {}

 protected:
  void DrawPicture(DcContext* dc, const DcRect& r, int index) override;
};

class CComboBoxDot : public SampleComboBase {
  Q_OBJECT
 public:
  explicit CComboBoxDot(QWidget* parent = nullptr) : SampleComboBase(StyleListKind::Marker, parent) {}

 protected:
  void DrawPicture(DcContext* dc, const DcRect& r, int index) override;
};

class CComboBoxLine : public SampleComboBase {
  Q_OBJECT
 public:
  explicit CComboBoxLine(QWidget* parent = nullptr) : SampleComboBase(StyleListKind::Line, parent) {}

 protected:
  void DrawPicture(DcContext* dc, const DcRect& r, int index) override;
};

}  // namespace velamor
