#include "data/OldBinaryHeader.h"

#include <algorithm>

std::string OldBinaryHeader::Text(std::size_t at) const {
    // The length byte allows at most 255 characters, which is exactly the
    // room that follows each length byte in the header.
    const char* text = reinterpret_cast<const char*>(bytes_ + at + 1);
    const char* end = std::find(text, text + bytes_[at], '\0');
    return std::string(text, end);
}
