// The picture behind windows and bitmaps: its pixels are made when first
// drawn on or read, at the size the surface has then; a large one lies on
// huge pages.

#include "platform/owl/GdiPrivate.h"

#include <QPainter>

#include <cstdint>

#include <gtest/gtest.h>

using OWL::detail::ImageSurface;

namespace {

QRgb Opaque(const QColor& colour) { return colour.rgba(); }

} // namespace

TEST(ImageSurfaceTest, SizesTakenBeforeAnythingIsDrawnMakeNoPixelsAndTheLastOneIsMade) {
    ImageSurface surface(640, 480, 32);
    surface.Resize(392, 272, QColor(10, 20, 30));
    surface.Resize(589, 503, QColor(200, 100, 50));
    surface.Resize(589, 503, QColor(0, 0, 255)); // the same size changes nothing
    EXPECT_FALSE(surface.Made());
    EXPECT_EQ(surface.Width(), 589);
    EXPECT_EQ(surface.Height(), 503);

    // Text is measured against the surface's resolution without its pixels.
    const QPaintDevice* metrics = surface.MetricsDevice();
    ASSERT_NE(metrics, nullptr);
    EXPECT_FALSE(surface.Made());

    const QImage* pixels = surface.Image();
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(surface.Made());
    EXPECT_EQ(pixels->size(), QSize(589, 503));
    for (const QPoint at : {QPoint(0, 0), QPoint(300, 200), QPoint(588, 502)}) {
        EXPECT_EQ(pixels->pixel(at), Opaque(QColor(200, 100, 50))) << at.x() << "," << at.y();
    }
    EXPECT_EQ(metrics->logicalDpiY(), pixels->logicalDpiY());
    EXPECT_EQ(metrics->logicalDpiX(), pixels->logicalDpiX());
    EXPECT_EQ(surface.MetricsDevice(), pixels);
}

TEST(ImageSurfaceTest, DrawingMakesThePixelsInTheColourTheSurfaceWasMadeWith) {
    ImageSurface surface(20, 10, 32);
    QPainter* painter = surface.Painter(nullptr);
    ASSERT_NE(painter, nullptr);
    EXPECT_TRUE(surface.Made());
    painter->fillRect(QRect(0, 0, 5, 5), QColor(255, 255, 0));
    const QImage* pixels = surface.Image();
    EXPECT_EQ(pixels->size(), QSize(20, 10));
    EXPECT_EQ(pixels->pixel(2, 2), Opaque(QColor(255, 255, 0)));
    EXPECT_EQ(pixels->pixel(15, 8), Opaque(Qt::black));
}

TEST(ImageSurfaceTest, AMadeSurfaceKeepsThePixelsThatStillFitWhenResized) {
    ImageSurface surface(30, 20, 32, QColor(0, 128, 0));
    surface.Painter(nullptr)->fillRect(QRect(25, 15, 5, 5), QColor(255, 0, 0));

    surface.Resize(40, 18, QColor(0, 0, 200));
    const QImage* pixels = surface.Image();
    EXPECT_EQ(pixels->size(), QSize(40, 18));
    EXPECT_EQ(pixels->pixel(1, 1), Opaque(QColor(0, 128, 0)));  // kept
    EXPECT_EQ(pixels->pixel(27, 16), Opaque(QColor(255, 0, 0))); // kept, drawn
    EXPECT_EQ(pixels->pixel(35, 5), Opaque(QColor(0, 0, 200)));  // new
}

TEST(ImageSurfaceTest, AnEmptySurfaceStaysEmptyWhenMade) {
    ImageSurface surface(-5, 10, 32);
    EXPECT_EQ(surface.Width(), 0);
    EXPECT_TRUE(surface.Image()->isNull());
    EXPECT_TRUE(surface.Made());
}

// A view's picture (a megabyte and more) lies on huge pages: it starts on a
// 2 MiB boundary, and drawing, copying and resizing it behave as for any
// other picture.
TEST(ImageSurfaceTest, AViewSizedPictureStartsOnAHugePageAndBehavesAsAnyOther) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    ImageSurface surface(1200, 700, 32, QColor(0, 0, 200));
    QPainter* painter = surface.Painter(nullptr);
    ASSERT_NE(painter, nullptr);
    painter->fillRect(QRect(1100, 600, 100, 100), QColor(255, 0, 0));
    const QImage* pixels = surface.Image();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pixels->constBits()) % kHugePage, 0u);
    EXPECT_EQ(pixels->pixel(10, 10), Opaque(QColor(0, 0, 200)));
    EXPECT_EQ(pixels->pixel(1150, 650), Opaque(QColor(255, 0, 0)));

    // A copy taken before a change keeps what it showed.
    const QImage copy = *pixels;
    surface.Painter(nullptr)->fillRect(QRect(0, 0, 20, 20), QColor(0, 255, 0));
    const QImage* changed = surface.Image();
    EXPECT_EQ(changed->pixel(10, 10), Opaque(QColor(0, 255, 0)));
    EXPECT_EQ(copy.pixel(10, 10), Opaque(QColor(0, 0, 200)));

    surface.Resize(1300, 650, QColor(255, 255, 255));
    const QImage* resized = surface.Image();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(resized->constBits()) % kHugePage, 0u);
    EXPECT_EQ(resized->size(), QSize(1300, 650));
    EXPECT_EQ(resized->pixel(1150, 640), Opaque(QColor(255, 0, 0)));
    EXPECT_EQ(resized->pixel(1250, 100), Opaque(QColor(255, 255, 255)));
    EXPECT_EQ(resized->pixel(10, 10), Opaque(QColor(0, 255, 0)));
}
