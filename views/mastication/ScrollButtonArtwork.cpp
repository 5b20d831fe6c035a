/*
 * Paints button faces and masks in memory with Qt and returns them as the bytes of bitmap files. A
 * face is painted in 32-bit colour and then reduced to a fixed table of sixteen colours; a mask is
 * a one-bit image filled with a single index. Both take their size from the same constants, so a
 * face and its mask match.
 */
#include "views/mastication/ScrollButtonArtwork.h"

#include "docview/GraphArtwork.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

namespace clychwvw {
namespace {

constexpr int kPageWidth = 32;
constexpr int kStepWidth = 20;
constexpr int kHeight = 20;

// A 16-colour copy: the buttons' faces use the standard VGA colours only.
QImage SixteenColours(const QImage& image) {
    QVector<QRgb> table;
    for (const QRgb c :
         {qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0), qRgb(0, 0, 128),
          qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192), qRgb(128, 128, 128),
          qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255),
          qRgb(0, 255, 255), qRgb(255, 255, 255)}) {
        table.push_back(c);
    }
    // The greys, black and white painted below are all in the table, and QPainter does not
    // antialias unless asked, so the reduction leaves the picture's colours unchanged.
    return image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

// One arrow head with its tip at x, pointing right or left.
void Arrow(QPainter& p, int tip, int middle, bool right) {
    // The head is 6 pixels long and 13 high: a right arrow with its tip at 15 has its back at 9, a
    // left one with its tip at 8 has it at 14.
    const int back = right ? tip - 6 : tip + 6;
    p.drawPolygon(
        QPolygon({QPoint(tip, middle), QPoint(back, middle - 6), QPoint(back, middle + 6)}));
}

} // namespace

std::vector<BYTE> ScrollButtonFace(bool page, bool right, bool pressed) {
    const int width = page ? kPageWidth : kStepWidth;
    QImage image(width, kHeight, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    // The key's edges: light above and left, dark below and right (the
    // other way round when pressed).
    const QColor light = pressed ? QColor(128, 128, 128) : QColor(255, 255, 255);
    const QColor dark = pressed ? QColor(255, 255, 255) : QColor(128, 128, 128);
    p.setPen(light);
    p.drawLine(0, 0, width - 1, 0);
    p.drawLine(0, 0, 0, kHeight - 1);
    p.setPen(dark);
    p.drawLine(1, kHeight - 1, width - 1, kHeight - 1);
    p.drawLine(width - 1, 1, width - 1, kHeight - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const int shift = pressed ? 1 : 0;
    // 20 / 2 - 1 gives row 9, or 10 when pressed, so an arrow covers rows 3 to 15 or 4 to 16.
    const int middle = kHeight / 2 - 1 + shift;
    if (page) {
        const int first = right ? 15 : 8;
        Arrow(p, first + shift, middle, right);
        Arrow(p, first + 9 + shift, middle, right);
    } else {
        Arrow(p, (right ? 13 : 6) + shift, middle, right);
    }
    // Painting has to end before the image is converted.
    p.end();
    return clydocvw::BitmapFileOf(SixteenColours(image));
}

std::vector<BYTE> ScrollButtonMask(bool page) {
    QImage image(page ? kPageWidth : kStepWidth, kHeight, QImage::Format_Mono);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    image.fill(1);
    return clydocvw::BitmapFileOf(image);
}

} // namespace clychwvw
