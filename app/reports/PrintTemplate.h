#pragma once

// A print template: which views go on which printed page and where. Each
// page is a grid of rows; each row holds one or more regions side by side;
// each region names a view by the title its window shows. Every page has
// an orientation. Templates live in sections of the settings store
// ("PrintTemplate1" ...), which Read and Write own.

#include <list>
#include <string>
#include <vector>

namespace VCL {
class TCustomIniFile;
}

// One view on a page: its name (at most 39 characters, no comma), its page
// (from 1), its row (from 1, at the top) and its column in the row (from
// 1, at the left).
class TPrintRegion {
public:
    TPrintRegion(std::string name, int page, int row, int column);

    const std::string& GetName() const { return Name; }
    int GetPage() const { return Page; }
    int GetRow() const { return Row; }
    int GetColumn() const { return Column; }
    void SetPage(int page) { Page = page; }
    bool IsSameCell(const TPrintRegion& other) const {
        return Page == other.Page && Row == other.Row && Column == other.Column;
    }
    bool operator==(const TPrintRegion&) const = default;

private:
    std::string Name;
    int Page;
    int Row;
    int Column;
};

// The orientation of one page: 1 portrait, 2 landscape.
struct TPageOrientation {
    TPageOrientation(int page, short orientation) : Page(page), Orientation(orientation) {}
    int Page;
    short Orientation;
    bool operator==(const TPageOrientation&) const = default;
};

class TPrintTemplate {
public:
    static constexpr std::size_t kMaxNameLength = 39;

    explicit TPrintTemplate(const std::string& name);

    const std::string& GetName() const { return Name; }
    int GetRegionCount() const { return static_cast<int>(Regions.size()); }
    // Region i (from 0) in stored order: by page, then row, then column.
    const TPrintRegion& GetRegion(int i) const { return Regions[static_cast<std::size_t>(i)]; }
    const std::list<TPageOrientation>& GetPageOrientations() const { return PageOrientations; }

    // The first region whose name equals `name` exactly (letter case
    // included), or null.
    const TPrintRegion* FindRegion(const std::string& name) const;
    // The largest page number among the regions (0 without regions).
    int GetPageCount() const;
    // The largest row, and the largest column, among the page's regions.
    int GetRowCount(int page) const;
    int GetColumnCount(int page) const;
    // The regions of the page in that row, and of the whole page.
    int GetRowRegionCount(int page, int row) const;
    int GetPageRegionCount(int page) const;
    // The page's orientation; 2 (landscape) when it has no entry.
    short GetPageOrientation(int page) const;

    // Puts the region in its place in the order; it replaces a region of
    // the same cell.
    void AddRegion(TPrintRegion region);
    // Removes the region of that cell, if any.
    void RemoveRegion(int page, int row, int column);
    // Puts the entry in its place by page; it replaces one of the same page.
    void AddPageOrientation(TPageOrientation entry);
    // Changes the orientation of the page's existing entry (creates none).
    void SetPageOrientation(int page, short orientation);
    // Gives every region, respectively orientation entry, of the old page
    // the new page number.
    void RenumberRegions(int oldPage, int newPage);
    void RenumberPageOrientations(int oldPage, int newPage);
    // Drops the orientation entries of pages without regions, then numbers
    // the remaining pages 1, 2, 3 ... in their old order.
    void CompactPages();

    // Writes "Name", "PageOrientations" ("%d%c," per entry, P or L) and
    // "Region%d" ("%s,%d,%d,%d" per region) into `section`. The caller
    // erases the section first. The orientation list holds as many whole
    // entries as a reader takes back (119 characters); false when entries
    // past that were left out.
    bool Write(VCL::TCustomIniFile& store, const std::string& section) const;
    // Adds the orientation entries and regions found in `section` (the
    // name is not read here).
    void Read(VCL::TCustomIniFile& store, const std::string& section);

    bool operator==(const TPrintTemplate&) const = default;

private:
    std::vector<TPrintRegion> Regions;
    std::list<TPageOrientation> PageOrientations;
    std::string Name;
};
