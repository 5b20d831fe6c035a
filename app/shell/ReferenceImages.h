#pragma once

// The reference-image libraries' resources: the pop-up menu "IMAGE
// LIBRARIES" (menu 57) with the commands of the libraries, the dialog
// "Image Library" and the messages of the library commands.

#include "platform/win/Resources.h"

namespace calyra {

constexpr UINT IDM_IMAGE_LIBRARIES = 57;
constexpr UINT IDS_IMAGE_DIRECTORY_NOT_FOUND = 1046; // "Image directory not found."
constexpr UINT IDS_IMAGES_NOT_FOUND = 1047;          // "Images not found."
constexpr UINT IDS_IMAGE_LIBRARY_ERROR = 1048;       // "Image Library Error"

// The commands that open the library menu: the Image Library item of the
// File and Patient menus, and the one an image window posts.
constexpr UINT kCmImageLibrary = 103;
constexpr UINT kCmImageLibraryFromPicture = 32778;
// The command that pastes a picture from the clipboard.
constexpr UINT kCmPasteImage = 24330;

// Whether a library command opens the chosen pictures in the dialog
// (reference libraries) or all of a library's pictures at once
// (comparable views); neither for other numbers.
bool IsReferenceLibraryCommand(UINT command);
bool IsComparableViewsCommand(UINT command);

void AddImageLibraryResources(win::ResourceModule& resources);

} // namespace calyra
