/*
 * Draws a face whose mouth opens step by step with the frame number and returns it as the bytes of
 * a bitmap file. DrawFace turns the frame into an opening from 0 to 1 and paints back to front:
 * hair, head, features and, for the male face, a fringe. The helpers share one painter and work on
 * a 200 by 240 grid that is scaled to the bitmap, so their coordinates do not depend on its size.
 */
#include "views/jva/FaceArtwork.h"

#include "docview/GraphArtwork.h"
#include "views/jva/JVAViewModule.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace clyjvavw {
namespace {

const QColor kBackdrop(236, 240, 246);
const QColor kSkin(238, 196, 160);
const QColor kSkinShade(214, 166, 128);
const QColor kMouth(96, 24, 28);
const QColor kTeeth(250, 250, 244);

// Must be painted before the head, which covers its middle and leaves the hair showing round the
// face.
void DrawHair(QPainter& p, bool female) {
    p.setPen(Qt::NoPen);
    p.setBrush(female ? QColor(120, 72, 40) : QColor(70, 50, 36));
    if (female) {
        // Long hair falls beside the face down to the shoulders.
        QPainterPath hair;
        hair.moveTo(40, 230);
        hair.cubicTo(10, 150, 20, 20, 100, 18);
        hair.cubicTo(180, 20, 190, 150, 160, 230);
        hair.closeSubpath();
        p.drawPath(hair);
    } else {
        p.drawEllipse(QRectF(44, 18, 112, 70));
    }
}

void DrawHead(QPainter& p, double opening) {
    // The chin drops as the mouth opens.
    const double drop = 16.0 * opening;
    p.setPen(QPen(kSkinShade, 2));
    p.setBrush(kSkin);
    // Neck, then ears, then the face over them.
    p.drawRect(QRectF(80, 180 + drop * 0.5, 40, 60));
    p.drawEllipse(QRectF(38, 96, 20, 34));
    p.drawEllipse(QRectF(142, 96, 20, 34));
    QPainterPath face;
    face.moveTo(52, 90);
    face.cubicTo(52, 30, 148, 30, 148, 90);
    // Only the lower points carry the drop, so the jaw lengthens while the forehead and cheeks
    // stay in place.
    face.cubicTo(148, 150, 130, 196 + drop, 100, 200 + drop);
    face.cubicTo(70, 196 + drop, 52, 150, 52, 90);
    p.drawPath(face);
}

void DrawFeatures(QPainter& p, bool female, double opening) {
    // Eyes with brows, and the nose.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(70, 92, 20, 11));
    p.drawEllipse(QRectF(110, 92, 20, 11));
    p.setBrush(QColor(60, 90, 130));
    p.drawEllipse(QRectF(76, 93, 9, 9));
    p.drawEllipse(QRectF(116, 93, 9, 9));
    p.setPen(QPen(QColor(70, 50, 36), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(68, 86), QPointF(90, 83));
    p.drawLine(QPointF(110, 83), QPointF(132, 86));
    p.setPen(QPen(kSkinShade, 2));
    p.drawLine(QPointF(100, 104), QPointF(95, 132));
    p.drawLine(QPointF(95, 132), QPointF(104, 134));

    // The mouth: a line when closed, an ellipse with the upper teeth as it
    // opens, its height growing with the opening.
    const double centreY = 156 + 8.0 * opening;
    const double height = 3.0 + 30.0 * opening;
    const double width = 40.0 - 6.0 * opening;
    const QRectF mouth(100 - width / 2, centreY - height / 2, width, height);
    const QColor lips = female ? QColor(196, 60, 80) : QColor(170, 90, 80);
    // The closed mouth returns here, so no teeth are drawn on the line.
    if (opening <= 0.0) {
        p.setPen(QPen(lips, female ? 4 : 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(mouth.left(), centreY), QPointF(mouth.right(), centreY));
        return;
    }
    p.setPen(QPen(lips, female ? 4 : 3));
    p.setBrush(kMouth);
    p.drawEllipse(mouth);
    p.setPen(Qt::NoPen);
    p.setBrush(kTeeth);
    // The teeth are limited to a third of the mouth's height: at an opening of 0.1 the mouth is 6
    // high and the teeth 2.
    p.drawRect(QRectF(mouth.left() + width * 0.2, mouth.top() + 2, width * 0.6,
                      std::min(5.0, height / 3)));
}

QImage DrawFace(bool female, int frame) {
    QImage image(kFaceBitmapWidth, kFaceBitmapHeight, QImage::Format_RGB32);
    image.fill(kBackdrop);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kFaceBitmapWidth / 200.0, kFaceBitmapHeight / 240.0);
    // Frames outside the range show the nearest end position. The divisor is a double because
    // whole-number division would give 0 for every frame but the last.
    const double opening = std::clamp(frame, 0, kFaceFrameCount - 1) / double(kFaceFrameCount - 1);
    DrawHair(p, female);
    DrawHead(p, opening);
    DrawFeatures(p, female, opening);
    if (!female) {
        // A short fringe over the forehead.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 50, 36));
        QPainterPath fringe;
        fringe.moveTo(54, 72);
        fringe.cubicTo(60, 30, 140, 30, 146, 72);
        fringe.cubicTo(120, 56, 80, 56, 54, 72);
        p.drawPath(fringe);
    }
    return image;
}

} // namespace

// The picture is painted with 32 bits per pixel and converted to 24 before the file is built.
std::vector<BYTE> FacePictureFile(bool female, int frame) {
    return clydocvw::BitmapFileOf(DrawFace(female, frame).convertToFormat(QImage::Format_RGB888));
}

} // namespace clyjvavw
