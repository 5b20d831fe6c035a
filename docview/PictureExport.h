#pragma once

// Pictures of views for the user: save a window's picture to an image file
// chosen in a save dialog (JPEG, TIFF, PNG or BMP, by the name's
// extension), save a bitmap rendered from an OpenGL view the same way, and
// copy a window's or an OpenGL scene's picture to the clipboard as a 24-bit
// image, optionally drawn at a requested size. Views call them from their "Save As &Image"
// command (218), their copy commands and the copy-view message 0x801E.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

class OGL;

namespace OWL {
class TBitmap;
class TWindow;
} // namespace OWL

// Filter and default extension of the picture save dialog.
inline constexpr const char* kPictureFileFilter =
    "JPEG File (*.JPG)|*.jpg|TIFF File (*.TIF)|*.tif|PNG File (*.PNG)|*.png|BMP File (*.BMP)|*.bmp";
inline constexpr const char* kPictureDefaultExt = "JPG";

// The image library's save flags for a chosen path: the highest JPEG
// quality (128) when the upper-cased path contains "JPG" anywhere, else 0.
CLY_EXPORT int PictureSaveFlags(const char* path);

// Captures the window (with its child windows), asks for a file name
// (suggesting `defaultName`) and saves the picture. A failed save beeps and
// shows the system's last-error text under "Image Save Error", owned by
// `applicationWindow`. A failed capture or a cancelled dialog does nothing.
CLY_EXPORT void SaveAsImage(HWND applicationWindow, OWL::TWindow* window, const char* defaultName);

// As SaveAsImage for a bitmap (which stays the caller's); the dialog is
// owned by `parent` and a failed save is not reported.
CLY_EXPORT void SaveOGLAsImage(OWL::TBitmap* bitmap, OWL::TWindow* parent, const char* defaultName);

// Paints the window (its Paint) into a memory bitmap of its client size,
// or of width x height when both are at least 1 (the window is resized for
// the copy with redrawing off, and its size restored afterwards), and puts
// the picture on the clipboard for `owner` as a 24-bit image. True when the
// clipboard took it.
CLY_EXPORT bool CopyViewToClipboard(HWND owner, OWL::TWindow* window, int width, int height);

// A view's Copy command: paints the window's client (its Paint) into a
// bitmap compatible with the screen and puts it on the clipboard, owned by
// the window, as CF_BITMAP. Nothing happens when the clipboard cannot be
// opened and emptied.
CLY_EXPORT void CopyClientToClipboard(OWL::TWindow& window);

// CopyViewToClipboard for a view inside an MDI child: the clipboard owner
// is the MDI client that holds the view's frame (none without a frame).
CLY_EXPORT bool CopyMDIViewToClipboard(OWL::TWindow& view, int width, int height);

// As CopyViewToClipboard for an OpenGL view: the picture is the scene
// rendered into a bitmap (OGL::DrawToBitmap) at the window's client size
// or at width x height.
CLY_EXPORT bool CopyOGLViewToClipboard(HWND owner, OWL::TWindow* window, OGL* scene, int width,
                                       int height);
