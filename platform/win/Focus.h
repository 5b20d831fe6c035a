#pragma once

// The window that has the keyboard focus. Libraries without a window layer
// of their own (the database gateway) own their message boxes by it; the
// window layer installs the provider that answers.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <functional>

namespace win {
using FocusProvider = std::function<HWND()>;
// Installs the provider and returns the previous one.
CLY_EXPORT FocusProvider SetFocusProvider(FocusProvider provider);
} // namespace win

// The focused window, or null when no window layer is present.
CLY_EXPORT HWND GetFocus();
