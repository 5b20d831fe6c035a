#pragma once

// Protractor fans of the X-Y graph: angle lines, anti-aliased, with
// "Verdana" labels in degrees, against which the user reads the angle of
// the jaw's path. The frontal fan has six lines on each side of the
// origin at 10 to 60 degrees below the horizontal, reaching r across; the
// sagittal fan has four lines from the origin down to r below it, at 90 to
// 120 degrees (0 to 30 degrees from the vertical toward smaller x).
//
// Coordinates are the graph's logical space (one unit per pixel, y
// upward, SetupDC); the labels are turned upright in it.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

namespace OWL {
class TDC;
}

namespace clyegnvw {

// The end of frontal line i (1..6) on the right side; the left side's ends
// mirror the x about the centre.
CLY_EXPORT OWL::TPoint FrontalLineEnd(const OWL::TPoint& centre, double r, int i);
// The end of sagittal line j (0..3, 90 to 120 degrees).
CLY_EXPORT OWL::TPoint SagittalLineEnd(const OWL::TPoint& centre, double r, int j);

} // namespace clyegnvw

CLY_EXPORT void DrawFrontalProtractor(OWL::TDC& dc, const OWL::TPoint& centre, double r,
                                      OWL::TColor colour);
CLY_EXPORT void DrawSagittalProtractor(OWL::TDC& dc, const OWL::TPoint& centre, double r,
                                       OWL::TColor colour);
