#pragma once

// Response tables of the command families several views answer alike. A
// view puts them among the bases of its own table, before its base class's
// table:
//
//   const OWL::TResponseTable<TMyXYView> TMyXYView::ResponseTable{
//       {&clydocvw::XYScaleCommands<TMyXYView>(), &OWL::TWindowView::ResponseTable},
//       {...}};

#include "docview/DocViewModule.h"
#include "platform/owl/BoundEntries.h"

namespace clydocvw {

// The vertical scale commands 0.5X to 10X of an X-Y view: each runs
// T::CmScale(command), and T::CmEnableScale(enabler, scale) checks the
// current one.
template <class T>
const OWL::TResponseTableBase& XYScaleCommands() {
    static const OWL::TResponseTable<T> table{
        {},
        {
            OWL::OnCommandWith(CM_VERTICALSCALEPOINT5, &T::CmScale, CM_VERTICALSCALEPOINT5),
            OWL::OnCommandWith(CM_VERTICALSCALE1, &T::CmScale, CM_VERTICALSCALE1),
            OWL::OnCommandWith(CM_VERTICALSCALE2, &T::CmScale, CM_VERTICALSCALE2),
            OWL::OnCommandWith(CM_VERTICALSCALE5, &T::CmScale, CM_VERTICALSCALE5),
            OWL::OnCommandWith(CM_VERTICALSCALE10, &T::CmScale, CM_VERTICALSCALE10),
            OWL::OnCommandEnableWith(CM_VERTICALSCALEPOINT5, &T::CmEnableScale, 0.5),
            OWL::OnCommandEnableWith(CM_VERTICALSCALE1, &T::CmEnableScale, 1.0),
            OWL::OnCommandEnableWith(CM_VERTICALSCALE2, &T::CmEnableScale, 2.0),
            OWL::OnCommandEnableWith(CM_VERTICALSCALE5, &T::CmEnableScale, 5.0),
            OWL::OnCommandEnableWith(CM_VERTICALSCALE10, &T::CmEnableScale, 10.0),
        }};
    return table;
}

// The slow-redraw commands: normal, 1/2, 1/4 and 1/8 speed run
// T::CmSlowRedraw(1, 2, 4 or 8).
template <class T>
const OWL::TResponseTableBase& SlowRedrawCommands() {
    static const OWL::TResponseTable<T> table{
        {},
        {
            OWL::OnCommandWith(CM_SLOW1, &T::CmSlowRedraw, 1),
            OWL::OnCommandWith(CM_SLOW2, &T::CmSlowRedraw, 2),
            OWL::OnCommandWith(CM_SLOW4, &T::CmSlowRedraw, 4),
            OWL::OnCommandWith(CM_SLOW8, &T::CmSlowRedraw, 8),
        }};
    return table;
}

} // namespace clydocvw
