#include "platform/dc_qt.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPolygon>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <memory>
#include <vector>

namespace {

QString qtext(const wchar_t* text, int32_t count) {
  if (text == nullptr) return QString();
  const int32_t n = count < 0 ? static_cast<int32_t>(std::wcslen(text)) : count;
  return QString::fromWCharArray(text, n);
}

// The text as it shows: without DC_DT_NOPREFIX a "&" marks the next
// character and "&&" shows one "&".
QString visible_text(const QString& s, uint32_t flags) {
  if ((flags & DC_DT_NOPREFIX) != 0 || !s.contains(QChar('&'))) return s;
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == QChar('&')) {
      if (i + 1 < s.size() && s[i + 1] == QChar('&')) {
        out += QChar('&');
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

QBrush qbrush(const DcBrush& b) { return b.hollow ? QBrush(Qt::NoBrush) : QBrush(dc_qcolor(b.color)); }

// A rectangle given as left, top, right, bottom (right and bottom left out).
QRect qrect(int32_t l, int32_t t, int32_t r, int32_t b) { return QRect(l, t, r - l, b - t); }

// Fonts and their metrics, one entry per font description and resolution:
// selecting a font again (labels, exponents and legends take turns) finds
// its metrics instead of building them anew.
bool same_font(const DcFontSpec& a, const DcFontSpec& b) {
  return a.pixel_height == b.pixel_height && a.weight == b.weight && a.italic == b.italic &&
         a.underline == b.underline && std::wcsncmp(a.face, b.face, 32) == 0;
}

constexpr size_t kFontCacheLimit = 64;

std::shared_ptr<const DcQtFont> font_entry(const DcFontSpec& desc, const QPaintDevice* device);

// Marker images: the shape drawn once in its pen and brush on a transparent
// image, cut to the pixels it covers; (cx, cy) is the marker's centre in it.
struct MarkerKey {
  int32_t kind, size;
  DcPen pen;
  DcBrush brush;
  int32_t fill_mode;
  bool operator==(const MarkerKey& o) const {
    return kind == o.kind && size == o.size && pen.style == o.pen.style && pen.width == o.pen.width &&
           pen.color == o.pen.color && brush.hollow == o.brush.hollow &&
           (brush.hollow || brush.color == o.brush.color) && fill_mode == o.fill_mode;
  }
};
struct MarkerImage {
  MarkerKey key;
  QImage image;  // null when the shape covers no pixel
  int cx = 0, cy = 0;
};

constexpr int32_t kMarkerSizeLimit = 64;
// Wider pens are drawn by Qt's stroker in floating point, whose pixels can
// differ by one from place to place: only 1-pixel pens (and no pen) draw a
// shape the same wherever it is shifted by whole pixels.
constexpr int32_t kMarkerPenLimit = 1;
constexpr size_t kMarkerCacheLimit = 64;

}  // namespace

QFont dc_qfont(const DcFontSpec& desc) {
  QFont f;
  f.setFamily(QString::fromWCharArray(desc.face));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(std::max<int32_t>(1, desc.pixel_height));
  const int32_t w = desc.weight <= 0 ? 400 : std::min<int32_t>(desc.weight, 1000);
  f.setWeight(static_cast<QFont::Weight>(w));
  f.setItalic(desc.italic);
  f.setUnderline(desc.underline);
  f.setStrikeOut(false);
  f.setKerning(false);
  return f;
}

QPen dc_qpen(const DcPen& pen) {
  if (pen.style == DC_PEN_NULL) return QPen(Qt::NoPen);
  QPen q(dc_qcolor(pen.color));
  if (pen.width <= 1) {
    q.setWidth(1);
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    switch (pen.style) {
      case DC_PEN_DASH: q.setDashPattern({18, 6}); break;
      case DC_PEN_DOT: q.setDashPattern({3, 3}); break;
      case DC_PEN_DASHDOT: q.setDashPattern({9, 6, 3, 6}); break;
      case DC_PEN_DASHDOTDOT: q.setDashPattern({9, 3, 3, 3, 3, 3}); break;
      default: break;
    }
  } else {
    // Styled pens wider than one pixel draw solid.
    q.setWidth(pen.width);
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
  }
  return q;
}

void dc_install_screen_dpi() {
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const int dpi = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
    if (dpi > 0) dc_screen_dpi_y_value = dpi;
  }
}

// ----- Binding ------------------------------------------------------------------

void QtDc::attach(QPainter* painter, bool printing) {
  painter_ = painter;
  printing_ = printing;
  shape_state_ok_ = false;
  applied_ = false;
  metrics_ = nullptr;
  qfont_ = nullptr;
  raster_ = false;
  stamp_area_ok_ = false;
  if (painter_ == nullptr) return;
  raster_ = !printing_ && painter_->paintEngine() != nullptr &&
            painter_->paintEngine()->type() == QPaintEngine::Raster;
  base_ = painter_->transform();
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (window_org_.x != 0 || window_org_.y != 0)
    painter_->setTransform(QTransform::fromTranslate(-window_org_.x, -window_org_.y) * base_);
  resync();
}

void QtDc::resync() {
  shape_state_ok_ = false;
  applied_ = false;
  qfont_ = nullptr;
  metrics_ = nullptr;
  stamp_area_ok_ = false;
  if (painter_ != nullptr) use_shape_state();
}

void QtDc::use_shape_state() {
  if (shape_state_ok_) return;
  // Only what changed goes to the painter: lines and markers take turns
  // with their pens point by point.
  const bool pen_same = applied_ && applied_pen_.style == pen_value_.style && applied_pen_.width == pen_value_.width &&
                        applied_pen_.color == pen_value_.color;
  if (!pen_same) {
    // Two pens made last are kept, since lines and markers take turns.
    auto same = [](const DcPen& a, const DcPen& b) { return a.style == b.style && a.width == b.width && a.color == b.color; };
    int hit = -1;
    for (int i = 0; i < 2; ++i)
      if (pen_cache_used_[i] && same(pen_cache_key_[i], pen_value_)) hit = i;
    if (hit < 0) {
      hit = pen_cache_next_;
      pen_cache_next_ = 1 - pen_cache_next_;
      pen_cache_key_[hit] = pen_value_;
      pen_cache_[hit] = dc_qpen(pen_value_);
      pen_cache_used_[hit] = true;
    }
    painter_->setPen(pen_cache_[hit]);
  }
  const bool brush_same =
      applied_ && applied_brush_.hollow == brush_value_.hollow && applied_brush_.color == brush_value_.color;
  if (!brush_same) painter_->setBrush(qbrush(brush_value_));
  // An opaque background shows only in the gaps of a styled pen (solid
  // brushes have none), and Qt draws shapes much slower with it: it is
  // handed on only while such a pen is selected.
  const bool styled = pen_value_.width <= 1 && pen_value_.style != DC_PEN_SOLID && pen_value_.style != DC_PEN_NULL;
  const int32_t mode = bk_mode_ == DC_OPAQUE && styled ? DC_OPAQUE : DC_TRANSPARENT;
  if (!applied_ || applied_bk_mode_ != mode)
    painter_->setBackgroundMode(mode == DC_OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  if (!applied_ || applied_bk_color_ != bk_color_) painter_->setBackground(QBrush(dc_qcolor(bk_color_)));
  applied_pen_ = pen_value_;
  applied_brush_ = brush_value_;
  applied_bk_mode_ = mode;
  applied_bk_color_ = bk_color_;
  applied_ = true;
  shape_state_ok_ = true;
}

namespace {

std::shared_ptr<const DcQtFont> font_entry(const DcFontSpec& desc, const QPaintDevice* device) {
  thread_local std::vector<std::shared_ptr<const DcQtFont>> cache;
  const int dpi_x = device != nullptr ? device->logicalDpiX() : 0;
  const int dpi_y = device != nullptr ? device->logicalDpiY() : 0;
  for (const auto& e : cache)
    if (e->dpi_x == dpi_x && e->dpi_y == dpi_y && same_font(e->desc, desc)) return e;
  // A full cache starts again; contexts hold what they use.
  if (cache.size() >= kFontCacheLimit) cache.clear();
  const QFont font = dc_qfont(desc);
  // QFontMetrics reads only the device's resolution.
  cache.push_back(std::make_shared<const DcQtFont>(
      DcQtFont{desc, dpi_x, dpi_y, font, QFontMetrics(font, const_cast<QPaintDevice*>(device))}));
  return cache.back();
}

}  // namespace

const QFontMetrics& QtDc::metrics() {
  if (metrics_ == nullptr) {
    font_entry_ = font_entry(font_spec_, painter_ != nullptr ? painter_->device() : nullptr);
    qfont_ = &font_entry_->font;
    metrics_ = &font_entry_->metrics;
  }
  return *metrics_;
}

void QtDc::use_text_state() {
  metrics();
  painter_->setFont(*qfont_);
  painter_->setPen(QPen(dc_qcolor(text_color_)));
  // The cell behind opaque text is filled by the drawing itself.
  painter_->setBackgroundMode(Qt::TransparentMode);
  shape_state_ok_ = false;
  applied_ = false;
}

// ----- Lines and shapes ---------------------------------------------------------

void QtDc::segment(QPoint a, QPoint b) {
  if (pen_value_.width > 1) {
    painter_->drawLine(a, b);
    return;
  }
  // Qt leaves out the end with the larger coordinate along the line's major
  // axis, whichever way the line runs; the device context leaves out the
  // last pixel. A line running right (down) along its major axis is drawn
  // as it is.
  const int dx = b.x() - a.x();
  const int dy = b.y() - a.y();
  const bool x_major = std::abs(dx) >= std::abs(dy);
  if (!(x_major ? dx < 0 : dy < 0)) {
    painter_->drawLine(a, b);
    return;
  }
  // A horizontal, vertical or diagonal line running back is moved along
  // itself by one pixel: it then covers its first pixel and not its last.
  if (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) {
    const QPoint step((dx > 0) - (dx < 0), (dy > 0) - (dy < 0));
    painter_->drawLine(a - step, b - step);
    return;
  }
  // Another sloped line running back is moved along itself by one step of
  // its major axis, so that it covers the rows (columns) from its first
  // pixel to just before its last. Qt samples sloped lines at its own
  // positions, so the pixels at the ends may lie one pixel aside.
  const QPointF step = x_major ? QPointF(-1.0, -static_cast<double>(dy) / dx)
                               : QPointF(-static_cast<double>(dx) / dy, -1.0);
  painter_->drawLine(QLineF(QPointF(a) - step, QPointF(b) - step));
}

void QtDc::line_to(int32_t x, int32_t y) {
  const DcPoint from = pos_;
  pos_ = {x, y};
  if (painter_ == nullptr || (from.x == x && from.y == y) || pen_value_.style == DC_PEN_NULL) return;
  use_shape_state();
  segment(QPoint(from.x, from.y), QPoint(x, y));
}

void QtDc::polyline(const DcPoint* points, int32_t count) {
  if (painter_ == nullptr || points == nullptr || count < 2 || pen_value_.style == DC_PEN_NULL) return;
  use_shape_state();
  if (pen_value_.width <= 1) {
    // Piece by piece: each leaves out its last pixel, which the next one
    // draws as its first, so only the final point is left out.
    for (int32_t i = 1; i < count; ++i)
      if (points[i].x != points[i - 1].x || points[i].y != points[i - 1].y)
        segment(QPoint(points[i - 1].x, points[i - 1].y), QPoint(points[i].x, points[i].y));
    return;
  }
  QPolygon poly(count);
  for (int32_t i = 0; i < count; ++i) poly.setPoint(i, points[i].x, points[i].y);
  painter_->drawPolyline(poly);
}

void QtDc::polygon(const DcPoint* points, int32_t count) {
  if (painter_ == nullptr || points == nullptr || count < 2) return;
  use_shape_state();
  QPolygon poly(count);
  for (int32_t i = 0; i < count; ++i) poly.setPoint(i, points[i].x, points[i].y);
  painter_->drawPolygon(poly, fill_mode_ == DC_WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

void QtDc::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (painter_ == nullptr) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return;
  use_shape_state();
  if (pen_value_.style == DC_PEN_NULL) {
    // Without an outline the figure is one pixel smaller.
    if (!brush_value_.hollow && right - left > 1 && bottom - top > 1)
      painter_->fillRect(qrect(left, top, right - 1, bottom - 1), qbrush(brush_value_));
    return;
  }
  if (!brush_value_.hollow) painter_->fillRect(qrect(left, top, right, bottom), qbrush(brush_value_));
  painter_->setBrush(Qt::NoBrush);
  painter_->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
  painter_->setBrush(qbrush(brush_value_));
}

void QtDc::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (painter_ == nullptr) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return;
  use_shape_state();
  if (pen_value_.style == DC_PEN_NULL) {
    if (right - left > 1 && bottom - top > 1) painter_->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    return;
  }
  painter_->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void QtDc::fill_rect(const DcRect& r, const DcBrush* brush) {
  if (painter_ == nullptr || brush == nullptr || brush->hollow) return;
  if (r.right <= r.left || r.bottom <= r.top) return;
  painter_->fillRect(qrect(r.left, r.top, r.right, r.bottom), qbrush(*brush));
}

// ----- Markers ----------------------------------------------------------------------

bool QtDc::can_stamp_markers() const {
  if (!marker_images_ || !raster_ || painter_ == nullptr) return false;
  if (pen_value_.style != DC_PEN_SOLID && pen_value_.style != DC_PEN_NULL) return false;
  if (pen_value_.width > kMarkerPenLimit) return false;
  if (painter_->compositionMode() != QPainter::CompositionMode_SourceOver || painter_->opacity() != 1.0 ||
      painter_->testRenderHint(QPainter::Antialiasing))
    return false;
  // Only a whole-pixel shift moves a shape exactly as it moves an image.
  const QTransform& t = painter_->transform();
  return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

// Qt cuts a shape that crosses the device's or the clip's edge before it
// draws it, and that can move pixels of the shape inside: images go only
// where the shape lies 2 pixels clear of both edges.
const QRect& QtDc::stamp_area() {
  if (!stamp_area_ok_) {
    const QPaintDevice* d = painter_->device();
    const QTransform& t = painter_->transform();
    QRect area(0, 0, d != nullptr ? d->width() : 0, d != nullptr ? d->height() : 0);
    area.translate(-static_cast<int>(t.dx()), -static_cast<int>(t.dy()));
    if (painter_->hasClipping()) area &= painter_->clipBoundingRect().toAlignedRect();
    stamp_area_ = area.adjusted(2, 2, -2, -2);
    stamp_area_ok_ = true;
  }
  return stamp_area_;
}

namespace {

// Draws the marker once with the shape calls of a context of its own, in
// the pen, brush and fill mode of the key, and cuts the image to the
// pixels drawn.
MarkerImage make_marker_image(const MarkerKey& key) {
  MarkerImage out;
  out.key = key;
  const int margin = key.size + key.pen.width + 4;
  const int side = 2 * margin + 2;
  QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    QtDc dc(&painter);
    dc.set_marker_images(false);
    DcPen pen = key.pen;
    DcBrush brush = key.brush;
    dc.select_pen(&pen);
    dc.select_brush(&brush);
    dc.set_poly_fill_mode(key.fill_mode);
    dc.marker(static_cast<DcMarker>(key.kind), margin, margin, key.size);
    dc.detach();
  }
  int left = side, top = side, right = -1, bottom = -1;
  for (int y = 0; y < side; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
    for (int x = 0; x < side; ++x) {
      if (qAlpha(row[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return out;
  out.image = canvas.copy(left, top, right - left + 1, bottom - top + 1);
  out.cx = margin - left;
  out.cy = margin - top;
  return out;
}

const MarkerImage& marker_image(const MarkerKey& key) {
  thread_local std::vector<MarkerImage> cache;
  for (const MarkerImage& m : cache)
    if (m.key == key) return m;
  if (cache.size() >= kMarkerCacheLimit) cache.clear();
  cache.push_back(make_marker_image(key));
  return cache.back();
}

}  // namespace

void QtDc::marker(DcMarker kind, int32_t x, int32_t y, int32_t s) {
  if (painter_ == nullptr) return;
  if (kind < 0 || kind >= DC_MARKER_KINDS || s < 0 || s > kMarkerSizeLimit || !can_stamp_markers()) {
    draw_marker_shape(kind, x, y, s);
    return;
  }
  const MarkerKey key{kind, s, pen_value_, brush_value_, fill_mode_};
  const MarkerImage& m = marker_image(key);
  if (!m.image.isNull()) {
    const QRect place(x - m.cx, y - m.cy, m.image.width(), m.image.height());
    if (!stamp_area().contains(place)) {
      draw_marker_shape(kind, x, y, s);
      return;
    }
    painter_->drawImage(place.topLeft(), m.image);
  }
  // The line markers leave the current position where their last line ends.
  switch (kind) {
    case DC_MARKER_PLUS: pos_ = {x, y + s + 1}; break;
    case DC_MARKER_MINUS: pos_ = {x + s, y}; break;
    case DC_MARKER_BAR: pos_ = {x, y + s}; break;
    default: break;
  }
}

// ----- Text -----------------------------------------------------------------------

bool QtDc::text_out(int32_t x, int32_t y, const wchar_t* text, int32_t count) {
  if (painter_ == nullptr) return false;
  const QString s = qtext(text, count);
  use_text_state();
  const QFontMetrics& fm = *metrics_;
  const int adv = fm.horizontalAdvance(s);
  int dx = 0;
  switch (text_align_ & DC_TA_HORIZONTAL_MASK) {
    case DC_TA_CENTER: dx = -adv / 2; break;
    case DC_TA_RIGHT: dx = -adv; break;
    default: break;
  }
  int top = 0;  // the cell's top relative to y
  switch (text_align_ & DC_TA_VERTICAL_MASK) {
    case DC_TA_BOTTOM: top = -fm.height(); break;
    case DC_TA_BASELINE: top = -fm.ascent(); break;
    default: break;
  }
  const bool turned = font_spec_.escapement % 3600 != 0;
  if (turned) {
    painter_->save();
    painter_->translate(x, y);
    painter_->rotate(-font_spec_.escapement / 10.0);
  } else {
    dx += x;
    top += y;
  }
  if (bk_mode_ == DC_OPAQUE && adv > 0) painter_->fillRect(QRect(dx, top, adv, fm.height()), dc_qcolor(bk_color_));
  painter_->drawText(QPoint(dx, top + fm.ascent()), s);
  if (turned) painter_->restore();
  return true;
}

int32_t QtDc::draw_text(const wchar_t* text, int32_t count, DcRect* rect, uint32_t flags) {
  if (painter_ == nullptr || rect == nullptr) return 0;
  QString s = qtext(text, count);
  s.remove(QChar('\r'));
  int qflags = 0;
  if ((flags & DC_DT_CENTER) != 0)
    qflags |= Qt::AlignHCenter;
  else if ((flags & DC_DT_RIGHT) != 0)
    qflags |= Qt::AlignRight;
  else
    qflags |= Qt::AlignLeft;
  if ((flags & DC_DT_SINGLELINE) != 0) {
    qflags |= Qt::TextSingleLine;
    if ((flags & DC_DT_VCENTER) != 0)
      qflags |= Qt::AlignVCenter;
    else if ((flags & DC_DT_BOTTOM) != 0)
      qflags |= Qt::AlignBottom;
    else
      qflags |= Qt::AlignTop;
  } else {
    qflags |= Qt::AlignTop;
  }
  if ((flags & DC_DT_WORDBREAK) != 0) qflags |= Qt::TextWordWrap;
  if ((flags & DC_DT_NOCLIP) != 0) qflags |= Qt::TextDontClip;
  if ((flags & DC_DT_NOPREFIX) == 0) qflags |= Qt::TextShowMnemonic;
  use_text_state();
  const QFontMetrics& fm = *metrics_;
  const QRect box = qrect(rect->left, rect->top, rect->right, rect->bottom);
  if ((flags & DC_DT_CALCRECT) != 0) {
    if ((flags & DC_DT_WORDBREAK) != 0) {
      const QRect need = fm.boundingRect(QRect(box.left(), box.top(), std::max(1, box.width()), INT_MAX / 4),
                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, visible_text(s, flags));
      rect->right = rect->left + need.width();
      rect->bottom = rect->top + need.height();
      return need.height();
    }
    // As wide as the longest line's advance, as high as its lines.
    const QStringList lines = (flags & DC_DT_SINGLELINE) != 0 ? QStringList{QString(s).replace(QChar('\n'), QChar(' '))}
                                                              : s.split(QChar('\n'));
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(visible_text(line, flags)));
    const int height = static_cast<int>(lines.size()) * fm.height();
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  const QRect need = fm.boundingRect(box, qflags, s);
  if (bk_mode_ == DC_OPAQUE && !s.isEmpty()) {
    const QRect cell = (flags & DC_DT_NOCLIP) != 0 ? need : need.intersected(box);
    painter_->fillRect(cell, dc_qcolor(bk_color_));
  }
  painter_->drawText(box, qflags, s);
  return std::max(1, need.height());
}

bool QtDc::text_extent(const wchar_t* text, int32_t count, DcSize* size) {
  if (size == nullptr) return false;
  const QFontMetrics& fm = metrics();
  size->cx = fm.horizontalAdvance(qtext(text, count));
  size->cy = fm.height();
  return true;
}

bool QtDc::char_abc_widths(wchar_t ch, DcAbc* abc) {
  if (abc == nullptr) return false;
  const QFontMetrics& fm = metrics();
  const QChar q(static_cast<char16_t>(ch));
  abc->a = fm.leftBearing(q);
  abc->c = fm.rightBearing(q);
  abc->b = fm.horizontalAdvance(q) - abc->a - abc->c;
  return true;
}

bool QtDc::text_metrics(DcTextMetrics* m) {
  if (m == nullptr) return false;
  const QFontMetrics& fm = metrics();
  m->height = fm.height();
  m->ascent = fm.ascent();
  m->descent = fm.descent();
  m->internal_leading = std::max(0, fm.height() - std::max<int32_t>(1, font_spec_.pixel_height));
  m->external_leading = fm.leading();
  m->ave_char_width = fm.averageCharWidth();
  m->max_char_width = fm.maxWidth();
  return true;
}

// ----- Clipping and coordinates ------------------------------------------------------

void QtDc::intersect_clip_rect(const DcRect& r) {
  if (painter_ == nullptr) return;
  stamp_area_ok_ = false;
  const QRect q = qrect(r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom));
  painter_->setClipRect(q, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void QtDc::select_clip_rect(const DcRect* r) {
  if (painter_ == nullptr) return;
  stamp_area_ok_ = false;
  if (r == nullptr) {
    painter_->setClipping(false);
    return;
  }
  painter_->setClipRect(qrect(r->left, r->top, std::max(r->left, r->right), std::max(r->top, r->bottom)),
                        Qt::ReplaceClip);
}

DcRect QtDc::clip_box() {
  if (painter_ == nullptr || painter_->device() == nullptr) return {};
  const QPaintDevice* d = painter_->device();
  // The device's area, or the part being painted, in logical coordinates.
  QRectF device_area(0, 0, d->width(), d->height());
  if (has_paint_box_)
    device_area = device_area.intersected(QRectF(paint_box_.left, paint_box_.top, paint_box_.right - paint_box_.left,
                                                 paint_box_.bottom - paint_box_.top));
  QRectF area = painter_->transform().inverted().mapRect(device_area);
  if (painter_->hasClipping()) area = area.intersected(painter_->clipBoundingRect());
  if (area.isEmpty()) return {};
  return {static_cast<int32_t>(std::floor(area.left() + 1e-9)), static_cast<int32_t>(std::floor(area.top() + 1e-9)),
          static_cast<int32_t>(std::ceil(area.right() - 1e-9)), static_cast<int32_t>(std::ceil(area.bottom() - 1e-9))};
}

DcPoint QtDc::set_window_org(int32_t x, int32_t y) {
  const DcPoint old = DcContext::set_window_org(x, y);
  stamp_area_ok_ = false;
  if (painter_ != nullptr) painter_->setTransform(QTransform::fromTranslate(-x, -y) * base_);
  return old;
}

// ----- Image device -------------------------------------------------------------------

ImageDc::ImageDc(int32_t width, int32_t height, DcColor fill)
    : image_(std::max<int32_t>(1, width), std::max<int32_t>(1, height), QImage::Format_RGB32) {
  image_.fill(dc_qcolor(fill));
  own_painter_ = std::make_unique<QPainter>(&image_);
  attach(own_painter_.get(), false);
}

ImageDc::~ImageDc() { finish(); }

const QImage& ImageDc::finish() {
  if (own_painter_) {
    detach();
    own_painter_->end();
    own_painter_.reset();
  }
  return image_;
}
