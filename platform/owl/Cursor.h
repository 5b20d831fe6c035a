#pragma once

// The mouse cursor: the current cursor shape of the application and the
// cursor's show count. SetCursor(wait) shows the busy cursor over every
// window of the program until another cursor is set; ShowCursor(false)
// makes the cursor invisible while the count is below zero.

#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

// Standard cursor identifiers for LoadCursor(nullptr, id).
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(32512);
inline const char* const IDC_IBEAM = reinterpret_cast<const char*>(32513);
inline const char* const IDC_WAIT = reinterpret_cast<const char*>(32514);
inline const char* const IDC_CROSS = reinterpret_cast<const char*>(32515);
inline const char* const IDC_SIZEALL = reinterpret_cast<const char*>(32646);
inline const char* const IDC_SIZEWE = reinterpret_cast<const char*>(32644);
inline const char* const IDC_SIZENS = reinterpret_cast<const char*>(32645);
inline const char* const IDC_NO = reinterpret_cast<const char*>(32648);
inline const char* const IDC_HAND = reinterpret_cast<const char*>(32649);
inline const char* const IDC_APPSTARTING = reinterpret_cast<const char*>(32650);
// The arrow with a question mark of the context-help mode.
inline const char* const IDC_HELP = reinterpret_cast<const char*>(32651);

// A standard cursor (module null); null for an unknown id or a module.
CLY_EXPORT HCURSOR LoadCursor(HINSTANCE module, const char* id);
// Makes `cursor` current (null: no cursor shape) and returns the previous one.
CLY_EXPORT HCURSOR SetCursor(HCURSOR cursor);
CLY_EXPORT HCURSOR GetCursor();
// Adds one to (show) or takes one from (hide) the show count and returns
// the new count; the cursor is visible while the count is 0 or more.
CLY_EXPORT int ShowCursor(BOOL show);
CLY_EXPORT BOOL GetCursorPos(POINT* point);
CLY_EXPORT BOOL SetCursorPos(int x, int y);

namespace win {
// The cursor's show count (0 at start).
CLY_EXPORT int CursorShowCount();
// The standard cursor id (32512...) of a cursor handle, 0 for none.
CLY_EXPORT int CursorId(HCURSOR cursor);
} // namespace win
