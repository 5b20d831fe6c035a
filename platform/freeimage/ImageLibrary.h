#pragma once

// The image library, loaded when the first picture is read, written or
// made rather than when the program starts. FreeImage binds a reader and
// writer library for every format it knows (JPEG, PNG, TIFF, WebP, JPEG
// 2000, JPEG XR, OpenEXR, camera raw, ...), which a program that shows no
// picture never needs. This layer defines each of FreeImage's functions
// that the project and FreeImagePlus call as a forwarder
// (ImageLibraryForwarders.cpp): the first call loads the library, and every
// call goes on to the library's function of the same name. FreeImagePlus
// itself binds no other library and stays linked.

#include "shared/Export.h"

#include <stdexcept>
#include <string>

namespace freeimage {

// The image library, or one of its functions, could not be loaded; the
// message names the library and gives the loader's reason.
class CLY_EXPORT EImageLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kImageLibraryFile = "libfreeimage.so.3";

// Loads the image library once; throws EImageLibraryError when it cannot
// be loaded. Every forwarder does this on its first call.
CLY_EXPORT void LoadImageLibrary();

// Whether the image library was loaded in this process.
CLY_EXPORT bool ImageLibraryLoaded();

// Loads the image library when it is not loaded yet: why it cannot be, as
// LoadImageLibrary would say it, or empty. For a place that shows the
// reason to the user instead of letting the exception go.
CLY_EXPORT std::string ImageLibraryError();

// The loading itself, for the library `file`: its handle, or null with the
// reason (the file's name and the loader's words) in `error`.
CLY_EXPORT void* OpenImageLibrary(const char* file, std::string& error);

// The address of the image library's function `name`, the library loaded
// first when it is not; throws EImageLibraryError when the library or the
// function is missing.
CLY_EXPORT void* ImageLibraryEntry(const char* name);

} // namespace freeimage
