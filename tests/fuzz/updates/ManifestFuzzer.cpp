// The manifest reader on any bytes, and the signature check on them.

#include "app/reports/UpdateManifest.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto manifest = calyra::updates::ParseManifest(text, error)) {
        (void)calyra::updates::CompareVersions(manifest->Version, "3.3.0");
    }
    calyra::updates::TPublicKey key{};
    key[0] = 1;
    (void)calyra::updates::VerifySignature(text, text.substr(0, 64), key);
    return 0;
}
