#pragma once

// Decoding a stored patient image (IMAGEDATA written to a file): gzip data
// when the row is marked compressed, inflated in place to at most `limit`
// bytes, then any picture format the image library reads.

#include "database/FileCompression.h"
#include "platform/freeimage/PictureFile.h"

#include <cstdint>
#include <string>

namespace calyra {

// Loads the file into `picture`. False, with `picture` cleared, when the
// bytes are no picture (or inflate past the limit).
bool DecodeImageFile(const std::string& path, bool compressed, fipImage& picture,
                     std::uint64_t limit = kMaxImageFileBytes);

} // namespace calyra
