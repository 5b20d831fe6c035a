#pragma once

// A view's context menu: the first pop-up of one of its module's menus,
// shown where the user asked for it, its commands going to the view.

#include "platform/owl/Menu.h"
#include "platform/owl/Window.h"
#include "shared/Export.h"

namespace OWL {

// Shows the first pop-up of menu `id` of `module` as `window`'s context
// menu, at `at` in its client coordinates (the top left corner when the
// keyboard asked for it); the chosen command goes to the window.
CLY_EXPORT void TrackContextMenu(TWindow& window, const TModule& module, TResId id,
                                 const TPoint& at = TPoint(0, 0));

} // namespace OWL
