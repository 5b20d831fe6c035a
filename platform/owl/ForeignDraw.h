#pragma once

// Drawing on a device context by another drawing interface of the design
// (the GDI+ substitute): a painter on the DC's surface, clipped as the DC
// is, blending source over destination, with the DC's logical-to-device
// mapping as a transform. The caller ends the drawing with the device
// rectangle it touched, so the window shows it.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

class QPainter;
class QRectF;
class QTransform;

namespace OWL {

// Null when the DC is unknown or has nothing to draw on. The painter's
// transform is reset; `logicalToDevice` receives the DC's mapping.
CLY_EXPORT QPainter* BeginForeignDraw(HDC dc, QTransform& logicalToDevice);
// Tells the DC's surface what changed (device coordinates).
CLY_EXPORT void EndForeignDraw(HDC dc, const QRectF& touched);

} // namespace OWL
