#pragma once

// The display settings the X-Y view tests draw with.

#include "docview/DisplaySettings.h"

namespace egntest {

// Anterior to the left, no faces, the horizontal and velocity panels shown
// (the rotations as asked), on black.
inline void UseXYTestSettings(bool rotations) {
    AnteriorToLeft(true);
    FacesOn(false);
    DisplayXYHorizontal(true);
    DisplayXYVelocity(true);
    DisplayXYRotations(rotations);
    SetBackgroundColor(OWL::TColor::Black);
}

} // namespace egntest
