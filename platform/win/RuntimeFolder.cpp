/*
 * Picks the folder for the user's run-time objects and builds file paths in it. RuntimeObjectPath
 * escapes and measures the name before it asks UserRuntimeFolder for the folder, so a refused name
 * creates nothing on disk. The environment is read again on each call.
 */
#include "platform/win/RuntimeFolder.h"

#include "platform/win/PrivateFolder.h"
#include "platform/win/TempFile.h"

#include <cstdio>
#include <cstdlib>

namespace win {

namespace {

// File names stay well below the 255 bytes a name may have.
constexpr std::size_t kMaxEncodedName = 200;

} // namespace

std::string UserRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime)) {
        std::string folder = runtime;
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        folder += "/calyra";
        if (EnsurePrivateFolder(folder)) {
            return folder + "/";
        }
    }
    return UserTempFolder();
}

std::string RuntimeObjectPath(const std::string& kind, const std::string& name) {
    if (name.empty()) {
        return {};
    }
    std::string encoded;
    // Unsigned keeps the escape at two digits: byte 0xE9 gives %E9, while a sign-extended value
    // would overflow the four-byte buffer and be cut.
    for (unsigned char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    // The limit applies after escaping: 66 escaped bytes make 198 characters and pass, 67 make 201
    // and fail.
    if (encoded.size() > kMaxEncodedName) {
        return {};
    }
    const std::string folder = UserRuntimeFolder();
    if (folder.empty()) {
        return {};
    }
    return folder + kind + "-" + encoded;
}

} // namespace win
