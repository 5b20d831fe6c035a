#pragma once

// CLYDIB's module: its string table, menus, accelerator tables and the
// image properties dialog, and the error boxes and wait cursor the bitmap
// code shares.

#include "platform/owl/Module.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <string>

namespace clydib {

// Resource numbers of the library.
constexpr UINT kImageErrorCaption = 32208; // "Image Error"
constexpr UINT kCannotCreatePalette = 32202;
constexpr UINT kCannotCreateImage = 32203;
constexpr UINT kCannotDisplayImage = 32204;

constexpr int kImageViewMenu = 500;     // popup "&Options" of the image view
constexpr int kImageWindowMenu = 510;   // popup "&Edit" of the free image window
constexpr int kBitmapWindowMenu = 1007; // popup "&Options" with "&Copy"
constexpr int kImagePropertiesDialog = 520;

// Commands and messages of the picture windows.
constexpr UINT CM_EDITCOPY = 24323;      // Copy
constexpr UINT CM_RESTOREIMAGE = 501;    // Restore
constexpr UINT CM_IMAGELIBRARY = 502;    // Library
constexpr UINT CM_EDITCAPTION = 503;     // Properties
constexpr UINT CM_PICTUREPARENT = 32778; // posted to a picture window's parent (0x800A)
constexpr UINT WM_MYQUERYNEWPALETTE = 0x8008;
constexpr UINT WM_RESTOREIMAGE = 0x800B;

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

// String `id` of the library's string table, at most 255 characters.
CLY_EXPORT std::string LoadImageString(UINT id);

// The bitmap error box: the text of string `id` (its "%s" replaced by
// `fileName` when given), caption "Image Error", stop icon and OK button,
// owned by the window that has the keyboard focus.
CLY_EXPORT void ShowImageError(UINT id, const char* fileName = nullptr);

// The library's wait cursor: a process-wide nesting count. The first "on"
// shows the hourglass (remembering the cursor) and raises the cursor's show
// count; the matching last "off" brings the cursor back and lowers it.
CLY_EXPORT void WaitCursor(bool on);
CLY_EXPORT int WaitCursorDepth();

// The wait cursor on for the lifetime of the object.
class WaitCursorScope {
public:
    WaitCursorScope() { WaitCursor(true); }
    ~WaitCursorScope() { WaitCursor(false); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

} // namespace clydib
