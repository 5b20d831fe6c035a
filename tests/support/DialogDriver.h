#pragma once

// Running a modal dialog of the window layer with a test in the user's place.

#include "platform/owl/Dialog.h"

#include <functional>

namespace calytest {

// Runs `dialog` modally while `drive` answers it (and closes it), then puts
// the previous driver back; the dialog's result.
inline int RunDialog(OWL::TDialog& dialog, const std::function<void(OWL::TDialog&)>& drive) {
    const OWL::TDialogDriver previous = OWL::SetDialogDriver(drive);
    const int result = dialog.Execute();
    OWL::SetDialogDriver(previous);
    return result;
}

} // namespace calytest
