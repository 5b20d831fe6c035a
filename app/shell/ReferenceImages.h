#pragma once

// The reference-image libraries' resources: the pop-up menu "IMAGE
// LIBRARIES" (menu 57) with the commands of the libraries, the dialog
// "Image Library" and the messages of the library commands.

#include "app/shell/ImageCatalogue.h"
#include "platform/win/Resources.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CALYRAApp;
class QTimer;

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

// Opens the pictures of a comparable-views library in MDI children of the
// main frame, one after another from the event loop: the first ones show
// at once, the program stays live while a large library opens, and the
// children are tiled after the last. Deleting the loader stops it; it
// stops by itself when the main frame's MDI client has gone.
class TComparableViewsLoader {
public:
    TComparableViewsLoader(CALYRAApp& app, std::string imageFolder, std::vector<TImageRecord> records);
    ~TComparableViewsLoader();
    TComparableViewsLoader(const TComparableViewsLoader&) = delete;
    TComparableViewsLoader& operator=(const TComparableViewsLoader&) = delete;

    bool Finished() const { return Next >= Records.size(); }

private:
    // Opens pictures for a slice of time (at least one), then yields.
    void OpenSome();
    void OpenOne(const TImageRecord& record);

    CALYRAApp& App;
    const std::string ImageFolder;
    const std::vector<TImageRecord> Records;
    std::size_t Next = 0;
    std::unique_ptr<QTimer> Timer;
};

} // namespace calyra
