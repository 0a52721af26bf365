// Pictures for the file library's BMP export: an image as a picture source,
// and a widget whose client area is captured when the export asks for it.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "filelib/filelib.h"

// The depth in bits per pixel of the display that shows the widget (the
// primary screen's without a widget, 32 without any screen).
int32_t bitmap_display_depth(const QWidget* widget);

// An image as a picture, held as 32-bit RGB, standing for a display of the
// given depth (which decides the bits per pixel of the file).
class ImagePictureSource : public PictureSource {
 public:
  ImagePictureSource(const QImage& image, int32_t depth);

  int32_t width() const override;
  int32_t height() const override;
  int32_t planes() const override { return 1; }
  int32_t bits_per_pixel() const override { return depth_; }
  bool read_row(int32_t y, uint32_t* pixels) const override;

 private:
  QImage image_;
  int32_t depth_;
};

// A widget's client area as it shows now. The capture paints the widget at
// once (QWidget::grab), so call it from a command handler, never from inside
// a paintEvent. A widget that is gone gives no picture.
class WidgetWindowSource : public WindowSource {
 public:
  explicit WidgetWindowSource(QWidget* widget) : widget_(widget) {}
  std::unique_ptr<PictureSource> capture_client_area() override;

 private:
  QPointer<QWidget> widget_;
};

// A picture already rendered (for example the graph drawn into an image
// through the device context), handed to the export as the window's client
// area. Safe wherever painting is not allowed.
class RenderedWindowSource : public WindowSource {
 public:
  RenderedWindowSource(const QImage& image, int32_t depth) : image_(image), depth_(depth) {}
  std::unique_ptr<PictureSource> capture_client_area() override;

 private:
  QImage image_;
  int32_t depth_;
};
