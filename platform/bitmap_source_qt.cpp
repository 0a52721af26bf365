/*
 * Turns a live widget or an already rendered image into a picture source for the BMP export: each
 * capture converts the image to 32-bit RGB and pairs it with a display depth, which the source
 * reports as its bits per pixel.
 */
#include "platform/bitmap_source_qt.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstring>

int32_t bitmap_display_depth(const QWidget* widget) {
  // With no widget the primary screen is asked; with no screen, or a depth that is not positive,
  // the answer falls back to 32.
  const QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return 32;
  const int depth = screen->depth();
  return depth > 0 ? depth : 32;
}

ImagePictureSource::ImagePictureSource(const QImage& image, int32_t depth)
    : image_(image.convertToFormat(QImage::Format_RGB32)), depth_(depth) {}

int32_t ImagePictureSource::width() const { return image_.width(); }
int32_t ImagePictureSource::height() const { return image_.height(); }

bool ImagePictureSource::read_row(int32_t y, uint32_t* pixels) const {
  // A null image, a row outside 0..height-1 or a null buffer gives false; otherwise the caller's
  // buffer must hold width words.
  if (image_.isNull() || y < 0 || y >= image_.height() || pixels == nullptr) return false;
  // Format_RGB32 rows are 0xffRRGGBB words; the top byte is ignored.
  std::memcpy(pixels, image_.constScanLine(y), sizeof(uint32_t) * static_cast<size_t>(image_.width()));
  return true;
}

std::unique_ptr<PictureSource> WidgetWindowSource::capture_client_area() {
  if (widget_.isNull()) return nullptr;
  const QPixmap pixmap = widget_->grab();
  if (pixmap.isNull()) return nullptr;
  return std::make_unique<ImagePictureSource>(pixmap.toImage(), bitmap_display_depth(widget_.data()));
}

std::unique_ptr<PictureSource> RenderedWindowSource::capture_client_area() {
  if (image_.isNull()) return nullptr;
  return std::make_unique<ImagePictureSource>(image_, depth_);
}
