#pragma once

// Loading a picture file from outside (a patient image, a dropped file, a
// stored image row) without letting its header decide how much memory the
// decoder takes: the size the header gives is checked before any pixel is
// read. Qt-free, so the fuzz build can take it alone.

#include "platform/freeimage/FreeImageHeaders.h"
#include "shared/Export.h"

#include <cstddef>
#include <cstdint>

namespace freeimage {

// The most pixel memory a picture file may ask for (256 MiB).
constexpr std::uint64_t kMaxPicturePixelBytes = std::uint64_t{256} << 20;

// The format of the picture file from its content, or from its name when
// the content says nothing; FIF_UNKNOWN when no reader takes it.
CLY_EXPORT FREE_IMAGE_FORMAT PictureFileFormat(const char* path);

// The pixel memory the file's header asks for (width × height × depth),
// read without decoding the pixels; 0 when the header cannot be read, gives
// an empty picture, or belongs to a format whose size cannot be read ahead.
CLY_EXPORT std::uint64_t PicturePixelBytes(const char* path, FREE_IMAGE_FORMAT format);

// A new bitmap (the caller's, to unload) with the picture in the file, or
// null when the file is no picture a reader takes or its header asks for
// more than `maxPixelBytes`.
CLY_EXPORT FIBITMAP* LoadPictureBitmap(const char* path,
                                       std::uint64_t maxPixelBytes = kMaxPicturePixelBytes);

// Loads the file into `picture`. False, with `picture` cleared, as above.
CLY_EXPORT bool LoadPictureFile(const char* path, fipImage& picture,
                                std::uint64_t maxPixelBytes = kMaxPicturePixelBytes);

// Loads a picture held in memory (`size` bytes at `data`, which stay the
// caller's) into `picture`, with the same check of its header first. False,
// with `picture` cleared, when the bytes are no picture a reader takes or
// ask for more than `maxPixelBytes`.
CLY_EXPORT bool LoadPictureMemory(const BYTE* data, std::size_t size, fipImage& picture,
                                  std::uint64_t maxPixelBytes = kMaxPicturePixelBytes);

} // namespace freeimage
