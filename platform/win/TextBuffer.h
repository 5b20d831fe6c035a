#pragma once

// Copying text into a caller's buffer the Windows way: at most size - 1
// bytes and a terminating zero; the result is the number of bytes copied
// (0, and nothing written, for a missing buffer or a size of 0 or less).

#include <algorithm>
#include <cstring>
#include <string_view>

namespace win {

inline int CopyToBuffer(std::string_view text, char* buffer, int size) {
    if (!buffer || size <= 0) {
        return 0;
    }
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1)));
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

} // namespace win
