// The device context over a QPainter: draws with the pixel rules of the
// classic Windows device context (see platform/dc.h) on an image, a pixmap,
// a printer or a widget (inside its paintEvent).
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QTransform>

#include <memory>

#include "platform/dc.h"

// Conversions between the program's colour values and Qt's.
inline QColor dc_qcolor(DcColor c) {
  return QColor(static_cast<int>(dc_red(c)), static_cast<int>(dc_green(c)), static_cast<int>(dc_blue(c)));
}
inline DcColor dc_color_of(const QColor& q) {
  return dc_rgb(static_cast<uint32_t>(q.red()), static_cast<uint32_t>(q.green()),
                static_cast<uint32_t>(q.blue()));
}

// The Qt font of a font description: pixel size, weight, italic, underline,
// the sans-serif family as a stand-in for missing faces, no kerning (so the
// extents of single characters add up to the text's).
QFont dc_qfont(const DcFontSpec& desc);

// The pen that draws like a device-context pen: 1-pixel styled pens with
// fixed pixel patterns and flat caps; wider pens solid whatever their style,
// with round caps and joins.
QPen dc_qpen(const DcPen& pen);

// Installs the primary screen's vertical pixels per inch as the one that
// font sizes in points are converted with.
void dc_install_screen_dpi();

// A font and its metrics at one resolution, shared through a cache by the
// contexts that select it.
struct DcQtFont {
  DcFontSpec desc;
  int dpi_x = 0, dpi_y = 0;
  QFont font;
  QFontMetrics metrics;
};

class QtDc : public DcContext {
 public:
  QtDc() = default;
  // Draws through the painter, which must be active and outlive the use.
  explicit QtDc(QPainter* painter, bool printing = false) { attach(painter, printing); }
  ~QtDc() override = default;

  // Binds the context to an active painter and puts the painter into the
  // context's state (defaults for a new context). The painter's transform
  // at this moment is the base that the window origin moves.
  void attach(QPainter* painter, bool printing = false);
  void detach() { painter_ = nullptr; }
  QPainter* painter() const { return painter_; }
  // Limits clip_box() to the part of the device being painted (a paint
  // event's rectangle, in device pixels).
  void set_paint_box(const DcRect& box) {
    paint_box_ = box;
    has_paint_box_ = true;
  }
  // Puts the context's pen, brush and background into the painter again
  // (after someone else has drawn through the same painter).
  void resync();

  void line_to(int32_t x, int32_t y) override;
  void polyline(const DcPoint* points, int32_t count) override;
  void polygon(const DcPoint* points, int32_t count) override;
  void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void fill_rect(const DcRect& rect, const DcBrush* brush) override;
  // On a raster target whose transform is a whole-pixel shift, a marker of
  // a solid (or no) pen is stamped from a cached image of the same shape,
  // drawn once through the shape calls: the same pixels, without handing
  // the marker's pen and brush to the painter. Other targets (printers)
  // draw the shapes.
  void marker(DcMarker kind, int32_t x, int32_t y, int32_t s) override;
  // Marker images on or off (on by default); off draws every marker shape
  // by shape, as pictures are compared against.
  void set_marker_images(bool on) { marker_images_ = on; }
  bool text_out(int32_t x, int32_t y, const wchar_t* text, int32_t count) override;
  int32_t draw_text(const wchar_t* text, int32_t count, DcRect* rect, uint32_t flags) override;
  bool text_extent(const wchar_t* text, int32_t count, DcSize* size) override;
  bool char_abc_widths(wchar_t ch, DcAbc* abc) override;
  bool text_metrics(DcTextMetrics* metrics) override;
  void intersect_clip_rect(const DcRect& rect) override;
  void select_clip_rect(const DcRect* rect) override;
  DcRect clip_box() override;
  DcPoint set_window_org(int32_t x, int32_t y) override;
  bool is_printing() const override { return printing_; }

 protected:
  void state_changed() override { shape_state_ok_ = false; }
  void font_changed() override {
    metrics_ = nullptr;
    qfont_ = nullptr;
  }

 private:
  // One straight piece with its last pixel left out.
  void segment(QPoint a, QPoint b);
  // Makes the painter draw lines and shapes with the selected pen and brush.
  void use_shape_state();
  void use_text_state();
  const QFontMetrics& metrics();
  bool can_stamp_markers() const;
  const QRect& stamp_area();

  QPainter* painter_ = nullptr;
  bool printing_ = false;
  bool raster_ = false;  // the painter paints with the raster engine
  bool marker_images_ = true;
  // Where marker images may go (logical coordinates), while stamp_area_ok_.
  bool stamp_area_ok_ = false;
  QRect stamp_area_;
  QTransform base_;
  bool shape_state_ok_ = false;
  // What the painter holds now, so that only changes reach it.
  bool applied_ = false;
  DcPen applied_pen_{};
  DcBrush applied_brush_{};
  int32_t applied_bk_mode_ = 0;
  DcColor applied_bk_color_ = 0;
  QPen pen_cache_[2];
  DcPen pen_cache_key_[2];
  bool pen_cache_used_[2] = {false, false};
  int pen_cache_next_ = 0;
  // The selected font and its metrics, from a cache kept per font (see
  // dc_qt.cpp); null until first needed after a font change.
  std::shared_ptr<const DcQtFont> font_entry_;
  const QFont* qfont_ = nullptr;
  const QFontMetrics* metrics_ = nullptr;
  bool has_paint_box_ = false;
  DcRect paint_box_{};
};

// A device context that owns an image (Format_RGB32, filled with the given
// colour first) and the painter on it.
class ImageDc : public QtDc {
 public:
  ImageDc(int32_t width, int32_t height, DcColor fill = 0xFFFFFF);
  ~ImageDc() override;
  // Ends painting and returns the image; drawing after this does nothing.
  const QImage& finish();
  const QImage& image() const { return image_; }

 private:
  QImage image_;
  std::unique_ptr<QPainter> own_painter_;
};
