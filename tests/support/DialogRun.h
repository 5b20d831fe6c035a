#pragma once

// Runs a modal dialog with a test driving it in the user's place.

#include "platform/owl/Dialog.h"

#include <functional>

namespace calytest {

// Executes the dialog with `drive` as its dialog driver (what the user does
// once it shows); the driver before is put back. Returns the dialog's result.
inline int RunDialog(OWL::TDialog& dialog, const std::function<void(OWL::TDialog&)>& drive) {
    OWL::TDialogDriver previous = OWL::SetDialogDriver(drive);
    const int result = dialog.Execute();
    OWL::SetDialogDriver(previous);
    return result;
}

} // namespace calytest
