#pragma once

// Where a view's MDI child lies in the frame's client area, as the saved
// screen layouts measure it.

#include "docview/ScreenLayout.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Window.h"

namespace viewtest {

// The frame rectangle of the window's MDI child in MDI client coordinates;
// (-1, -1, -1, -1) when it has none.
inline OWL::TRect PlacedInClient(OWL::TMDIFrame& frame, OWL::TWindow* window) {
    OWL::TWindow* f = window ? window->GetParentO() : nullptr;
    if (!f) {
        return OWL::TRect(-1, -1, -1, -1);
    }
    OWL::TRect r = f->GetWindowRect();
    TScreenLayout layout("probe", "\\Layouts\\Probe\\");
    layout.ScreenToClient(frame.GetClientWindow(), r);
    return r;
}

} // namespace viewtest
