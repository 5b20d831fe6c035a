// The template printout of views: the page grid for each number of
// windows, the template pages, the window a template region finds, and
// whole printouts rendered back from PDF and probed where each view, its
// caption and the header line must be.

#include "app/reports/ClyPrintOut.h"

#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "tests/support/PdfPages.h"

#include <QPdfDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using OWL::TRect;
using OWL::TSize;

namespace {

// Creates the folder on first use. create_directories does nothing when it is already there, so
// each caller can build a path from the result without checking.
std::filesystem::path OutputDir() {
    const auto dir = std::filesystem::path(CALYRA_TEST_OUTPUT_DIR) / "printing";
    std::filesystem::create_directories(dir);
    return dir;
}

// A view that paints its upper half red and its lower half blue over its
// client area, and a green box far outside it, which must never show.
class PatternView : public OWL::TWindow {
public:
    // The rectangle goes into Attr, and the window itself is made later by Create in MakeViews.
    // The position matters as well as the size: the layout of three windows depends on where they
    // stand on screen.
    PatternView(const char* title, int x, int y, int w, int h) : OWL::TWindow(nullptr, title) {
        Attr.X = x;
        Attr.Y = y;
        Attr.W = w;
        Attr.H = h;
    }
    // Everything is drawn relative to the client rectangle at the moment of painting, so the
    // picture follows whatever size the printout gives the view. Probes of the page can then find
    // the colours from the region alone.
    void Paint(OWL::TDC& dc, bool, TRect&) override {
        const TRect client = GetClientRect();
        PaintedSizes.push_back(TSize(client.Width(), client.Height()));
        OWL::TBrush red(OWL::TColor(255, 0, 0));
        OWL::TBrush blue(OWL::TColor(0, 0, 255));
        OWL::TBrush green(OWL::TColor(0, 255, 0));
        // Both halves use the same integer quotient as their common edge, so an odd height leaves
        // no unpainted row between red and blue.
        dc.FillRect(TRect(0, 0, client.right, client.bottom / 2), red);
        dc.FillRect(TRect(0, client.bottom / 2, client.right, client.bottom), blue);
        // This box ends 10 units above the client area and the next one starts 10 units to its
        // right. Without clipping they would spill green over the header and the neighbouring
        // views.
        dc.FillRect(TRect(-3000, -3000, 6000, -10), green);
        dc.FillRect(TRect(client.right + 10, 0, 6000, 6000), green);
    }
    // One entry per call of Paint, so the tests can check how often a view was painted as well as
    // at what size. An empty list means the view was never drawn.
    std::vector<TSize> PaintedSizes;
};

// In inches. At 100 dots per inch each margin is 50 dots and the last value, the gap between
// views, is 20.
const TClyPrintOut::TMargins kMargins = {0.5f, 0.5f, 0.5f, 0.5f, 0.2f};

// A printer DC at 100 dots per inch that is never started: enough for the
// page metrics.
struct MetricsDc {
    MetricsDc() : Dc((OutputDir() / "metrics-unused.pdf").string(), 100) {}
    OWL::TPrintDC Dc;
};

// The caller owns the windows and must keep them longer than a printout, which gets plain pointers
// to them. Views beyond the end of the title list are named by position, so index 0 becomes "View
// 1".
std::vector<std::unique_ptr<PatternView>> MakeViews(const std::vector<TRect>& screen,
                                                    const std::vector<std::string>& titles = {}) {
    std::vector<std::unique_ptr<PatternView>> views;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        const std::string title = i < titles.size() ? titles[i] : "View " + std::to_string(i + 1);
        const TRect& r = screen[i];
        views.push_back(std::make_unique<PatternView>(title.c_str(), r.left, r.top, r.Width(), r.Height()));
        // EXPECT is used because an ASSERT macro returns without a value and would not compile in
        // a function that returns a list.
        EXPECT_TRUE(views.back()->Create());
    }
    return views;
}

// Keeps the order of the views, which the tests rely on when they compare a region's window with
// views[i].
std::vector<OWL::TWindow*> Pointers(const std::vector<std::unique_ptr<PatternView>>& views) {
    std::vector<OWL::TWindow*> list;
    for (const auto& v : views) {
        list.push_back(v.get());
    }
    return list;
}

// Turns position and size into edges, with right and bottom just past the region. X 50, Y 75,
// width 727 and height 1044 become {50, 75, 777, 1119}.
std::vector<TRect> Rects(const TPage& page) {
    std::vector<TRect> rects;
    for (const TPageRegion& r : page.Regions) {
        rects.emplace_back(r.X, r.Y, r.X + r.Width, r.Y + r.Height);
    }
    return rects;
}

// Counts pixels whose red, green and blue each differ by less than 60 from the wanted colour,
// which tolerates blending from rasterising. For pure red, (200, 50, 50) counts, while (195, 50,
// 50) is off by 60 and does not.
int ColourIn(const QImage& page, const QRect& area, QRgb want) {
    int count = 0;
    // Clipping keeps pixel() inside the image. An area wholly off the page gives an empty
    // rectangle, both loops are skipped and the count is 0.
    const QRect r = area.intersected(page.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (std::abs(qRed(p) - qRed(want)) < 60 && std::abs(qGreen(p) - qGreen(want)) < 60 &&
                std::abs(qBlue(p) - qBlue(want)) < 60) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

TEST(ClyPrintOutTest, TheGridIsTheMostEvenFactorPair) {
    // The smaller factor comes first. 12 gives 3 by 4 and not 2 by 6 because 3 and 4 lie closer
    // together; a prime such as 7 can only be 1 by 7.
    const std::pair<int, std::pair<int, int>> cases[] = {
        {1, {1, 1}}, {4, {2, 2}}, {6, {2, 3}}, {7, {1, 7}}, {8, {2, 4}}, {9, {3, 3}}, {12, {3, 4}}, {16, {4, 4}},
    };
    for (const auto& [count, grid] : cases) {
        EXPECT_EQ(GridForCount(count), grid) << count;
    }
}

TEST(ClyPrintOutTest, TheFixedLayoutPlacesEachCountOfWindowsOnItsGrid) {
    // At 100 dots per inch with half-inch margins, a header and a fifth of
    // an inch between views: x0 = 50, y0 = 75, gaps 20. Portrait A4 (827 x
    // 1169) leaves 727 x 1044, landscape (1169 x 827) 1069 x 702.
    const TRect wide(0, 0, 400, 200);
    // Higher than wide, the opposite of the one above. The pair lets the landscape cases show that
    // the shape of a window affects the layout.
    const TRect tall(0, 0, 200, 400);
    // screen holds the windows' rectangles on the desktop, which steer the layout; regions holds
    // the expected rectangles on paper, in the same order as the windows.
    struct Case {
        const char* name;
        TSize page;
        std::vector<TRect> screen;
        int perPage;
        std::vector<TRect> regions;
    };
    // Sizes are divided after taking off the gaps, and fractions are dropped. Two rows get (1044 -
    // 20) / 2 = 512, so 75 to 587 and 607 to 1119. Two columns get (727 - 20) / 2 = 353, so the
    // second ends at 776, one dot short of 777. Swapping the two landscape windows swaps the
    // layout: it follows the shape of the first. In the last case of three, tops of 0 and 3 still
    // count as one row.
    const Case cases[] = {
        {"one", {827, 1169}, {wide}, 4, {{50, 75, 777, 1119}}},
        {"two stacked", {827, 1169}, {wide, wide}, 4, {{50, 75, 777, 587}, {50, 607, 777, 1119}}},
        {"two tall ones on landscape side by side", {1169, 827}, {tall, wide}, 4,
         {{50, 75, 574, 777}, {594, 75, 1118, 777}}},
        {"two wide ones on landscape stacked", {1169, 827}, {wide, tall}, 4, {{50, 75, 1119, 416}, {50, 436, 1119, 777}}},
        {"three, the second lower", {827, 1169}, {TRect(0, 0, 400, 200), TRect(0, 300, 400, 500), TRect(400, 300, 800, 500)}, 4,
         {{50, 75, 777, 587}, {50, 607, 403, 1119}, {423, 607, 776, 1119}}},
        {"three, the first two in a row", {827, 1169}, {TRect(0, 0, 400, 200), TRect(400, 3, 800, 203), TRect(0, 300, 400, 500)}, 4,
         {{50, 75, 403, 587}, {423, 75, 776, 587}, {50, 607, 777, 1119}}},
        {"four", {827, 1169}, {wide, wide, wide, wide}, 4,
         {{50, 75, 403, 587}, {423, 75, 776, 587}, {50, 607, 403, 1119}, {423, 607, 776, 1119}}},
        {"five portrait: the grid of six", {827, 1169}, {wide, wide, wide, wide, wide}, 5,
         {{50, 75, 403, 409}, {423, 75, 776, 409}, {50, 429, 403, 763}, {423, 429, 776, 763}, {50, 783, 403, 1117}}},
        {"five landscape: three columns, two rows", {1169, 827}, {wide, wide, wide, wide, wide}, 5,
         {{50, 75, 393, 416}, {413, 75, 756, 416}, {776, 75, 1119, 416}, {50, 436, 393, 777}, {413, 436, 756, 777}}},
    };
    // One DC serves all cases. It is declared outside the loop and so outlives each printout that
    // is given a pointer to it.
    MetricsDc metrics;
    for (const Case& c : cases) {
        // Declared before the printout, so the views are destroyed after it and its pointers stay
        // valid to the end of the case.
        auto views = MakeViews(c.screen);
        TClyPrintOut printout(nullptr, 1, "Test", "Header", Pointers(views), kMargins, c.perPage, false, "");
        // With no printer involved, the test makes the preparing calls itself: first the DC and
        // page size, then BeginPrinting and BeginDocument, and after that a page can be built.
        printout.SetPrintParams(&metrics.Dc, c.page);
        printout.BeginPrinting();
        // The range of 1 to 9 is wider than any case needs, so it does not limit the page built
        // below.
        printout.BeginDocument(1, 9, 0);
        TPage page;
        // Stops the test on failure, since the region checks that follow need a page that was
        // really built.
        ASSERT_TRUE(printout.BuildFixedPage(1, page)) << c.name;
        EXPECT_EQ(Rects(page), c.regions) << c.name;
        for (std::size_t i = 0; i < page.Regions.size(); ++i) {
            // Rectangles alone would not reveal two swapped views, so the window in each region is
            // compared too.
            EXPECT_EQ(page.Regions[i].Window, views[i].get()) << c.name;
        }
        printout.EndDocument();
        printout.SetPrintParams(nullptr, TSize());
    }
}

// Checks two things for each case: the page count announced to the print dialog, and the number of
// regions on each page that can really be built.
TEST(ClyPrintOutTest, PagesFollowTheWindowsPerPageAndTheSinglePageOption) {
    MetricsDc metrics;
    struct Case {
        std::vector<std::string> titles;
        int perPage;
        bool singlePage;
        int maxPage;
        std::vector<std::size_t> perPageCounts;
    };
    // Six windows at four per page need two pages, the last holding 2. With the single page option
    // the summary and the narrative leave the shared pages, and the sweep is alone merely because
    // nothing else is left to join it. "EMG summary" is not recognised, so it shares a page with
    // "X".
    const Case cases[] = {
        {{"A", "B", "C", "D", "E", "F"}, 4, false, 2, {4, 2}},
        {{"EMG Sweep", "EMG Summary", "EMG Narrative"}, 4, true, 3, {1, 1, 1}},
        {{"EMG Sweep", "EMG Summary", "EMG Narrative"}, 4, false, 1, {3}},
        {{"EMG summary", "X"}, 4, true, 1, {2}}, // letter case counts
    };
    for (const Case& c : cases) {
        // All views have the same rectangle, so the cases differ by number, titles and options
        // alone.
        auto views = MakeViews(std::vector<TRect>(c.titles.size(), TRect(0, 0, 300, 200)), c.titles);
        TClyPrintOut printout(nullptr, 1, "Test", "", Pointers(views), kMargins, c.perPage, c.singlePage, "");
        // The start values differ from the expected ones, so the checks below fail if
        // GetDialogInfo leaves any of the four untouched.
        int minPage = 0, maxPage = 0, from = -1, to = -1;
        printout.GetDialogInfo(minPage, maxPage, from, to);
        EXPECT_EQ(minPage, 1);
        EXPECT_EQ(maxPage, c.maxPage) << c.titles[0];
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 0);
        printout.SetPrintParams(&metrics.Dc, TSize(827, 1169));
        printout.BeginPrinting();
        printout.BeginDocument(1, maxPage, 0);
        std::vector<std::size_t> counts;
        TPage page;
        // Runs until BuildFixedPage refuses a page, so the list proves the number of pages as well
        // as their contents. The same page object is passed each time and must be refilled, not
        // added to: otherwise the first case would give 4 and 6 instead of 4 and 2.
        for (int p = 1; printout.BuildFixedPage(p, page); ++p) {
            counts.push_back(page.Regions.size());
        }
        EXPECT_EQ(counts, c.perPageCounts) << c.titles[0];
        printout.EndDocument();
    }
}

// The result is an index into the captions, or -1 when none fits.
TEST(ClyPrintOutTest, ARegionFindsTheWindowWhoseCaptionNamesIt) {
    struct Case {
        std::vector<std::string> captions;
        int found;
    };
    // An exact caption wins over an earlier one that merely starts with the name. The name may
    // also start a little way in, as at index 1 in "xEMG Sweep". In "Patient Ann EMG Sweep" it
    // starts at index 12, beyond its length of 9, and is not accepted.
    const Case cases[] = {
        {{"EMG Sweep of Ann Smith", "EMG Sweep"}, 1},
        {{"EMG Sweep of Ann Smith"}, 0},
        {{"xEMG Sweep", "xxEMG Sweep"}, 0},
        {{"Patient Ann EMG Sweep"}, -1}, // the name only after its own length
        {{"Zoomed View"}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) {
        // The function is static and works on caption strings alone, so no window has to be
        // created.
        EXPECT_EQ(TClyPrintOut::FindWindowForRegion(c.captions, "EMG Sweep"), c.found);
    }
}

TEST(ClyPrintOutTest, ATemplatePageSharesRowsEquallyAndEachRowAmongItsRegions) {
    MetricsDc metrics;
    auto views = MakeViews({TRect(0, 0, 300, 200), TRect(0, 0, 300, 200), TRect(0, 0, 300, 200)},
                           {"EMG Sweep", "EMG Summary", "EMG Narrative"});
    TPrintTemplate tpl("EMG");
    // The three numbers are page, row and column, each counted from 1.
    tpl.AddRegion(TPrintRegion("EMG Sweep", 1, 1, 1));
    tpl.AddRegion(TPrintRegion("EMG Summary", 1, 2, 1));
    tpl.AddRegion(TPrintRegion("EMG Narrative", 1, 2, 2));
    tpl.AddRegion(TPrintRegion("Muscle Levels", 2, 1, 1)); // not open
    tpl.AddRegion(TPrintRegion("EMG Sweep", 3, 1, 1));
    tpl.AddRegion(TPrintRegion("EMG Narrative", 3, 1, 3)); // a gap in the row's columns
    TClyPrintOut printout(nullptr, "Test", "Header", Pointers(views), kMargins, &tpl, "");
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout.GetDialogInfo(minPage, maxPage, from, to);
    // This is the highest page number in the template, not the number of pages that can be filled:
    // page 2 below has no open window.
    EXPECT_EQ(maxPage, 3);
    printout.SetPrintParams(&metrics.Dc, TSize(827, 1169));
    printout.BeginPrinting();
    TPage page;
    ASSERT_TRUE(printout.BuildTemplatePage(1, page));
    // Two rows share the height, 512 dots each. The single region of row 1 takes all 727 dots of
    // width, and the two regions of row 2 get 353 each.
    EXPECT_EQ(Rects(page), (std::vector<TRect>{{50, 75, 777, 587}, {50, 607, 403, 1119}, {423, 607, 776, 1119}}));
    EXPECT_EQ(page.Regions[2].Window, views[2].get());
    // The one region of page 2 names a view that is not among the three, so nothing remains to
    // place.
    EXPECT_FALSE(printout.BuildTemplatePage(2, page));
    // Columns 1 and 3 of a row of two: both stay on the page.
    ASSERT_TRUE(printout.BuildTemplatePage(3, page));
    // Width and position follow the number of regions in the row, not their column numbers. A 353
    // dot region placed by its number 3 would start at 50 + 2 * 373 = 796, past the right edge at
    // 777.
    EXPECT_EQ(Rects(page), (std::vector<TRect>{{50, 75, 403, 1119}, {423, 75, 776, 1119}}));
}

namespace {

// Probes a printed region: the view's upper half red, its lower half blue
// (so it stands the right way up), its caption in black in the strip under
// it. `scale` turns device units (100 per inch) into pixels of the page.
void ExpectViewIn(const QImage& page, const TRect& region, double scale, const char* name) {
    // The caption takes the lowest 25 device units of the region, which leaves the view that much
    // less height. At a scale of 0.5 this is 12 pixels, the fraction being dropped.
    const int strip = static_cast<int>(25 * scale);
    const QRect view(static_cast<int>(region.left * scale), static_cast<int>(region.top * scale),
                     static_cast<int>(region.Width() * scale), static_cast<int>(region.Height() * scale) - strip);
    // Three pixels are left out at each side because edges blend with their surroundings when the
    // page is rasterised. For the region {50, 75, 403, 587} at 0.5 the view is 176 x 244 pixels
    // and each probed half 170 x 116.
    const QRect upper(view.left() + 3, view.top() + 3, view.width() - 6, view.height() / 2 - 6);
    const QRect lower(view.left() + 3, view.top() + view.height() / 2 + 3, view.width() - 6, view.height() / 2 - 6);
    const int area = upper.width() * upper.height();
    // Nine tenths must match, 17748 of 19720 pixels in that example. A view upside down or drawn
    // at a much smaller size falls far below it.
    EXPECT_GT(ColourIn(page, upper, qRgb(255, 0, 0)), area * 9 / 10) << name;
    EXPECT_GT(ColourIn(page, lower, qRgb(0, 0, 255)), area * 9 / 10) << name;
    // QRect::bottom() is the last row inside the rectangle, so the strip starts one row lower. The
    // left half of it is enough to find the text.
    const QRect caption(view.left(), view.bottom() + 1, view.width() / 2, strip);
    EXPECT_GT(calytest::InkIn(page, caption), 30) << name << ": caption";
}

} // namespace

TEST(ClyPrintOutTest, APrintedFixedLayoutShowsEachViewUprightInItsRegionWithCaptionAndHeader) {
    auto views = MakeViews({TRect(0, 0, 400, 200), TRect(400, 0, 800, 200), TRect(0, 300, 400, 500),
                            TRect(400, 300, 800, 500), TRect(0, 600, 400, 800)},
                           {"EMG Sweep", "Zoomed View", "Muscle Levels", "EMG Averaged View", "EMG Narrative"});
    const auto pdf = OutputDir() / "fixed-layout.pdf";
    OWL::TPrinter printer;
    printer.SetOutputFile(pdf.string());
    // A4 in millimetres at 100 dots per inch: 210 / 25.4 * 100 gives 827 and 297 gives 1169, the
    // page the layout numbers are worked out for.
    printer.SetPage(210.0, 297.0, 100);
    // Four per page with the single page option on: the first four views fill page 1 and the
    // narrative gets page 2.
    TClyPrintOut printout(&printer, 1, "Calyra Printout", "Printed by Dr. Example    Patient: Ann Smith",
                          Pointers(views), kMargins, 4, true, "093005");
    ASSERT_TRUE(printer.Print(nullptr, printout)) << printer.GetErrorText();

    // Rasterised at 50 dots per inch, half the printer's 100, which is where the scale of 0.5
    // comes from.
    const auto pages = calytest::RasterisePdf(pdf, 50, OutputDir() / "fixed-layout");
    ASSERT_EQ(pages.size(), 2u);
    const double scale = 0.5;
    const QImage& first = pages[0];
    ExpectViewIn(first, TRect(50, 75, 403, 587), scale, "EMG Sweep");
    ExpectViewIn(first, TRect(423, 75, 776, 587), scale, "Zoomed View");
    ExpectViewIn(first, TRect(50, 607, 403, 1119), scale, "Muscle Levels");
    ExpectViewIn(first, TRect(423, 607, 776, 1119), scale, "EMG Averaged View");
    ExpectViewIn(pages[1], TRect(50, 75, 777, 1119), scale, "EMG Narrative, alone");
    for (const QImage& page : pages) {
        // Header line at the top: the header text at the left, the
        // sequence at the right end.
        EXPECT_GT(ColourIn(page, QRect(25, 25, 100, 12), qRgb(0, 0, 0)), 30);
        // The usable width ends at 777 dots, or 388 pixels, which is where this probe ends. It is
        // narrow, so that the header text at the left cannot satisfy it.
        EXPECT_GT(ColourIn(page, QRect(350, 25, 38, 12), qRgb(0, 0, 0)), 10);
        // Nothing outside the margins, and never the view's green box.
        EXPECT_EQ(calytest::InkIn(page, QRect(0, 0, page.width(), 24)), 0);
        // The margin is 25 pixels wide at this scale. Probing 24 leaves one pixel for blending at
        // the edge.
        EXPECT_EQ(calytest::InkIn(page, QRect(0, 0, 24, page.height())), 0);
        // The usable area ends at 388.5 pixels across and 559.5 down, so this check and the next
        // start just beyond it.
        EXPECT_EQ(calytest::InkIn(page, QRect(390, 0, page.width() - 390, page.height())), 0);
        EXPECT_EQ(calytest::InkIn(page, QRect(0, 561, page.width(), page.height() - 561)), 0);
        EXPECT_EQ(ColourIn(page, page.rect(), qRgb(0, 255, 0)), 0);
    }
    // Each view painted once, sized like its region at screen resolution
    // (353 x 487 dots at 100 per inch are 339 x 468 pixels at 96), and got
    // its size back.
    ASSERT_EQ(views[0]->PaintedSizes.size(), 1u);
    // The height of 487 is the region's 512 dots less the 25 of the caption. 487 * 96 / 100 is
    // 467.52, so the expected size is rounded and not cut off.
    EXPECT_EQ(views[0]->PaintedSizes[0], TSize(339, 468));
    EXPECT_EQ(views[0]->GetClientRect().Width(), 400);
    EXPECT_EQ(views[0]->GetClientRect().Height(), 200);
}

TEST(ClyPrintOutTest, APrintedTemplateGivesEachPageItsOrientation) {
    auto views = MakeViews({TRect(0, 0, 400, 200), TRect(0, 300, 400, 500), TRect(0, 600, 400, 800)},
                           {"EMG Sweep", "EMG Summary", "EMG Narrative"});
    TPrintTemplate tpl("EMG");
    // Page 1 asks for value 1 and page 2 for value 2. The checks on width and height below show
    // that these mean portrait and landscape.
    tpl.AddPageOrientation(TPageOrientation(1, 1));
    tpl.AddPageOrientation(TPageOrientation(2, 2));
    tpl.AddRegion(TPrintRegion("EMG Sweep", 1, 1, 1));
    tpl.AddRegion(TPrintRegion("EMG Summary", 1, 2, 1));
    tpl.AddRegion(TPrintRegion("EMG Narrative", 2, 1, 1));
    const auto pdf = OutputDir() / "template-printout.pdf";
    OWL::TPrinter printer;
    printer.SetOutputFile(pdf.string());
    // The printer is set up upright for the whole job, so a page lying on its side can only come
    // from the template.
    printer.SetPage(210.0, 297.0, 100);
    TClyPrintOut printout(&printer, "Calyra Printout", "Printed by Dr. Example", Pointers(views), kMargins, &tpl, "");
    ASSERT_TRUE(printer.Print(nullptr, printout)) << printer.GetErrorText();
    const auto pages = calytest::RasterisePdf(pdf, 50, OutputDir() / "template-printout");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_LT(pages[0].width(), pages[0].height());
    EXPECT_GT(pages[1].width(), pages[1].height());
    ExpectViewIn(pages[0], TRect(50, 75, 777, 587), 0.5, "EMG Sweep");
    ExpectViewIn(pages[0], TRect(50, 607, 777, 1119), 0.5, "EMG Summary");
    // Landscape: 1169 x 827, the narrative over the whole usable area.
    ExpectViewIn(pages[1], TRect(50, 75, 1119, 777), 0.5, "EMG Narrative");
}

// Covers both constructors: a fixed layout whose margins use up the page, and a template that
// finds no window.
TEST(ClyPrintOutTest, ALayoutWithoutRoomOrWithoutItsViewsPrintsNothingAndSaysWhy) {
    auto views = MakeViews({TRect(0, 0, 400, 200)}, {"EMG Sweep"});
    struct Case {
        const char* name;
        TClyPrintOut::TMargins margins;
        bool useTemplate;
        // A part of the expected message, not the whole of it. For the template it is the name in
        // quotes.
        const char* problem;
    };
    TPrintTemplate absent("JVA");
    absent.AddRegion(TPrintRegion("JVA Sweep", 1, 1, 1));
    // 5 + 5 inches exceed the page width of 8.27, and 6 + 6 exceed its height of 11.69.
    const Case cases[] = {
        {"margins wider than the page", {5.0f, 5.0f, 0.5f, 0.5f, 0.0f}, false, "no room"},
        {"margins higher than the page", {0.5f, 0.5f, 6.0f, 6.0f, 0.0f}, false, "no room"},
        {"a template naming no open window", kMargins, true, "\"JVA\""},
    };
    for (const Case& c : cases) {
        const auto pdf = OutputDir() / "nothing-printed.pdf";
        // A file left by an earlier case or run would make the check that no file exists fail for
        // the wrong reason.
        std::filesystem::remove(pdf);
        OWL::TPrinter printer;
        printer.SetOutputFile(pdf.string());
        printer.SetPage(210.0, 297.0, 100);
        std::unique_ptr<TClyPrintOut> printout =
            c.useTemplate ? std::make_unique<TClyPrintOut>(&printer, "T", "H", Pointers(views), c.margins, &absent, "")
                          : std::make_unique<TClyPrintOut>(&printer, 1, "T", "H", Pointers(views), c.margins, 4, false, "");
        EXPECT_FALSE(printer.Print(nullptr, *printout)) << c.name;
        EXPECT_EQ(printer.GetError(), OWL::TPrinter::NoPages) << c.name;
        EXPECT_NE(printout->GetProblem().find(c.problem), std::string::npos) << c.name << ": " << printout->GetProblem();
        EXPECT_FALSE(std::filesystem::exists(pdf)) << c.name;
        // The views are shared by all cases, so the list must still be empty after the last one.
        EXPECT_TRUE(views[0]->PaintedSizes.empty()) << c.name;
    }
}

TEST(ClyPrintOutTest, ATemplateEndsAtItsFirstPageWithoutViews) {
    auto views = MakeViews({TRect(0, 0, 400, 200)}, {"EMG Sweep"});
    TPrintTemplate tpl("EMG");
    tpl.AddRegion(TPrintRegion("EMG Sweep", 1, 1, 1));
    // Page 2 is left out on purpose. Page 3 could be filled, but printing stops at the gap and
    // never gets to it.
    tpl.AddRegion(TPrintRegion("EMG Sweep", 3, 1, 1));
    const auto pdf = OutputDir() / "template-gap.pdf";
    OWL::TPrinter printer;
    printer.SetOutputFile(pdf.string());
    printer.SetPage(210.0, 297.0, 100);
    TClyPrintOut printout(&printer, "T", "", Pointers(views), kMargins, &tpl, "");
    ASSERT_TRUE(printer.Print(nullptr, printout));
    // The setup still announces 3, the highest page in the template, while the file holds a single
    // page.
    EXPECT_EQ(printer.GetSetup().MaxPage, 3);
    QPdfDocument document;
    // The page count means nothing unless the file was loaded, so a failure ends the test here.
    ASSERT_EQ(document.load(QString::fromStdString(pdf.string())), QPdfDocument::Error::None);
    EXPECT_EQ(document.pageCount(), 1);
}
