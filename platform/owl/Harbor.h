#pragma once

// THarbor: the place of a decorated frame where tool bars dock. A docked
// tool bar sits at a side of the frame and the user may drag it to another
// side. Bars do not float: a floating bar could not be put back where it
// floated when it is inserted again.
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
    // frame as parent, or adopted) at `location`, at the end of that
    // side's row, or right of `relTo` with rpRightOf. False for a window
    // that is no tool bar or for alNone. (`where` is used by Move.)
    bool Insert(TWindow& toolBar, TAbsLocation location, const TPoint& where = TPoint(0, 0),
                TRelPosition relPos = rpNone, TWindow* relTo = nullptr);
    // Moves a docked bar to `location`, in front of the first bar of that
    // side that lies beyond `where` (frame coordinates) along the side.
    void Move(TWindow& toolBar, TAbsLocation location, const TPoint& where);
    // Takes a bar out of the frame; the window stays (hidden) for a later Insert.
    void Remove(TWindow& toolBar);
    // The side a bar is docked at (alNone when it is not in the harbour).
    TAbsLocation GetLocation(const TWindow& toolBar) const;
    // A docked bar's rectangle in the frame's coordinates.
    TRect GetBarRect(const TWindow& toolBar) const;

private:
    TDecoratedMDIFrame& Frame;
};

} // namespace OWL
