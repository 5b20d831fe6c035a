#include "views/emg/ActivityArtwork.h"

#include "docview/GraphArtwork.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace clyemgvw {
namespace {

const QColor kBackground(236, 236, 236);
const QColor kSkin(238, 205, 180);
const QColor kOutline(120, 90, 70);
const QColor kMuscle(196, 98, 92);

const QColor kHair(92, 70, 52);

// Muscle places (centre and half sizes, right side of the picture; the
// left side mirrors them) under the default indicator squares.
struct MusclePatch {
    double dx, y, rx, ry;
};
constexpr MusclePatch kMuscles[] = {
    {135, 100, 42, 40}, // temporalis, at the temple
    {163, 175, 30, 52}, // masseter, cheekbone to the angle of the jaw
    {120, 268, 26, 40}, // the neck muscle below the jaw
    {188, 246, 42, 28}, // the shoulder muscle
};

QImage Draw(bool female) {
    QImage image(kActivityPictureWidth, kActivityPictureHeight, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = 288.0;

    // Shoulders and neck.
    p.setPen(QPen(kOutline, 2));
    p.setBrush(kSkin);
    QPainterPath shoulders;
    shoulders.moveTo(40, 332);
    shoulders.cubicTo(50, 250, 150, 226, cx - 95, 222);
    shoulders.lineTo(cx + 95, 222);
    shoulders.cubicTo(cx + 238 - 112, 226, cx + 238, 250, cx + 248, 332);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.drawRect(QRectF(cx - 95, 190, 190, 142));

    // Hair behind the head.
    p.setBrush(kHair);
    p.setPen(Qt::NoPen);
    if (female)
        p.drawRoundedRect(QRectF(cx - 205, 4, 410, 250), 150, 120);
    else
        p.drawEllipse(QRectF(cx - 190, 2, 380, 150));

    // The head, widest at the cheekbones.
    p.setPen(QPen(kOutline, 2));
    p.setBrush(kSkin);
    QPainterPath head;
    head.moveTo(cx, 14);
    head.cubicTo(cx + 190, 14, cx + 205, 120, cx + 190, 185);
    head.cubicTo(cx + 175, 235, cx + 70, 252, cx, 252);
    head.cubicTo(cx - 70, 252, cx - 175, 235, cx - 190, 185);
    head.cubicTo(cx - 205, 120, cx - 190, 14, cx, 14);
    p.drawPath(head);

    // Muscles, left and right alike.
    p.setPen(QPen(kMuscle.darker(130), 1));
    p.setBrush(kMuscle);
    for (int side : {-1, 1})
        for (const MusclePatch& m : kMuscles)
            p.drawEllipse(QPointF(cx + side * m.dx, m.y), m.rx, m.ry);

    // Face.
    p.setPen(QPen(kOutline, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(cx - 70, 104, 46, 22));
    p.drawEllipse(QRectF(cx + 24, 104, 46, 22));
    p.setBrush(kHair);
    p.drawEllipse(QRectF(cx - 53, 109, 12, 12));
    p.drawEllipse(QRectF(cx + 41, 109, 12, 12));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(cx, 124), QPointF(cx - 10, 168));
    p.drawLine(QPointF(cx - 10, 168), QPointF(cx + 10, 170));
    p.drawArc(QRectF(cx - 40, 186, 80, 26), 200 * 16, 140 * 16);
    return image;
}

} // namespace

std::vector<BYTE> ActivityPictureFile(bool female) {
    return clydocvw::BitmapFileOf(Draw(female).convertToFormat(QImage::Format_RGB888));
}

bool WriteActivityPicture(const std::string& path, bool female) {
    const std::vector<BYTE> bytes = ActivityPictureFile(female);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 size = static_cast<qint64>(bytes.size());
    const bool written = file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
    file.close();
    return written;
}

} // namespace clyemgvw
