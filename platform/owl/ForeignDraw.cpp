/*
 * Lends out a device context's painter together with its coordinate mapping, then passes the
 * touched area on to that context.
 */
#include "platform/owl/ForeignDraw.h"

#include "platform/owl/GdiPrivate.h"

#include <QTransform>

namespace OWL {

QPainter* BeginForeignDraw(HDC dc, QTransform& logicalToDevice) {
    detail::DeviceContext* d = detail::LookupDc(dc);
    if (!d) {
        return nullptr;
    }
    QPainter* p = d->BeginDraw(R2_COPYPEN);
    if (!p) {
        return nullptr;
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The caller may set its own clip, hints or view on the painter.
    d->PainterChanged();
    // Mapping the origin and two unit points yields the matrix: if (0,0) maps to (10,10) and (1,0)
    // to (12,10), the x axis is (2,0).
    const QPointF origin = d->ToDevice(0, 0);
    const QPointF xAxis = d->ToDevice(1, 0) - origin;
    const QPointF yAxis = d->ToDevice(0, 1) - origin;
    logicalToDevice = QTransform(xAxis.x(), xAxis.y(), yAxis.x(), yAxis.y(), origin.x(), origin.y());
    return p;
}

void EndForeignDraw(HDC dc, const QRectF& touched) {
    if (detail::DeviceContext* d = detail::LookupDc(dc)) {
        d->AfterDraw(touched.toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

} // namespace OWL
