#pragma once

// A picture drawn in code as the bytes of a JPEG file, encoded by the image
// library: for the pictures the program keeps among its resources and for
// the example pictures of the reference-image libraries.

#include "platform/win/WinTypes.h"

#include <vector>

class QImage;

namespace calyra {

// The JPEG file of `image` (its colours; alpha is dropped) at `quality`
// (1 to 100); empty when it cannot be encoded.
std::vector<BYTE> JpegBytes(const QImage& image, int quality);

} // namespace calyra
