/*
 * Draws the program's icons with QPainter and registers them as PNG data. Each picture function
 * paints on a transparent canvas in 32-unit coordinates scaled to the wanted size, so one drawing
 * serves both icon sizes. PngBytes then encodes the image in memory, and AddProgramIcons hands the
 * bytes to the resource module.
 */
#include "app/shell/ProgramIcons.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace calyra {
namespace {

const QColor kTile(24, 86, 168);
const QColor kTileEdge(12, 48, 104);
const QColor kBone(250, 246, 232);
const QColor kTrace(230, 60, 50);
const QColor kSheet(255, 255, 255);
const QColor kSheetEdge(90, 90, 90);

std::vector<BYTE> PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

QImage Canvas(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without this fill the area around the shapes would
    // show garbage.
    image.fill(Qt::transparent);
    return image;
}

// A blue tile with a lower jaw seen from the front and a motion trace:
// the program's own picture.
QImage ProgramPicture(int size) {
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 16 the factor is 0.5, which halves pen widths too: the 3.2 jaw line becomes 1.6
    // pixels.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(kTileEdge, 1.0));
    p.setBrush(kTile);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);

    QPainterPath jaw;
    jaw.moveTo(6, 9);
    jaw.cubicTo(7, 25, 25, 25, 26, 9);
    p.setPen(QPen(kBone, 3.2, Qt::SolidLine, Qt::RoundCap));
    // QPainter fills an open path as if it were closed, so the tile brush must go before the jaw
    // is drawn.
    p.setBrush(Qt::NoBrush);
    p.drawPath(jaw);

    QPainterPath trace;
    trace.moveTo(16, 6);
    trace.cubicTo(13, 10, 19, 13, 16, 17);
    p.setPen(QPen(kTrace, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(trace);
    return image;
}

// A white sheet with a recorded trace: a window holding a view.
QImage ChildPicture(int size) {
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(kSheetEdge, 1.2));
    p.setBrush(kSheet);
    p.drawRect(QRectF(4, 3, 24, 26));
    p.setBrush(kTile);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(4, 3, 24, 5));

    QPainterPath trace;
    trace.moveTo(6, 19);
    trace.lineTo(10, 19);
    trace.lineTo(13, 12);
    trace.lineTo(16, 25);
    trace.lineTo(19, 15);
    trace.lineTo(22, 19);
    trace.lineTo(26, 19);
    p.setPen(QPen(kTrace, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Drops the title strip's brush, which would otherwise fill the areas between the trace and
    // its closing line.
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
    return image;
}

} // namespace

void AddProgramIcons(win::ResourceModule& resources) {
    resources.AddIconImage(IDI_PROGRAM, PngBytes(ProgramPicture(32)));
    // Both program sizes share one number, while the child sizes below have a number each.
    resources.AddIconImage(IDI_PROGRAM, PngBytes(ProgramPicture(16)));
    resources.AddIconImage(IDI_CHILD, PngBytes(ChildPicture(32)));
    resources.AddIconImage(IDI_CHILD_SMALL, PngBytes(ChildPicture(16)));
}

} // namespace calyra
