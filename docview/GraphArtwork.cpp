/*
 * Draws the graph cursors and the head pictures from fixed coordinates and returns each as the
 * bytes of a BMP file. A cursor comes from a test on each pixel of a 32 x 32 picture, a face from
 * outlines painted in greys on a black canvas; both end in BitmapFileOf, which encodes them in
 * memory. The order of drawing matters in the faces, since a later filled shape covers what lies
 * beneath it. AddFaceBitmaps draws nothing itself: it registers the face functions under
 * consecutive ids.
 */
#include "docview/GraphArtwork.h"

#include "platform/win/Resources.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace clydocvw {
namespace {

// A 32 x 32 monochrome picture from a set of pixels.
template <class Shape> std::vector<BYTE> MonochromeFile(Shape inside) {
    // The pixel values 0 and 1 index the colour table, so a clear bit is black and a set bit
    // white. The picture starts all clear and only pixels the test accepts are set.
    QImage image(32, 32, QImage::Format_Mono);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    image.fill(0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (inside(x, y)) {
                image.setPixel(x, y, 1);
            }
        }
    }
    return BitmapFileOf(image);
}

const QColor kInk(150, 150, 150);
const QColor kSkin(70, 70, 70);
const QColor kHair(110, 110, 110);

// The format carries no transparency, so whatever a face leaves unpainted stays solid black.
QImage Canvas(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Sets only the outline. The brush stays as it was, so a fill chosen before this call still
// applies to the next shape.
void Pen(QPainter& p, int width) {
    QPen pen(kInk, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
}

} // namespace

std::vector<BYTE> PlusCursorFile() {
    // Strokes 2 pixels wide (15 and 16) and 20 long (6 to 25).
    return MonochromeFile([](int x, int y) {
        // The centre of a 32-pixel grid lies between pixels 15 and 16, so a centred stroke needs
        // both. 6 to 25 leaves 6 pixels free on each side.
        const bool inStroke = [](int v) { return v >= 15 && v <= 16; }(x) && y >= 6 && y <= 25;
        const bool inBar = y >= 15 && y <= 16 && x >= 6 && x <= 25;
        return inStroke || inBar;
    });
}

std::vector<BYTE> CircleCursorFile() {
    // A 1-pixel ring of radius 11 round (15.5, 15.5) and cross hairs from 1 to 30.
    return MonochromeFile([](int x, int y) {
        const double dx = x - 15.5;
        const double dy = y - 15.5;
        const double r2 = dx * dx + dy * dy;
        // Compares squared distances, so no root is needed. In row 15, x = 26 gives 110.25 + 0.25
        // = 110.5, within 110.25 to 132.25, while x = 27 gives 132.5 and falls outside.
        const bool ring = r2 >= 10.5 * 10.5 && r2 < 11.5 * 11.5;
        // A hair one pixel wide cannot straddle the centre at 15.5, so both lie on 15, half a
        // pixel up or left of it.
        const bool hair = (x == 15 && y >= 1 && y <= 30) || (y == 15 && x >= 1 && x <= 30);
        return ring || hair;
    });
}

std::vector<BYTE> ProfileFaceFile(bool female) {
    QImage image = Canvas(200, 302);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The head looking left: skull, forehead, nose, lips, chin, jaw, neck.
    QPainterPath head;
    head.moveTo(150, 250);
    head.cubicTo(150, 225, 165, 205, 175, 180);
    head.cubicTo(195, 130, 185, 50, 120, 30);
    head.cubicTo(75, 18, 45, 45, 42, 85);
    head.lineTo(40, 105);
    head.lineTo(22, 140);
    head.lineTo(40, 146);
    head.lineTo(38, 160);
    head.lineTo(32, 166);
    head.lineTo(38, 172);
    head.lineTo(34, 180);
    head.lineTo(40, 186);
    head.cubicTo(42, 205, 50, 215, 70, 215);
    head.cubicTo(90, 214, 105, 205, 115, 195);
    // The path stays open here: the fill closes it back to (150, 250), but no outline is drawn
    // across the cut of the neck.
    head.lineTo(110, 265);
    p.setBrush(kSkin);
    Pen(p, 3);
    p.drawPath(head);
    // Ear and eye.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(118, 100, 20, 36));
    p.drawLine(QPointF(52, 98), QPointF(64, 96));
    if (female) {
        QPainterPath hair;
        hair.moveTo(42, 80);
        hair.cubicTo(50, 20, 140, 5, 180, 70);
        hair.cubicTo(200, 120, 190, 190, 175, 240);
        hair.cubicTo(160, 200, 160, 120, 130, 70);
        hair.cubicTo(100, 50, 70, 60, 42, 80);
        p.setBrush(kHair);
        Pen(p, 2);
        p.drawPath(hair);
    }
    // Painting must be finished before the image is encoded.
    p.end();
    return BitmapFileOf(image);
}

std::vector<BYTE> FrontFaceFile(bool female) {
    QImage image = Canvas(200, 302);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Pen(p, 3);
    // Neck, ears, face.
    p.setBrush(kSkin);
    p.drawRect(QRectF(75, 220, 50, 60));
    p.drawEllipse(QRectF(25, 110, 22, 45));
    p.drawEllipse(QRectF(153, 110, 22, 45));
    // Drawn after the neck and ears to hide their inner edges: the neck starts at y = 220, the
    // face ends at 230.
    p.drawEllipse(QRectF(40, 40, 120, 190));
    p.setBrush(Qt::NoBrush);
    // Eyes, nose, mouth.
    p.drawEllipse(QRectF(68, 110, 22, 12));
    p.drawEllipse(QRectF(110, 110, 22, 12));
    p.drawLine(QPointF(100, 120), QPointF(94, 160));
    p.drawLine(QPointF(94, 160), QPointF(106, 160));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. From
    // 200 through 340 degrees passes the bottom at 270, so the mouth curves upward at its ends.
    p.drawArc(QRectF(78, 170, 44, 22), 200 * 16, 140 * 16);
    if (female) {
        QPainterPath hair;
        hair.moveTo(40, 180);
        hair.cubicTo(20, 60, 60, 25, 100, 25);
        hair.cubicTo(140, 25, 180, 60, 160, 180);
        hair.cubicTo(165, 110, 140, 70, 100, 65);
        hair.cubicTo(60, 70, 35, 110, 40, 180);
        p.setBrush(kHair);
        Pen(p, 2);
        p.drawPath(hair);
    }
    p.end();
    return BitmapFileOf(image);
}

std::vector<BYTE> TopFaceFile(bool female) {
    QImage image = Canvas(400, 400);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Pen(p, 4);
    p.setBrush(kSkin);
    // Ears above and below, the nose to the left, the skull an egg shape.
    p.drawEllipse(QRectF(200, 70, 40, 30));
    p.drawEllipse(QRectF(200, 300, 40, 30));
    QPainterPath nose;
    nose.moveTo(95, 180);
    nose.lineTo(50, 200);
    nose.lineTo(95, 220);
    p.drawPath(nose);
    // Comes after the nose, whose open base at x = 95 disappears under the skull, which begins at
    // x = 85.
    p.drawEllipse(QRectF(85, 85, 260, 230));
    if (female) {
        p.setBrush(kHair);
        p.drawEllipse(QRectF(160, 100, 190, 200));
    } else {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(200, 150, 100, 100));
    }
    p.end();
    return BitmapFileOf(image);
}

std::vector<BYTE> BitmapFileOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, as a buffer has no file suffix to tell it.
    image.save(&buffer, "BMP");
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

void AddFaceBitmaps(win::ResourceModule& r, UINT firstId) {
    // Drawn when first looked up: a start draws none of them unless a view
    // with a face is shown.
    using FaceFile = std::vector<BYTE> (*)(bool female);
    // The order fixes the ids: the female front face, fifth here, gets firstId + 4.
    const std::pair<FaceFile, bool> faces[] = {{ProfileFaceFile, false}, {FrontFaceFile, false},
                                               {TopFaceFile, false},     {ProfileFaceFile, true},
                                               {FrontFaceFile, true},    {TopFaceFile, true}};
    UINT id = firstId;
    for (const auto& [file, female] : faces) {
        // Captured by value, because the drawing runs after this function has returned and its
        // table is gone.
        r.AddLazyBitmapFile(id++, [file, female] { return file(female); });
    }
}

} // namespace clydocvw
