#pragma once

// Fixed-length CHAR columns come back padded with blanks to their length in
// bytes of the connection's character set (four bytes a character in
// UTF8); the value stored is the text without that padding.

#include <string>

namespace clyrdb {

inline void TrimCharPadding(std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
}

} // namespace clyrdb
