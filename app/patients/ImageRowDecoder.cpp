/*
 * Turns a stored image file into a picture, expanding it first when it is marked compressed.
 */
#include "app/patients/ImageRowDecoder.h"

namespace calyra {

bool DecodeImageFile(const std::string& path, bool compressed, fipImage& picture,
                     std::uint64_t limit) {
    // Emptied first, so a failed inflation leaves no earlier image behind.
    picture.clear();
    if (compressed && !file_uncompress(path.c_str(), limit)) {
        return false;
    }
    return freeimage::LoadPictureFile(path.c_str(), picture, limit);
}

} // namespace calyra
