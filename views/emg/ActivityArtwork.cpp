#include "views/emg/ActivityArtwork.h"

#include <QBuffer>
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

QImage Draw(bool female) {
    QImage image(kActivityPictureWidth, kActivityPictureHeight, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = kActivityPictureWidth / 2.0;

    // Shoulders and neck.
    p.setPen(QPen(kOutline, 2));
    p.setBrush(kSkin);
    QPainterPath shoulders;
    shoulders.moveTo(20, 332);
    shoulders.cubicTo(40, 270, 150, 262, cx - 70, 250);
    shoulders.lineTo(cx + 70, 250);
    shoulders.cubicTo(416, 262, 526, 270, 546, 332);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.drawRect(QRectF(cx - 70, 200, 140, 70));

    // Hair behind the head.
    p.setBrush(kHair);
    p.setPen(Qt::NoPen);
    if (female)
        p.drawRoundedRect(QRectF(cx - 150, 10, 300, 250), 110, 110);
    else
        p.drawEllipse(QRectF(cx - 132, 8, 264, 150));

    // The head.
    p.setPen(QPen(kOutline, 2));
    p.setBrush(kSkin);
    QPainterPath head;
    head.moveTo(cx, 18);
    head.cubicTo(cx + 150, 18, cx + 150, 150, cx + 128, 200);
    head.cubicTo(cx + 100, 250, cx + 40, 262, cx, 262);
    head.cubicTo(cx - 40, 262, cx - 100, 250, cx - 128, 200);
    head.cubicTo(cx - 150, 150, cx - 150, 18, cx, 18);
    p.drawPath(head);
    // Ears.
    p.drawEllipse(QRectF(cx - 152, 110, 26, 52));
    p.drawEllipse(QRectF(cx + 126, 110, 26, 52));

    // Muscles, left and right alike.
    p.setPen(QPen(kMuscle.darker(130), 1));
    QColor muscle = kMuscle;
    muscle.setAlpha(170);
    p.setBrush(muscle);
    for (int side : {-1, 1}) {
        // Temporalis: a fan at the temple.
        p.drawEllipse(QRectF(cx + side * 128 - 36, 62, 72, 70));
        // Masseter: from the cheekbone to the angle of the jaw.
        QPainterPath masseter;
        masseter.moveTo(cx + side * 120, 140);
        masseter.lineTo(cx + side * 138, 150);
        masseter.lineTo(cx + side * 122, 222);
        masseter.lineTo(cx + side * 96, 214);
        masseter.closeSubpath();
        p.drawPath(masseter);
        // Anterior digastric: under the chin.
        p.drawEllipse(QRectF(cx + side * 40 - 20, 236, 40, 18));
        // Sternocleidomastoid: along the neck to the collarbone.
        QPainterPath scm;
        scm.moveTo(cx + side * 140, 170);
        scm.lineTo(cx + side * 158, 182);
        scm.lineTo(cx + side * 40, 300);
        scm.lineTo(cx + side * 24, 292);
        scm.closeSubpath();
        p.drawPath(scm);
    }

    // Face.
    p.setPen(QPen(kOutline, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(cx - 62, 108, 40, 20));
    p.drawEllipse(QRectF(cx + 22, 108, 40, 20));
    p.setBrush(kHair);
    p.drawEllipse(QRectF(cx - 48, 112, 12, 12));
    p.drawEllipse(QRectF(cx + 36, 112, 12, 12));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(cx, 128), QPointF(cx - 8, 170));
    p.drawLine(QPointF(cx - 8, 170), QPointF(cx + 8, 172));
    p.drawArc(QRectF(cx - 34, 188, 68, 24), 200 * 16, 140 * 16);
    return image;
}

} // namespace

std::vector<BYTE> ActivityPictureFile(bool female) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Draw(female).convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return std::vector<BYTE>(bytes.begin(), bytes.end());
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
