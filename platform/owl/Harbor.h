#pragma once

// THarbor: the place of a decorated frame where tool bars dock. A docked
// tool bar sits at a side of the frame and the user may drag it to another
// side or float it.
//
//   Harbor = new OWL::THarbor(*frame);
//   Harbor->Insert(*toolBar, OWL::alTop);

#include "platform/owl/DecoratedFrame.h"
#include "shared/Export.h"

namespace OWL {

class CLY_EXPORT THarbor {
public:
    explicit THarbor(TDecoratedMDIFrame& frame);

    TDecoratedMDIFrame& GetFrame() const { return Frame; }
    // Docks `toolBar` (a window whose widget is a tool bar; made with the
    // frame as parent, or adopted) at `location`. False for a window that
    // is no tool bar or for alNone.
    bool Insert(TWindow& toolBar, TAbsLocation location);

private:
    TDecoratedMDIFrame& Frame;
};

} // namespace OWL
