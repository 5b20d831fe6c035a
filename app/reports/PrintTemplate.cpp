/*
 * Keeps a template's regions and page orientations sorted, and turns them into settings text and
 * back. AddRegion and AddPageOrientation do a sorted insert that replaces an equal key; Read feeds
 * its parsed entries through both, so the stored text need not be in order. The lookups and counts
 * scan the lists from the front. The two Renumber methods change numbers in place without sorting
 * again, and CompactPages keeps the order by moving pages down in ascending order.
 */
#include "app/reports/PrintTemplate.h"

#include "platform/vcl/IniFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Longest stored texts a reader takes: a region's value, the orientation
// list, and a number within a region.
constexpr std::size_t kMaxRegionText = 79;
constexpr std::size_t kMaxOrientationText = 119;
constexpr std::size_t kMaxNumberText = 9;

// Whether `region` comes before `other` in stored order.
bool Before(const TPrintRegion& region, const TPrintRegion& other) {
    if (region.GetPage() != other.GetPage()) {
        return region.GetPage() < other.GetPage();
    }
    if (region.GetRow() != other.GetRow()) {
        return region.GetRow() < other.GetRow();
    }
    return region.GetColumn() < other.GetColumn();
}

// A field of a region's value: a decimal number, 0 when it is none.
int FieldNumber(const std::string& field) {
    // Nine characters hold at most 999999999, so atoi stays within int; an empty field gives 0 and
    // "12x" gives 12.
    return std::atoi(field.substr(0, kMaxNumberText).c_str());
}

} // namespace

TPrintRegion::TPrintRegion(std::string name, int page, int row, int column)
    : Name(name.substr(0, TPrintTemplate::kMaxNameLength)), Page(page), Row(row), Column(column) {}

TPrintTemplate::TPrintTemplate(const std::string& name) : Name(name) { Regions.reserve(12); }

const TPrintRegion* TPrintTemplate::FindRegion(const std::string& name) const {
    for (const auto& region : Regions) {
        if (region.GetName() == name) {
            return &region;
        }
    }
    return nullptr;
}

int TPrintTemplate::GetPageCount() const {
    int pages = 0;
    for (const auto& region : Regions) {
        pages = std::max(pages, region.GetPage());
    }
    return pages;
}

// The highest row number, not a count of rows: regions in rows 1 and 3 give 3, and a page without
// regions gives 0.
int TPrintTemplate::GetRowCount(int page) const {
    int rows = 0;
    for (const auto& region : Regions) {
        if (region.GetPage() == page) {
            rows = std::max(rows, region.GetRow());
        }
    }
    return rows;
}

int TPrintTemplate::GetColumnCount(int page) const {
    int columns = 0;
    for (const auto& region : Regions) {
        if (region.GetPage() == page) {
            columns = std::max(columns, region.GetColumn());
        }
    }
    return columns;
}

int TPrintTemplate::GetRowRegionCount(int page, int row) const {
    return static_cast<int>(std::count_if(Regions.begin(), Regions.end(), [&](const TPrintRegion& r) {
        return r.GetPage() == page && r.GetRow() == row;
    }));
}

int TPrintTemplate::GetPageRegionCount(int page) const {
    return static_cast<int>(
        std::count_if(Regions.begin(), Regions.end(), [&](const TPrintRegion& r) { return r.GetPage() == page; }));
}

short TPrintTemplate::GetPageOrientation(int page) const {
    for (const auto& entry : PageOrientations) {
        if (entry.Page == page) {
            return entry.Orientation;
        }
    }
    return 2;
}

void TPrintTemplate::AddRegion(TPrintRegion region) {
    auto at = Regions.begin();
    // Stops at the same cell or at the first region that belongs after the new one. Adding page 1,
    // row 1, column 2 to cells (1,1,1) and (1,2,1) passes the first and inserts before the second.
    // Without the IsSameCell test the loop would step over an equal cell and store it twice.
    while (at != Regions.end() && !at->IsSameCell(region) && !Before(region, *at)) {
        ++at;
    }
    if (at != Regions.end() && at->IsSameCell(region)) {
        *at = std::move(region);
    } else {
        Regions.insert(at, std::move(region));
    }
}

void TPrintTemplate::RemoveRegion(int page, int row, int column) {
    // IsSameCell compares page, row and column but not the name, so an empty name will do for the
    // search.
    const TPrintRegion cell("", page, row, column);
    const auto at = std::find_if(Regions.begin(), Regions.end(),
                                 [&](const TPrintRegion& r) { return r.IsSameCell(cell); });
    if (at != Regions.end()) {
        Regions.erase(at);
    }
}

void TPrintTemplate::AddPageOrientation(TPageOrientation entry) {
    auto at = PageOrientations.begin();
    while (at != PageOrientations.end() && at->Page < entry.Page) {
        ++at;
    }
    if (at != PageOrientations.end() && at->Page == entry.Page) {
        *at = entry;
    } else {
        PageOrientations.insert(at, entry);
    }
}

void TPrintTemplate::SetPageOrientation(int page, short orientation) {
    for (auto& entry : PageOrientations) {
        if (entry.Page == page) {
            entry.Orientation = orientation;
            return;
        }
    }
}

// The regions keep their places in the vector, so the stored order holds only if the new number
// leaves the page between the same neighbours.
void TPrintTemplate::RenumberRegions(int oldPage, int newPage) {
    for (auto& region : Regions) {
        if (region.GetPage() == oldPage) {
            region.SetPage(newPage);
        }
    }
}

void TPrintTemplate::RenumberPageOrientations(int oldPage, int newPage) {
    for (auto& entry : PageOrientations) {
        if (entry.Page == oldPage) {
            entry.Page = newPage;
        }
    }
}

void TPrintTemplate::CompactPages() {
    // Dropping the empty pages first closes the gaps: with entries 1, 3 and 4 and regions on 1 and
    // 4, entry 3 goes and page 4 becomes 2. With pages counted from 1 a new number is at most the
    // old one, and later entries are higher still, so no renumbered page meets one yet to be
    // handled.
    PageOrientations.remove_if([&](const TPageOrientation& entry) { return GetPageRegionCount(entry.Page) == 0; });
    int counter = 1;
    for (auto& entry : PageOrientations) {
        if (entry.Page != counter) {
            RenumberRegions(entry.Page, counter);
            entry.Page = counter;
        }
        ++counter;
    }
}

// Erasing the section beforehand matters because Read goes on to the first missing "Region" key:
// three regions written over five would bring the old fourth and fifth back.
bool TPrintTemplate::Write(VCL::TCustomIniFile& store, const std::string& section) const {
    store.WriteString(section, "Name", Name);
    // Whole entries only, and no more than a reader takes back: an entry
    // that does not fit is left out, never cut in half.
    std::string pages;
    bool whole = true;
    for (const auto& entry : PageOrientations) {
        const std::string text = std::to_string(entry.Page) + (entry.Orientation == 1 ? 'P' : 'L') + ",";
        // Pages 1 to 9 take 3 characters each and two-digit pages 4, so pages 1 to 32 fill exactly
        // 27 + 92 = 119 and a 33rd entry is left out. The regions are still written then.
        if (pages.size() + text.size() > kMaxOrientationText) {
            whole = false;
            break;
        }
        pages += text;
    }
    store.WriteString(section, "PageOrientations", pages);
    // A region's value always fits its limit: the name is at most 39
    // characters and each number at most 11.
    for (std::size_t i = 0; i < Regions.size(); ++i) {
        const TPrintRegion& r = Regions[i];
        // Read splits at commas, so a comma inside the name would shift the numbers that follow
        // it.
        const std::string value = r.GetName() + "," + std::to_string(r.GetPage()) + "," +
                                  std::to_string(r.GetRow()) + "," + std::to_string(r.GetColumn());
        store.WriteString(section, "Region" + std::to_string(i + 1), value);
    }
    return whole;
}

void TPrintTemplate::Read(VCL::TCustomIniFile& store, const std::string& section) {
    const std::string pages = store.ReadString(section, "PageOrientations", "").substr(0, kMaxOrientationText);
    for (std::size_t cursor = 0; cursor < pages.size();) {
        // "%d%c,": a page number and the letter after it.
        const char* start = pages.c_str() + cursor;
        char* end = nullptr;
        const long page = std::strtol(start, &end, 10);
        // No digits, or a number with no letter after it, ends the list; entries read so far stay.
        // A text cut off within a number at the limit ends here too.
        if (end == start || *end == '\0') {
            break;
        }
        AddPageOrientation(TPageOrientation(static_cast<int>(page), *end == 'P' ? 1 : 2));
        const std::size_t comma = pages.find(',', cursor);
        if (comma == std::string::npos) {
            break;
        }
        cursor = comma + 1;
    }
    for (int k = 1;; ++k) {
        const std::string value = store.ReadString(section, "Region" + std::to_string(k), "").substr(0, kMaxRegionText);
        if (value.empty()) {
            break;
        }
        // Name, page, row and column, separated by commas.
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (int i = 0; i < 3; ++i) {
            const std::size_t comma = value.find(',', from);
            fields.push_back(value.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            // Without a further comma the position becomes the end of the text, where substr still
            // yields an empty string. Missing fields thus read as 0: "EMG,1,2" gives page 1, row
            // 2, column 0.
            from = comma == std::string::npos ? value.size() : comma + 1;
        }
        fields.push_back(value.substr(from, value.find(',', from) == std::string::npos ? std::string::npos
                                                                                       : value.find(',', from) - from));
        AddRegion(TPrintRegion(fields[0], FieldNumber(fields[1]), FieldNumber(fields[2]), FieldNumber(fields[3])));
    }
}
