// Shared pieces of the analysis dialogs.
#include "fitting/analysis_widgets_qt.h"

#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <climits>

#include "datasheet/field_numbers.h"

namespace velamor::fitting {

namespace {

// Draws the wire from a to b, then a white-filled box over its midpoint: 8 x 14 when vertical, 14
// x 8 when horizontal. The label goes to the right of a vertical box or above a horizontal one.
// For example, a=(44,8) and b=(44,45) give a box from x 40 to 48 and y 19.5 to 33.5.
void Resistor(QPainter& p, QPointF a, QPointF b, const QString& label, bool vertical) {
  p.drawLine(a, b);
  const QRectF box = vertical ? QRectF((a.x() + b.x()) / 2 - 4, (a.y() + b.y()) / 2 - 7, 8, 14)
                              : QRectF((a.x() + b.x()) / 2 - 7, (a.y() + b.y()) / 2 - 4, 14, 8);
  p.fillRect(box, Qt::white);
  p.drawRect(box);
  p.drawText(vertical ? box.translated(9, 0).adjusted(0, 0, 14, 0) : box.translated(0, -13).adjusted(0, 0, 0, 4),
             Qt::AlignLeft | Qt::AlignVCenter, label);
}

// A vertical wire with a 4-pixel gap at its midpoint, two 12-pixel plates across the ends of the
// gap, and the label right-aligned in a 14-pixel box to the left of the plates.
void Capacitor(QPainter& p, QPointF top, QPointF bottom, const QString& label) {
  const double mid = (top.y() + bottom.y()) / 2;
  p.drawLine(top, QPointF(top.x(), mid - 2));
  p.drawLine(QPointF(top.x(), mid + 2), bottom);
  p.drawLine(QPointF(top.x() - 6, mid - 2), QPointF(top.x() + 6, mid - 2));
  p.drawLine(QPointF(top.x() - 6, mid + 2), QPointF(top.x() + 6, mid + 2));
  p.drawText(QRectF(top.x() - 22, mid - 6, 14, 12), Qt::AlignRight | Qt::AlignVCenter, label);
}

// Four half-circle arcs, each 4 pixels wide, span the 16 pixels around the midpoint (drawArc takes
// angles in sixteenths of a degree). The wires run to them from both ends and the label is centred
// above.
void Inductor(QPainter& p, QPointF a, QPointF b, const QString& label) {
  const double mid = (a.x() + b.x()) / 2;
  p.drawLine(a, QPointF(mid - 8, a.y()));
  for (int i = 0; i < 4; ++i) p.drawArc(QRectF(mid - 8 + i * 4, a.y() - 3, 4, 6), 0, 180 * 16);
  p.drawLine(QPointF(mid + 8, a.y()), b);
  p.drawText(QRectF(mid - 8, a.y() - 16, 16, 12), Qt::AlignCenter, label);
}

}  // namespace

QLabel* MakeCircuitPicture(bool measured, QWidget* parent) {
  // The picture is drawn once into a pixmap of this size, and the label is fixed to the same size
  // so a layout cannot stretch it.
  const QSize size = measured ? QSize(58, 51) : QSize(100, 46);
  QPixmap pix(size);
  pix.fill(Qt::white);
  QPainter p(&pix);
  p.setPen(QPen(Qt::black, 1));
  QFont f = p.font();
  f.setPixelSize(9);
  p.setFont(f);
  if (measured) {
    const double top = 8, bottom = 45;
    p.drawLine(QPointF(4, top), QPointF(54, top));
    p.drawLine(QPointF(4, bottom), QPointF(54, bottom));
    Capacitor(p, QPointF(24, top), QPointF(24, bottom), QStringLiteral("Cm"));
    // The measured resistor gets no label of its own; its name is drawn as "G" over "m" beside it.
    Resistor(p, QPointF(44, top), QPointF(44, bottom), QString(), true);
    p.drawText(QRectF(46, 14, 12, 10), Qt::AlignLeft, QStringLiteral("G"));
    p.drawText(QRectF(46, 23, 12, 10), Qt::AlignLeft, QStringLiteral("m"));
  } else {
    const double top = 16, bottom = 42;
    Inductor(p, QPointF(2, top), QPointF(34, top), QStringLiteral("L"));
    Resistor(p, QPointF(34, top), QPointF(60, top), QStringLiteral("r"), false);
    p.drawLine(QPointF(60, top), QPointF(96, top));
    p.drawLine(QPointF(60, bottom), QPointF(96, bottom));
    p.drawLine(QPointF(2, bottom), QPointF(60, bottom));
    Capacitor(p, QPointF(76, top), QPointF(76, bottom), QStringLiteral("C"));
    // The shunt resistor is also unlabelled; its "G" is drawn above it at the top of the picture.
    Resistor(p, QPointF(92, top), QPointF(92, bottom), QString(), true);
    p.drawText(QRectF(84, 2, 14, 12), Qt::AlignCenter, QStringLiteral("G"));
  }
  // Painting is ended before the pixmap is handed to the label.
  p.end();
  auto* label = new QLabel(parent);
  label->setPixmap(pix);
  label->setFixedSize(size);
  return label;
}

bool ReadIntField(QLineEdit* edit, const AppServices& services, int* value) {
  long long v = 0;
  std::wstring message;
  // The parser is bounded to the full int range, so the cast cannot overflow. On failure *value is
  // left untouched and the parser's own message is shown.
  if (datasheet::ParseFieldInt(edit->text().toStdWString(), INT_MIN, INT_MAX, &v, &message)) {
    *value = static_cast<int>(v);
    return true;
  }
  if (services.prompter != nullptr) {
    MessageQuestion q;
    q.text = message;
    q.icon = PromptIcon::Warning;
    services.prompter->Message(q);
  }
  // The field gets the focus even when there is no prompter to show the warning.
  edit->setFocus();
  return false;
}

bool ReadRealField(QLineEdit* edit, const AppServices& services, double* value) {
  double v = 0.0;
  if (datasheet::ParseFieldReal(edit->text().toStdWString(), &v)) {
    // A null value only checks the text.
    if (value != nullptr) *value = v;
    return true;
  }
  if (services.prompter != nullptr) {
    MessageQuestion q;
    q.text = datasheet::kEnterNumberMessage;
    q.icon = PromptIcon::Warning;
    services.prompter->Message(q);
  }
  edit->setFocus();
  // The whole text is selected so that typing replaces the bad entry at once.
  edit->selectAll();
  return false;
}

void SetFullPrecision(QLineEdit* edit, double value) {
  // 'g' with FloatingPointShortest writes the shortest text that reads back to the same double;
  // for example, 0.1 is shown as "0.1".
  edit->setText(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  // With auto-default off, Enter does not go to whichever button has the focus; a dialog picks its
  // default itself, as the calculation dialog does with Apply.
  b->setAutoDefault(false);
  return b;
}

}  // namespace velamor::fitting
