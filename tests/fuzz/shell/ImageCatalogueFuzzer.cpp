// A reference-image catalogue from outside (a library folder anyone could
// have filled): whatever its bytes, every record names a picture inside its
// root and carries a one-line description.

#include "app/shell/ImageCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckRecords(std::string_view bytes, calyra::TCatalogueKind kind) {
    for (const calyra::TImageRecord& record : calyra::ReadImageCatalogue(bytes, kind)) {
        const std::string& name = record.FileName;
        Check(!name.empty() && name.front() != '/');
        // A name the reader let through is unchanged by the check again.
        Check(calyra::SafeCatalogueName(name, kind) == name);
        Check(name.find('\\') == std::string::npos && name.find('\0') == std::string::npos);
        Check(name != ".." && name.rfind("../", 0) != 0 && name.find("/../") == std::string::npos &&
              (name.size() < 3 || name.compare(name.size() - 3, 3, "/..") != 0));
        if (kind == calyra::TCatalogueKind::Reference) {
            Check(name.size() <= calyra::kReferenceNameLength && name.find('/') == std::string::npos);
        }
        const std::string& description = record.Description;
        Check(description.find('\n') == std::string::npos && description.find('\0') == std::string::npos);
        Check(description.empty() || description.back() != '\r');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckRecords(bytes, calyra::TCatalogueKind::Reference);
    CheckRecords(bytes, calyra::TCatalogueKind::ComparableViews);
    return 0;
}
