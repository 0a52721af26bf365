// CZeltaDC: painting through an off-screen bitmap that reaches the target
// once, or straight onto a printing target.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/dc_qt.h"
#include "platform/zelta_dc_qt.h"

namespace {

constexpr DcColor kRed = dc_rgb(255, 0, 0);
constexpr DcColor kWhite = dc_rgb(255, 255, 255);
constexpr DcColor kGreen = dc_rgb(0, 160, 0);

DcColor at(const QImage& img, int x, int y) { return dc_color_of(img.pixelColor(x, y)); }

void fill(DcContext& dc, const DcRect& r, DcColor c) {
  DcBrush* b = dc.create_solid_brush(c);
  dc.fill_rect(r, b);
  dc.delete_brush(b);
}

}  // namespace

TEST(CZeltaDC, DrawsOffScreenInTheTargetsCoordinatesAndCopiesOnce) {
  QImage target_image(120, 80, QImage::Format_RGB32);
  target_image.fill(Qt::white);
  QPainter painter(&target_image);
  QtDc target(&painter);
  target.intersect_clip_rect({10, 20, 110, 70});
  target.set_bk_color(kGreen);
  {
    CZeltaDC mem(&target);
    ASSERT_TRUE(mem.bound());
    EXPECT_TRUE(mem.memory());
    EXPECT_EQ(mem.rect().left, 10);
    EXPECT_EQ(mem.rect().top, 20);
    EXPECT_EQ(mem.rect().right, 110);
    EXPECT_EQ(mem.rect().bottom, 70);
    // Only the clip box is allocated, filled with the target's background.
    ASSERT_EQ(mem.bitmap().width(), 100);
    ASSERT_EQ(mem.bitmap().height(), 50);
    fill(mem, {15, 25, 18, 27}, kRed);
    EXPECT_EQ(at(mem.bitmap(), 5, 5), kRed);
    EXPECT_EQ(at(mem.bitmap(), 50, 30), kGreen);
    // Nothing reaches the target before the copy.
    EXPECT_EQ(at(target_image, 15, 25), kWhite);
    // Binding again changes nothing.
    mem.Init(&target);
    EXPECT_EQ(mem.bitmap().width(), 100);
    mem.CopyToTarget();
    EXPECT_FALSE(mem.bound());
    EXPECT_TRUE(mem.memory());
    EXPECT_TRUE(mem.bitmap().isNull());
    EXPECT_EQ(at(target_image, 15, 25), kRed);
    EXPECT_EQ(at(target_image, 17, 26), kRed);
    EXPECT_EQ(at(target_image, 18, 26), kGreen);
    EXPECT_EQ(at(target_image, 9, 25), kWhite);  // outside the clip box
    // Whatever the target draws afterwards is not overwritten by a second
    // copy, nor by the destructor.
    target.select_clip_rect(nullptr);
    fill(target, {15, 25, 16, 26}, dc_rgb(0, 0, 255));
    mem.CopyToTarget();
  }
  painter.end();
  EXPECT_EQ(at(target_image, 15, 25), dc_rgb(0, 0, 255));
}

TEST(CZeltaDC, CopiesWhenDestroyed) {
  QImage target_image(40, 30, QImage::Format_RGB32);
  target_image.fill(Qt::white);
  QPainter painter(&target_image);
  QtDc target(&painter);
  {
    CZeltaDC mem(&target);
    EXPECT_EQ(mem.rect().right, 40);
    fill(mem, {0, 0, 40, 30}, kRed);
    mem.move_to(0, 10);
    mem.line_to(40, 10);
  }
  painter.end();
  EXPECT_EQ(at(target_image, 39, 29), kRed);
  EXPECT_EQ(at(target_image, 20, 10), dc_rgb(0, 0, 0));
}

TEST(CZeltaDC, WithoutTargetNothingIsBound) {
  CZeltaDC none(nullptr);
  EXPECT_FALSE(none.bound());
  EXPECT_TRUE(none.memory());
  EXPECT_TRUE(none.bitmap().isNull());
  none.CopyToTarget();  // harmless
  EXPECT_FALSE(none.bound());
}

TEST(CZeltaDC, PrintingDrawsStraightOnTheTarget) {
  QImage page(60, 40, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  QtDc printer(&painter, true);
  {
    CZeltaDC dc(&printer);
    EXPECT_TRUE(dc.bound());
    EXPECT_FALSE(dc.memory());
    EXPECT_TRUE(dc.bitmap().isNull());
    EXPECT_TRUE(dc.is_printing());
    EXPECT_EQ(dc.painter(), &painter);
    fill(dc, {5, 5, 10, 10}, kRed);
    EXPECT_EQ(at(page, 7, 7), kRed);  // already there, no copy needed
  }
  // The target draws with its own state afterwards.
  printer.move_to(0, 20);
  printer.line_to(60, 20);
  painter.end();
  EXPECT_EQ(at(page, 30, 20), dc_rgb(0, 0, 0));
}
