#pragma once

// The activity picture's artwork, drawn in code: a head, neck and shoulders
// seen from the front at 566 x 332 pixels, with the muscles shaded on both
// sides under the default indicator places (temples, cheeks, neck,
// shoulders). A male and a female version (longer hair). The main program
// shows it from a file (EMGActivityImage).

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <string>
#include <vector>

namespace clyemgvw {

constexpr int kActivityPictureWidth = 566;
constexpr int kActivityPictureHeight = 332;

// The colour the muscles are shaded in.
constexpr unsigned kActivityMuscleRgb = 0xC4625C;

// The picture as the bytes of a 24-bit BMP file.
CLY_EXPORT std::vector<BYTE> ActivityPictureFile(bool female);
// Writes the picture to `path`; false when the file cannot be written.
CLY_EXPORT bool WriteActivityPicture(const std::string& path, bool female);

} // namespace clyemgvw
