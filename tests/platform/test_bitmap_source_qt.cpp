// The BMP export of a widget and of a rendered image: the file that the file
// library writes reads back with the same pixels.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <string>

#include "platform/bitmap_source_qt.h"

namespace {

// Four coloured quarters on a widget of 37 x 21 pixels (odd sizes, so rows
// need padding).
class QuarterWidget : public QWidget {
 protected:
  // Halves are taken with integer division, so at 37 x 21 the split lies at x 18 and y 10: the
  // right quarters are 19 pixels wide and the bottom ones 11 tall, and pixel (36, 20) falls in the
  // colour (250, 200, 10).
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int w = width() / 2, h = height() / 2;
    p.fillRect(0, 0, w, h, QColor(255, 0, 0));
    p.fillRect(w, 0, width() - w, h, QColor(0, 128, 0));
    p.fillRect(0, h, w, height() - h, QColor(0, 0, 255));
    p.fillRect(w, h, width() - w, height() - h, QColor(250, 200, 10));
  }
};

std::wstring wide(const QString& s) { return s.toStdWString(); }

// Paints the same four quarters as the widget, on an RGB32 image; w - w / 2 keeps odd sizes
// covered, so 101 x 13 splits into columns of 50 and 51 and rows of 6 and 7.
QImage quarters(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
  p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 128, 0));
  p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 0, 255));
  p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(250, 200, 10));
  return img;
}

// Only the low 24 bits are compared, so a difference in the alpha byte alone passes; the first
// mismatch stops the loop and reports its x, y.
void expect_same_pixels(const QImage& a, const QImage& b) {
  ASSERT_EQ(a.size(), b.size());
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      ASSERT_EQ(a.pixel(x, y) & 0xFFFFFF, b.pixel(x, y) & 0xFFFFFF) << x << "," << y;
    }
  }
}

}  // namespace

TEST(BitmapSource, WidgetClientAreaBecomesTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QuarterWidget widget;
  widget.resize(37, 21);
  WidgetWindowSource source(&widget);
  MathContext ctx;
  ml_init(&ctx);
  const QString path = dir.filePath("graph.bmp");
  // The export takes the path as a wide C string; 0 from the call and 0 in ctx.status both mean
  // success.
  ASSERT_EQ(fl_export_bitmap(&source, wide(path).c_str(), &ctx), 0);
  EXPECT_EQ(ctx.status, 0);

  QImage back(path, "BMP");
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), QSize(37, 21));
  // grab() renders the widget itself, so the file must hold what paintEvent drew, padding rows
  // included.
  expect_same_pixels(back, widget.grab().toImage());
  // 0xFF0000 is the red top-left quarter and 0xFAC80A is (250, 200, 10), the bottom-right one.
  EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(back.pixel(36, 20) & 0xFFFFFF, 0xFAC80Au);
  // The file is kept only when this variable names a directory that can be made; otherwise it
  // disappears with the temporary directory.
  const QString out = qEnvironmentVariable("VELAMOR_TEST_OUTPUT");
  if (!out.isEmpty() && QDir().mkpath(out)) QFile::copy(path, out + "/bitmap_export_widget.bmp");
}

TEST(BitmapSource, RenderedImageAtEveryTrueColourDepth) {
  QTemporaryDir dir;
  const QImage img = quarters(101, 13);
  for (int depth : {24, 32}) {
    SCOPED_TRACE(depth);
    RenderedWindowSource source(img, depth);
    MathContext ctx;
    ml_init(&ctx);
    const QString path = dir.filePath(QString("r%1.bmp").arg(depth));
    ASSERT_EQ(fl_export_bitmap(&source, wide(path).c_str(), &ctx), 0);
    QImage back(path, "BMP");
    ASSERT_FALSE(back.isNull());
    expect_same_pixels(back, img);
  }
}

TEST(BitmapSource, PalettedFilesReadBackWithTheirTableColours) {
  QTemporaryDir dir;
  // Colours that each table holds exactly.
  QImage img(9, 3, QImage::Format_RGB32);
  // White background with black at x 0, 2, 4, 6, 8 of row 1, so the image holds only black and
  // white.
  img.fill(QColor(255, 255, 255));
  for (int x = 0; x < 9; x += 2) img.setPixel(x, 1, qRgb(0, 0, 0));
  // The copy adds red and blue, which the 8- and 4-bit cases get; the 1-bit case gets the
  // black-and-white image.
  QImage colour = img;
  colour.setPixel(1, 0, qRgb(255, 0, 0));
  colour.setPixel(3, 2, qRgb(0, 0, 255));
  const struct {
    int depth;
    const QImage* image;
  } cases[] = {{8, &colour}, {4, &colour}, {1, &img}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.depth);
    RenderedWindowSource source(*k.image, k.depth);
    MathContext ctx;
    ml_init(&ctx);
    const QString path = dir.filePath(QString("p%1.bmp").arg(k.depth));
    ASSERT_EQ(fl_export_bitmap(&source, wide(path).c_str(), &ctx), 0);
    QImage back(path, "BMP");
    ASSERT_FALSE(back.isNull());
    // The paletted file may read back in an indexed format, so it is converted to RGB32 before the
    // comparison.
    expect_same_pixels(back.convertToFormat(QImage::Format_RGB32), *k.image);
  }
}

TEST(BitmapSource, GoneWidgetGivesNoPicture) {
  auto* widget = new QWidget;
  WidgetWindowSource source(widget);
  // The widget is deleted before any capture, so the source has nothing to read.
  delete widget;
  EXPECT_EQ(source.capture_client_area(), nullptr);
  MathContext ctx;
  ml_init(&ctx);
  // A failed capture gives 1, sets ctx.status to 1 and leaves this message, and the file is never
  // written.
  EXPECT_EQ(fl_export_bitmap(&source, L"/tmp/never-written.bmp", &ctx), 1);
  EXPECT_EQ(ctx.status, 1);
  EXPECT_STREQ(ctx.message, L"Cannot create bitmap.");
  // Even with no window, the reported display depth is positive.
  EXPECT_GT(bitmap_display_depth(nullptr), 0);
}
