#include "app/patients/ImageRowDecoder.h"

namespace calyra {

bool DecodeImageFile(const std::string& path, bool compressed, fipImage& picture,
                     std::uint64_t limit) {
    picture.clear();
    if (compressed && !file_uncompress(path.c_str(), limit)) {
        return false;
    }
    if (!picture.load(path.c_str()) || !picture.isValid()) {
        picture.clear();
        return false;
    }
    return true;
}

} // namespace calyra
