#include "app/reports/PrintTemplate.h"

#include "platform/vcl/IniFiles.h"

#include <cstdlib>

namespace {

// The decimal number at `pos` (digits and an optional sign); pos ends past it.
bool TakeNumber(const std::string& text, std::size_t& pos, int& value) {
    const char* start = text.c_str() + pos;
    char* end = nullptr;
    const long number = std::strtol(start, &end, 10);
    if (end == start) {
        return false;
    }
    value = static_cast<int>(number);
    pos += static_cast<std::size_t>(end - start);
    return true;
}

} // namespace

const TPrintRegion* TPrintTemplate::FindRegion(const std::string& name) const {
    for (const auto& region : Regions) {
        if (region.Name == name) {
            return &region;
        }
    }
    return nullptr;
}

void TPrintTemplate::Write(VCL::TCustomIniFile& store, const std::string& section) const {
    store.WriteString(section, "Name", Name);
    std::string pages;
    for (const auto& page : PageOrientations) {
        pages += std::to_string(page.Page) + page.Orientation + ",";
    }
    store.WriteString(section, "PageOrientations", pages);
    for (std::size_t i = 0; i < Regions.size(); ++i) {
        const TPrintRegion& r = Regions[i];
        store.WriteString(section, "Region" + std::to_string(i + 1),
                          r.Name + "," + std::to_string(r.Page) + "," + std::to_string(r.Position) +
                              "," + std::to_string(r.Size));
    }
}

bool TPrintTemplate::Read(VCL::TCustomIniFile& store, const std::string& section) {
    Name = store.ReadString(section, "Name", Name);
    PageOrientations.clear();
    Regions.clear();
    const std::string pages = store.ReadString(section, "PageOrientations", "");
    for (std::size_t pos = 0; pos < pages.size();) {
        TPageOrientation page;
        if (!TakeNumber(pages, pos, page.Page) || pos >= pages.size()) {
            break;
        }
        page.Orientation = pages[pos++] == 'L' ? 'L' : 'P';
        PageOrientations.push_back(page);
        if (pos < pages.size() && pages[pos] == ',') {
            ++pos;
        }
    }
    for (int n = 1;; ++n) {
        const std::string text = store.ReadString(section, "Region" + std::to_string(n), "");
        // The view name may hold commas: the three numbers are the last fields.
        std::size_t comma = text.size();
        for (int field = 0; field < 3 && comma != std::string::npos; ++field) {
            comma = comma == 0 ? std::string::npos : text.rfind(',', comma - 1);
        }
        if (text.empty() || comma == std::string::npos) {
            break;
        }
        std::size_t pos = comma + 1;
        int page = 0, position = 0, size = 0;
        if (!TakeNumber(text, pos, page) || text[pos++] != ',' ||
            !TakeNumber(text, pos, position) || text[pos++] != ',' ||
            !TakeNumber(text, pos, size)) {
            break;
        }
        Regions.emplace_back(text.substr(0, comma), page, position, size);
    }
    return !Name.empty();
}
