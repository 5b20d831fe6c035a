#pragma once

// PrintWindow: a window's picture, as it shows on the screen with its
// child windows, copied into a device context at (0, 0). Windows have no
// drawn frame here, so the whole window and its client area are the same
// picture and the flags change nothing.

#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

constexpr UINT PW_CLIENTONLY = 0x00000001;

// FALSE for an unknown window or one without a widget, or when the DC
// cannot take the picture.
CLY_EXPORT BOOL PrintWindow(HWND window, HDC dc, UINT flags);
