/*
 * Lays out the views of open windows on printer pages and paints them there, either a set number
 * per page or by the regions of a print template. HasPage sets the orientation, recalculates the
 * metrics and tries the layout; PrintPage builds the layout again and paints header, captions and
 * views. Without a template the windows come from two lists that BeginDocument fills, and
 * NextWindow and InSingleList carry the position in them from page to page. Pages must therefore
 * be printed in order, and a trial layout has to put both values back.
 */
#include "app/reports/ClyPrintOut.h"

#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using OWL::TRect;
using OWL::TSize;
using OWL::TWindow;

namespace {

// The titles that mark summaries and narratives (program strings 1161 and 1162).
constexpr const char* kNarrativeTitle = "Narrative";
constexpr const char* kSummaryTitle = "Summary";

// A caption is read up to this many characters for the template match,
// and printed up to this many under its view.
constexpr int kTemplateCaptionLength = 79;
constexpr int kPrintedCaptionLength = 255;

// The caption strip under each view and the header line: a quarter inch.
constexpr double kStripInches = 0.25;

int Truncated(double value) { return static_cast<int>(value); }

// a * b / c, rounded to the nearest integer.
int MulDiv(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    // The product is formed in double, as two int factors of printer size could overflow an int.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

std::string WindowText(TWindow* window, int length) {
    // One character more than the length, for the terminating null that the resize below cuts off
    // again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int got = window->GetWindowText(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

// Clips the DC to a rectangle in device units.
void ClipToDevice(OWL::TDC& dc, const TRect& rect) {
    const OWL::TRegion region(rect);
    dc.SelectClipRgn(region);
}

} // namespace

// Finds the two factors of count that lie closest together, the smaller first: 12 gives {3, 4},
// because the later pair 4 and 3 is no closer and the comparison is strict. A prime keeps the
// starting pair, so 5 gives {1, 5}.
std::pair<int, int> GridForCount(int count) {
    int a = 1;
    int b = count;
    for (int i = 2; i <= count / 2; ++i) {
        if (count % i != 0) {
            continue;
        }
        const int j = count / i;
        if (std::abs(i - j) < std::abs(a - b)) {
            a = i;
            b = j;
        }
    }
    return {a, b};
}

TClyPrintOut::TClyPrintOut(OWL::TPrinter* printer, int orientation, const char* title, const char* header,
                           std::vector<TWindow*> windows, const TMargins& margins, int perPage, bool singlePage,
                           const char* sequence)
    : OWL::TPrintout(title), Margins(margins), SinglePage(singlePage), Printer(printer),
      Sequence(sequence ? sequence : ""), Header(header ? header : ""), PerPage(std::max(perPage, 1)),
      DefaultOrientation(orientation), Windows(std::move(windows)) {}

TClyPrintOut::TClyPrintOut(OWL::TPrinter* printer, const char* title, const char* header,
                           std::vector<TWindow*> windows, const TMargins& margins,
                           const TPrintTemplate* printTemplate, const char* sequence)
    : OWL::TPrintout(title), Margins(margins), Printer(printer), Sequence(sequence ? sequence : ""),
      Header(header ? header : ""), PerPage(1), Windows(std::move(windows)), Template(printTemplate) {
    for (TWindow* window : Windows) {
        // A null window still gets an empty caption, so that an index into Captions is also the
        // index into Windows.
        Captions.push_back(window ? WindowText(window, kTemplateCaptionLength) : std::string());
    }
}

void TClyPrintOut::SetPrintParams(OWL::TPrintDC* dc, TSize pageSize) { OWL::TPrintout::SetPrintParams(dc, pageSize); }

bool TClyPrintOut::IsSinglePageWindow(TWindow* window) {
    if (!window) {
        return false;
    }
    const std::string title = WindowText(window, kPrintedCaptionLength);
    return title.find(kNarrativeTitle) != std::string::npos || title.find(kSummaryTitle) != std::string::npos;
}

int TClyPrintOut::SingleWindowCount() const {
    if (!SinglePage) {
        return 0;
    }
    return static_cast<int>(std::count_if(Windows.begin(), Windows.end(), IsSinglePageWindow));
}

void TClyPrintOut::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
    minPage = 1;
    if (Template) {
        maxPage = Template->GetPageCount();
    } else {
        const int singles = SingleWindowCount();
        const int normal = WindowCount() - singles;
        // Normal views fill pages of PerPage, the last one perhaps partly, and single views take a
        // page each: 7 normal views at 3 per page and 2 singles make (7 + 2) / 3 + 2 = 5 pages.
        maxPage = (normal + PerPage - 1) / PerPage + singles;
    }
    selFromPage = 0;
    selToPage = 0;
}

void TClyPrintOut::BeginPrinting() {
    OWL::TPrintout::BeginPrinting();
    Problem.clear();
    CalcPageMetrics();
}

// Converts the margins from inches to device units for the current page size and resolution, so it
// has to run again after either changes. At 600 dpi, a top margin of 0.5 inch and a header strip
// of 0.25 inch put Top at 450.
void TClyPrintOut::CalcPageMetrics() {
    if (!DC) {
        return;
    }
    ResolutionX = DC->GetDeviceCaps(LOGPIXELSX);
    ResolutionY = DC->GetDeviceCaps(LOGPIXELSY);
    Landscape = PageSize.cx > PageSize.cy;
    // The names are bound by position, so they must stay in the order of the fields in TMargins.
    const auto [left, right, top, bottom, separation] = Margins;
    if (!Header.empty()) {
        HeaderHeight = static_cast<float>(kStripInches);
        const int x = Truncated(ResolutionX * left);
        const int y = Truncated(ResolutionY * top);
        const int width = Truncated(PageSize.cx - (left + right) * ResolutionX);
        const int height = Truncated(ResolutionY * kStripInches);
        HeaderBox = TRect(x, y, x + width, y + height);
    } else {
        HeaderHeight = 0;
        HeaderBox = TRect();
    }
    Left = ResolutionX * left;
    Right = ResolutionX * right;
    Top = ResolutionY * (top + HeaderHeight);
    Bottom = ResolutionY * bottom;
    HorizontalGap = ResolutionY * separation;
    VerticalGap = ResolutionY * separation;
    UsableWidth = Truncated(PageSize.cx - Left - Right);
    UsableHeight = Truncated(PageSize.cy - Top - Bottom);
}

// Starts the sequence of fixed pages from its beginning. Each list keeps the order of Windows, and
// that is the order in which the views are printed.
void TClyPrintOut::BeginDocument(int startPage, int endPage, unsigned flags) {
    OWL::TPrintout::BeginDocument(startPage, endPage, flags);
    NextWindow = 0;
    InSingleList = false;
    NormalList.clear();
    SingleList.clear();
    NormalList.reserve(Windows.size());
    SingleList.reserve(Windows.size());
    for (TWindow* window : Windows) {
        if (SinglePage && IsSinglePageWindow(window)) {
            SingleList.push_back(window);
        } else {
            NormalList.push_back(window);
        }
    }
}

// Takes the next views from the current list and moves NextWindow past them, so a second call
// gives the following page. The page number is merely stored in the result. Returns false when
// both lists are used up.
bool TClyPrintOut::BuildFixedPage(int page, TPage& result) {
    result = TPage{page, {}};
    int n = 0;
    if (InSingleList) {
        n = 1;
    } else {
        n = static_cast<int>(NormalList.size()) - NextWindow;
        // The normal views are used up: the single ones follow from their first, one to a page. An
        // empty SingleList makes n zero below and ends the sequence.
        if (n <= 0) {
            InSingleList = true;
            NextWindow = 0;
            n = 1;
        }
    }
    const std::vector<TWindow*>& list = InSingleList ? SingleList : NormalList;
    n = std::min({n, PerPage, static_cast<int>(list.size()) - NextWindow});
    if (n <= 0) {
        return false;
    }
    const int x0 = Truncated(Left);
    const int y0 = Truncated(Top);
    const int u = UsableWidth;
    const int v = UsableHeight;
    // Each call uses up one window, so the order of the place calls decides which view gets which
    // cell, and window rectangles needed for a choice must be read before the first call.
    auto place = [&](int x, int y, int width, int height) {
        result.Regions.push_back({x, y, width, height, list[static_cast<std::size_t>(NextWindow)]});
        ++NextWindow;
    };
    // Half the gap is taken from each side of the middle. With a usable width of 1000, Left 50 and
    // a gap of 100, the halves are 450 wide and start at 50 and 600, so the second ends at 1050,
    // the right edge.
    const int halfWidth = Truncated(u / 2 - HorizontalGap * 0.5);
    const int halfHeight = Truncated(v / 2 - VerticalGap * 0.5);
    const int x2 = Truncated(u / 2 + Left + HorizontalGap * 0.5);
    const int y2 = Truncated(v / 2 + Top + VerticalGap * 0.5);
    if (n == 1) {
        place(x0, y0, u, v);
    } else if (n == 2) {
        const TRect first = list[static_cast<std::size_t>(NextWindow)]->GetWindowRect();
        // Tall views stand side by side on a landscape page; in the other cases the two are
        // stacked.
        if (Landscape && first.Height() > first.Width()) {
            place(x0, y0, halfWidth, v);
            place(x2, y0, halfWidth, v);
        } else {
            place(x0, y0, u, halfHeight);
            place(x0, y2, u, halfHeight);
        }
    } else if (n == 3) {
        const TRect first = list[static_cast<std::size_t>(NextWindow)]->GetWindowRect();
        const TRect second = list[static_cast<std::size_t>(NextWindow) + 1]->GetWindowRect();
        // Follows the arrangement on the screen: a first window clearly above the second gets the
        // upper row to itself, otherwise the two share it. Tops of 100 and 105 still count as one
        // row, 100 and 106 do not.
        if (first.top + 5 < second.top) {
            place(x0, y0, u, halfHeight);
            place(x0, y2, halfWidth, halfHeight);
            place(x2, y2, halfWidth, halfHeight);
        } else {
            place(x0, y0, halfWidth, halfHeight);
            place(x2, y0, halfWidth, halfHeight);
            place(x0, y2, u, halfHeight);
        }
    } else {
        auto [a, b] = GridForCount(n);
        // A prime count would give a single line of cells, so the grid for one more is used, with
        // a cell left empty: 5 views take the grid of 6, which is 2 by 3. A prime above 3 is odd,
        // so the next number always has a better pair.
        if (a == 1) {
            std::tie(a, b) = GridForCount(n + 1);
        }
        // b is the larger factor, so a landscape page gets more columns and a portrait page more
        // rows.
        const int columns = Landscape ? b : a;
        const int rows = Landscape ? a : b;
        // The gaps lie between the cells only: a width of 1000 with 3 columns and gaps of 50
        // leaves (1000 - 100) / 3 = 300 for each.
        const int cellWidth = (u - Truncated((columns - 1) * HorizontalGap)) / columns;
        const int cellHeight = (v - Truncated((rows - 1) * VerticalGap)) / rows;
        int x = x0;
        int y = y0;
        int placed = 0;
        for (int row = 0; row < rows && placed < n; ++row) {
            for (int column = 0; column < columns && placed < n; ++column) {
                place(x, y, cellWidth, cellHeight);
                ++placed;
                x = Truncated(x + cellWidth + HorizontalGap);
            }
            x = x0;
            y = Truncated(y + cellHeight + VerticalGap);
        }
    }
    return !result.Regions.empty();
}

// Returns the index of the caption that fits the name best, or -1. An equal caption wins at once;
// otherwise an earlier position in the caption scores higher, and the first of equal scores stays.
// "Chart" scores 5 in "Charts" and 2 in "My Chart", but in "The Old Chart" it starts at 8, scores
// -3 and is not taken.
int TClyPrintOut::FindWindowForRegion(const std::vector<std::string>& captions, const std::string& name) {
    int found = -1;
    long best = 0;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const std::size_t at = captions[i].find(name);
        if (at == std::string::npos) {
            continue;
        }
        if (captions[i] == name) {
            return static_cast<int>(i);
        }
        const long score = static_cast<long>(name.size()) - static_cast<long>(at);
        if (score > best) {
            best = score;
            found = static_cast<int>(i);
        }
    }
    return found;
}

// Depends on the metrics and the template but not on NextWindow, so it can be repeated for the
// same page. It does restore the matched windows on the screen.
bool TClyPrintOut::BuildTemplatePage(int page, TPage& result) {
    result = TPage{page, {}};
    if (!Template) {
        return false;
    }
    const int rows = Template->GetRowCount(page);
    for (int i = 0; i < Template->GetRegionCount(); ++i) {
        const TPrintRegion& region = Template->GetRegion(i);
        if (region.GetPage() != page) {
            continue;
        }
        const int index = FindWindowForRegion(Captions, region.GetName());
        if (index < 0) {
            // A region without an open view leaves its cell empty; it is still counted in the
            // places of the regions after it, which do not move up.
            continue;
        }
        const int k = Template->GetRowRegionCount(page, region.GetRow());
        // The region's place among the regions of its row: its column when
        // the row's columns have no gaps, and never beyond the row's width
        // when they have.
        int place = 0;
        // Regions in columns 1 and 3 of a row, for example, get the places 0 and 1.
        for (int j = 0; j < i; ++j) {
            const TPrintRegion& other = Template->GetRegion(j);
            place += other.GetPage() == page && other.GetRow() == region.GetRow() ? 1 : 0;
        }
        const int cellWidth = (UsableWidth - Truncated((k - 1) * HorizontalGap)) / k;
        const int cellHeight = (UsableHeight - Truncated((rows - 1) * VerticalGap)) / rows;
        const int x = Truncated(place * (cellWidth + HorizontalGap) + Left);
        const int y = Truncated((region.GetRow() - 1) * (cellHeight + VerticalGap) + Top);
        TWindow* window = Windows[static_cast<std::size_t>(index)];
        // A minimized window has no useful client area or frame size, and PrintRegion measures
        // both.
        window->ShowWindow(SW_RESTORE);
        result.Regions.push_back({x, y, cellWidth, cellHeight, window});
    }
    return !result.Regions.empty();
}

// May change the page size and resolution, so the caller has to run CalcPageMetrics afterwards.
void TClyPrintOut::ResetPageOrientation(int orientation) {
    if (!Printer || !DC) {
        return;
    }
    // The printer's device mode with the page's orientation; the printer
    // then takes the page size of the reset DC.
    DEVMODE mode = Printer->GetDevMode();
    if (mode.dmFields & DM_ORIENTATION) {
        mode.dmOrientation = static_cast<short>(orientation);
    }
    if (!DC->ResetDC(mode)) {
        return; // the page prints in the orientation of the page before
    }
    Printer->SetPageSizes(*DC);
    SetPrintParams(DC, Printer->GetPageSize());
}

// Decides whether the page can be printed and prepares the DC for it. Where a user can be told the
// cause, the text is left in Problem.
bool TClyPrintOut::HasPage(int page) {
    if (!Printer) {
        return false;
    }
    const OWL::TPrintDialogData& data = Printer->GetSetup();
    if (page < data.MinPage || page > data.MaxPage) {
        return false;
    }
    int orientation = DefaultOrientation;
    TPage built;
    if (Template) {
        CalcPageMetrics();
        // This first layout only tests whether a named view is open, before the DC is reset. Its
        // coordinates belong to the previous orientation, so the page is built again below.
        if (!BuildTemplatePage(page, built)) {
            // Only the first requested page reports this; a later page without open views returns
            // false with no message.
            if (page == data.FromPage) {
                Problem = "None of the views that the print template \"" + Template->GetName() +
                          "\" names is open.";
            }
            return false;
        }
        orientation = Template->GetPageOrientation(page);
    }
    ResetPageOrientation(orientation);
    CalcPageMetrics();

    // A page whose views get no room (margins or gaps as large as the
    // page) is not printed at all, rather than printed blank.
    const int savedNext = NextWindow;
    const bool savedInSingle = InSingleList;
    const bool placed = Template ? BuildTemplatePage(page, built) : BuildFixedPage(page, built);
    // The layout above was a trial. Without putting these back, PrintPage would skip the views of
    // this page.
    NextWindow = savedNext;
    InSingleList = savedInSingle;
    if (!placed) {
        return false;
    }
    const int caption = Truncated(ResolutionY * kStripInches);
    for (const TPageRegion& region : built.Regions) {
        // The caption strip is cut from the region's height, so a region no taller than the strip
        // has no room for its view.
        if (region.Width <= 0 || region.Height - caption <= 0) {
            Problem = "The margins and the separation leave no room on the page for the views.";
            return false;
        }
    }
    return true;
}

// The map mode is set first, so the extents are read under it; RestoreDCState goes the opposite
// way and puts the extents back before the mode.
void TClyPrintOut::SaveDCState() {
    SavedMapMode = DC->SetMapMode(MapMode);
    SavedViewportExt = DC->GetViewportExt();
    SavedWindowExt = DC->GetWindowExt();
}

void TClyPrintOut::RestoreDCState() {
    DC->SetWindowExt(SavedWindowExt);
    DC->SetViewportExt(SavedViewportExt);
    DC->SetMapMode(SavedMapMode);
}

void TClyPrintOut::PrintHeader(const OWL::TFont& font) {
    const TSize box(HeaderBox.Width(), HeaderBox.Height());
    DC->SetTextColor(OWL::TColor::Black);
    DC->SetViewportOrg(HeaderBox.TopLeft());
    // Equal viewport and window extents make one logical unit one device unit, so text widths can
    // be subtracted from the box width directly: a sequence text 300 wide in a box of 4800 starts
    // at 4500.
    DC->SetViewportExt(box);
    TSize oldWindowExt;
    DC->SetWindowExt(box, &oldWindowExt);
    DC->SelectObject(font);
    ClipToDevice(*DC, HeaderBox);
    if (!Sequence.empty()) {
        DC->TextOut(box.cx - DC->GetTextExtent(Sequence).cx, 0, Sequence);
    }
    DC->TextOut(0, 0, Header);
    DC->SetWindowExt(oldWindowExt);
    DC->RestoreFont();
}

// Prints one view by resizing its window for a moment to the region's size in screen pixels,
// letting it paint into the printer DC, and giving it its old size back.
void TClyPrintOut::PrintRegion(const TPageRegion& region, const OWL::TFont& font, int screenDpiX, int screenDpiY) {
    TWindow* window = region.Window;
    const int x = region.X;
    const int y = region.Y;
    const int w = region.Width;
    const int h = region.Height;
    const int c = Truncated(ResolutionY * kStripInches);

    // The caption, in the strip at the bottom of the region.
    DC->SetViewportOrg(OWL::TPoint(x, y + h - c));
    DC->SetViewportExt(TSize(w, h));
    TSize oldWindowExt;
    DC->SetWindowExt(TSize(w, h), &oldWindowExt);
    ClipToDevice(*DC, TRect(x, y + h - c, x + w, y + h));
    DC->SelectObject(font);
    DC->SetTextColor(OWL::TColor::Black);
    DC->TextOut(0, 0, WindowText(window, kPrintedCaptionLength));
    DC->RestoreFont();
    DC->SetWindowExt(oldWindowExt);

    // The view, above the strip, through its own client coordinates.
    const int saved = DC->SaveDC();
    DC->SetViewportOrg(OWL::TPoint(x, y));
    DC->SetViewportExt(TSize(w, h - c));
    ClipToDevice(*DC, TRect(x, y, x + w, y + h - c));
    const TRect client = window->GetClientRect();
    const TRect frame = window->GetWindowRect();
    const int frameWidth = frame.Width() - client.Width();
    const int frameHeight = frame.Height() - client.Height();
    // Keeps the physical size: 2400 units at 600 dpi are 4 inches, or 384 pixels on a 96 dpi
    // screen. With this as window extent and w as viewport extent, each pixel the view draws
    // covers 6.25 printer units.
    const int newWidth = MulDiv(w, screenDpiX, ResolutionX);
    const int newHeight = MulDiv(h - c, screenDpiY, ResolutionY);
    DC->SetWindowExt(TSize(newWidth, newHeight), &oldWindowExt);
    window->SetRedraw(false);
    // SetWindowPos takes the outer size, so the frame is added to make the client area exactly
    // newWidth by newHeight. Redrawing is off, to keep the temporary size from showing on the
    // screen.
    window->SetWindowPos(nullptr, 0, 0, newWidth + frameWidth, newHeight + frameHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    TRect area(0, 0, newWidth, newHeight);
    window->Paint(*DC, false, area);
    window->SetRedraw(true);
    // Without SWP_NOREDRAW this time, since the window should show its contents again at the old
    // size.
    window->SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Whatever the view changed in the DC ends with its region.
    DC->RestoreObjects();
    DC->RestoreDC(saved);
    DC->SetWindowOrg(OWL::TPoint(0, 0));
    DC->SetWindowExt(oldWindowExt);
}

void TClyPrintOut::PrintPage(int page, TRect&, unsigned) {
    if (!DC) {
        return;
    }
    SaveDCState();
    int screenDpiX = 96;
    int screenDpiY = 96;
    {
        // The inner block releases the screen DC before the views are painted.
        OWL::TScreenDC screen;
        screenDpiX = screen.GetDeviceCaps(LOGPIXELSX);
        screenDpiY = screen.GetDeviceCaps(LOGPIXELSY);
    }
    CalcPageMetrics();
    // A negative height asks for the character height without internal leading: 600 / 8 = 75
    // units, an eighth of an inch or 9 points.
    const OWL::TFont font("Arial", -(ResolutionY / 8), 0, 0, 0, FW_BOLD, DEFAULT_PITCH | FF_DONTCARE, false, false,
                          false, DEFAULT_CHARSET);
    TPage built;
    // Unlike the trial in HasPage, this call leaves NextWindow advanced, which is what moves the
    // printout on to the next page's views.
    const bool placed = Template ? BuildTemplatePage(page, built) : BuildFixedPage(page, built);
    if (placed) {
        if (!Header.empty()) {
            PrintHeader(font);
        }
        for (const TPageRegion& region : built.Regions) {
            PrintRegion(region, font, screenDpiX, screenDpiY);
        }
    }
    // Otherwise the clipping of the last region would stay in force in the DC.
    DC->RemoveClipRgn();
    RestoreDCState();
}

// Drops the window pointers only; the windows themselves are not deleted here.
void TClyPrintOut::EndDocument() {
    OWL::TPrintout::EndDocument();
    NormalList.clear();
    SingleList.clear();
}

// Problem is not cleared here but at the next BeginPrinting, so its text outlasts the print run.
void TClyPrintOut::EndPrinting() {}
