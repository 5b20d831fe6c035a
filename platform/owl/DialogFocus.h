#pragma once

// Moving the focus through a dialog's controls in the order of its
// template, as Enter does in the forms that take it as "next field".

#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <functional>

namespace OWL {

// Whether the dialog's template is among its module's resources.
CLY_EXPORT bool HasDialogTemplate(const TDialog& dialog);

// Moves the focus from the template's control for which `holdsFocus` is
// true to the next one after it, in the template's order (round about),
// that is a tab stop and enabled. False when no control holds the focus,
// none takes it, or the dialog has no template.
CLY_EXPORT bool FocusNextTemplateControl(TDialog& dialog,
                                         const std::function<bool(TWindow& control)>& holdsFocus);

} // namespace OWL
