#pragma once

// A print template: named regions of a printed page, each holding the view
// whose caption names it, and the orientation of each page. Templates live
// in sections of the settings store ("PrintTemplate1" ...).

#include <string>
#include <vector>

namespace VCL {
class TCustomIniFile;
}

class TPrintRegion {
public:
    TPrintRegion(std::string name, int page, int position, int size)
        : Name(std::move(name)), Page(page), Position(position), Size(size) {}
    const std::string& GetName() const { return Name; }

    std::string Name;
    int Page = 0;
    int Position = 0;
    int Size = 0;
};

struct TPageOrientation {
    int Page = 0;
    char Orientation = 'P'; // 'P' portrait, 'L' landscape
    bool operator==(const TPageOrientation&) const = default;
};

class TPrintTemplate {
public:
    explicit TPrintTemplate(std::string name) : Name(std::move(name)) {}

    const std::string& GetName() const { return Name; }
    int GetRegionCount() const { return static_cast<int>(Regions.size()); }
    const TPrintRegion& GetRegion(int i) const { return Regions[static_cast<std::size_t>(i)]; }
    // The region whose view name equals `name`, or null.
    const TPrintRegion* FindRegion(const std::string& name) const;

    // Writes "Name", "PageOrientations" ("%d%c," per page) and "Region%d"
    // ("%s,%d,%d,%d" per region) into `section`; the caller erases it first.
    void Write(VCL::TCustomIniFile& store, const std::string& section) const;
    // Fills the template from such a section; false when the section has
    // no "Name".
    bool Read(VCL::TCustomIniFile& store, const std::string& section);

    std::string Name;
    std::vector<TPageOrientation> PageOrientations;
    std::vector<TPrintRegion> Regions;
};
