#pragma once

// TClyPrintOut prints open view windows several to a page, each with its
// caption underneath and a header line at the top of every page.
//
// Two layouts: the fixed layout puts up to N windows on a page in a grid
// chosen from their number, their places on the screen and the page's
// orientation (summaries and narratives optionally last, one to a page);
// a print template says which window goes on which page, row and column,
// and gives each page its orientation.
//
// A view is not printed from a picture: for its turn each window is
// resized so that its client area has the shape of its region on paper at
// the size the region would have on the screen, and paints itself into
// the printer's DC through an anisotropic mapping of its client area onto
// the region. It gets its size back before the next region.

#include "app/reports/PrintTemplate.h"
#include "platform/owl/Printer.h"
#include "platform/owl/Window.h"

#include <array>
#include <string>
#include <vector>

// Where one window goes on the page, in device units.
struct TPageRegion {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    OWL::TWindow* Window = nullptr;
    bool operator==(const TPageRegion&) const = default;
};

// One page's regions.
struct TPage {
    int Number = 0;
    std::vector<TPageRegion> Regions;
};

// The most even grid (a <= b) for `count` windows: 4 gives 2 by 2, 6 gives
// 2 by 3, 12 gives 3 by 4, a prime gives 1 by the prime.
std::pair<int, int> GridForCount(int count);

class TClyPrintOut : public OWL::TPrintout {
public:
    // Left, right, top and bottom margins and the separation between
    // views, in inches.
    using TMargins = std::array<float, 5>;

    // The fixed layout: `orientation` 1 portrait or 2 landscape for every
    // page, at most `perPage` windows a page (at least 1), summaries and
    // narratives last and alone when `singlePage`.
    TClyPrintOut(OWL::TPrinter* printer, int orientation, const char* title, const char* header,
                 std::vector<OWL::TWindow*> windows, const TMargins& margins, int perPage, bool singlePage,
                 const char* sequence);
    // The template mode: `printTemplate` (kept by the caller for the job)
    // places the windows; each window's title is read now.
    TClyPrintOut(OWL::TPrinter* printer, const char* title, const char* header, std::vector<OWL::TWindow*> windows,
                 const TMargins& margins, const TPrintTemplate* printTemplate, const char* sequence);

    void SetPrintParams(OWL::TPrintDC* dc, OWL::TSize pageSize) override;
    void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override;
    void BeginPrinting() override;
    void BeginDocument(int startPage, int endPage, unsigned flags) override;
    // Whether the page exists; it also turns the printer to the page's
    // orientation before the page starts.
    bool HasPage(int page) override;
    void PrintPage(int page, OWL::TRect& rect, unsigned flags) override;
    void EndDocument() override;
    void EndPrinting() override;

    // Why nothing could be printed (empty when the layout had room): the
    // margins leave no room for a view, or a template names no open window.
    const std::string& GetProblem() const { return Problem; }

    // Summaries and narratives: the title holds "Narrative" or "Summary".
    static bool IsSinglePageWindow(OWL::TWindow* window);
    // The listed window whose caption matches a template region's name: an
    // equal caption at once, else the highest (name length - position of
    // the name) above 0, the earlier on a tie; -1 for none.
    static int FindWindowForRegion(const std::vector<std::string>& captions, const std::string& name);

    // The layout, exposed for tests: the page metrics for the DC's current
    // page, and the next fixed or template page.
    void CalcPageMetrics();
    bool BuildFixedPage(int page, TPage& result);
    bool BuildTemplatePage(int page, TPage& result);
    int GetUsableWidth() const { return UsableWidth; }
    int GetUsableHeight() const { return UsableHeight; }
    OWL::TRect GetHeaderBox() const { return HeaderBox; }

private:
    // Turns the printer to `orientation` for the next page and takes the
    // reset DC's page size.
    void ResetPageOrientation(int orientation);
    void SaveDCState();
    void RestoreDCState();
    void PrintHeader(const OWL::TFont& font);
    void PrintRegion(const TPageRegion& region, const OWL::TFont& font, int screenDpiX, int screenDpiY);
    int WindowCount() const { return static_cast<int>(Windows.size()); }
    int SingleWindowCount() const;

    TMargins Margins{};
    bool SinglePage = false;
    OWL::TPrinter* Printer = nullptr;
    std::string Sequence;
    std::string Header;
    OWL::TRect HeaderBox;
    int MapMode = MM_ANISOTROPIC;
    int PerPage = 1;
    int UsableWidth = 0;
    int UsableHeight = 0;
    bool Landscape = false;
    bool InSingleList = false;
    int NextWindow = 0;
    int DefaultOrientation = 2;
    float Left = 0;
    float Right = 0;
    float Top = 0;
    float Bottom = 0;
    float HorizontalGap = 0;
    float VerticalGap = 0;
    float HeaderHeight = 0;
    int SavedMapMode = MM_TEXT;
    OWL::TSize SavedViewportExt;
    OWL::TSize SavedWindowExt;
    int ResolutionX = 300;
    int ResolutionY = 300;
    std::vector<OWL::TWindow*> Windows;
    const TPrintTemplate* Template = nullptr;
    std::vector<OWL::TWindow*> NormalList;
    std::vector<OWL::TWindow*> SingleList;
    std::vector<std::string> Captions;
    std::string Problem;
};
