// The process-wide display settings, the drawing and window functions,
// and the library's module and resources.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "image/BitmapButton.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Scroller.h"
#include "platform/win/Resources.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

using namespace docviewtest;
using OWL::TColor;

namespace {

// Puts the colour table and the display font back after a test.
class SettingsScope {
public:
    // The scope records the settings when it is built, so a test has to declare it before its
    // first setter call. The face is kept as a std::string of its own, so storing another name
    // cannot change the saved one.
    SettingsScope() : face_(FontName()), size_(FontSize()), style_(FontStyle()) { GetColors(colors_); }
    // Being a destructor, this also runs when an ASSERT ends the test early. It covers the colours
    // and the display font only: a test that changes the help path, the program module or the
    // cursor has to put that back itself.
    ~SettingsScope() {
        SetColors(colors_);
        FontName(face_.c_str());
        FontSize(size_);
        FontStyle(style_);
    }

private:
    // The whole table is saved, so changes to single entries, through a setter or through the
    // pointer from GlobalGraphColors, are undone as well.
    TColor colors_[kGraphColorCount];
    std::string face_;
    int size_;
    int style_;
};

// The store is shared by the whole process, so these checks hold only while no earlier test has
// left a changed value behind. A test that alters one of these settings must therefore restore it.
TEST(DisplaySettingsTest, TheStoreStartsWithItsDefaults) {
    const TColor* colors = GlobalGraphColors();
    EXPECT_EQ(colors[kColorBackground], TColor(0, 0, 0));
    EXPECT_EQ(colors[kColorGraphComponents], TColor(255, 255, 255));
    EXPECT_EQ(colors[kColorSummaryView], TColor(216, 216, 216));
    EXPECT_EQ(colors[kColorHorizontalRotation], TColor(255, 0, 150));
    EXPECT_EQ(colors[kColorMasticationOcclusion], TColor(0, 255, 0));
    EXPECT_EQ(GetBackgroundColor(), TColor(0, 0, 0));
    EXPECT_EQ(GetGridColor(), TColor(255, 255, 255));
    EXPECT_STREQ(FontName(), "Arial");
    // The size is used as a font height, and in Windows a negative height measures the characters
    // rather than the whole text cell. The sign is therefore part of the value, and 14 would give
    // a different font size.
    EXPECT_EQ(FontSize(), -14);
    EXPECT_EQ(FontStyle(), 700);
    EXPECT_STREQ(NarrativeFontName(), "Times New Roman");
    EXPECT_EQ(NarrativeFontSize(), -12);
    EXPECT_EQ(NarrativeFontStyle(), 400);
    EXPECT_STREQ(SummaryFontName(), "Arial");
    EXPECT_EQ(SummaryFontSize(), -12);
    EXPECT_EQ(SummaryFontStyle(), 700);
    EXPECT_EQ(GetJVACutoffFrequency(), 300);
    EXPECT_EQ(GetJVAClipFrequency(), 1000);
    EXPECT_EQ(Noisebust_Frequency(), 60);
    EXPECT_EQ(DefaultZoomWidth(), 256);
    EXPECT_EQ(DistanceBetweenMolars(), 50);
    EXPECT_EQ(SlowMotionDelay(), 30);
    EXPECT_EQ(GlobalDefaultNumberOfCycles(), 15);
    EXPECT_DOUBLE_EQ(GlobalStandardDeviationThreshold(), 2.0);
    EXPECT_DOUBLE_EQ(GlobalOcclusalThreshold(), 0.3);
    EXPECT_EQ(GlobalStartingCycleNumber(), 2);
    EXPECT_TRUE(MirrorQuery());
    EXPECT_TRUE(AnteriorToLeft());
    EXPECT_TRUE(VorqBiteRegCursor());
    EXPECT_TRUE(MetronomeFace());
    EXPECT_FALSE(FacesOn());
    EXPECT_FALSE(SpecialLicense());
    EXPECT_FALSE(TScanActive());
    EXPECT_FALSE(FemalePatient());
    // EXPECT_STREQ tells a null pointer from an empty text, so an unset path or name must still
    // come back as a real string of length zero.
    EXPECT_STREQ(WinHelpPath(), "");
    EXPECT_STREQ(DoctorName(), "");
    EXPECT_STREQ(EMG_Extension(), "EMG");
    EXPECT_STREQ(JVA_Extension(), "JVA");
    EXPECT_STREQ(EGN_Extension(), "EGN");
}

TEST(DisplaySettingsTest, ColoursGoInAndOutWhole) {
    SettingsScope restore;
    TColor mine[kGraphColorCount];
    for (int i = 0; i < kGraphColorCount; ++i) {
        // Each entry gets a colour of its own, so entries that are shifted or swapped on the way
        // in or out show up. Entry 5, for example, is (5, 10, 15). The largest component stays
        // within a byte as long as the table has at most 86 entries.
        mine[i] = TColor(i, 2 * i, 3 * i);
    }
    SetColors(mine);
    TColor back[kGraphColorCount];
    GetColors(back);
    for (int i = 0; i < kGraphColorCount; ++i) {
        EXPECT_EQ(back[i], mine[i]) << i;
    }
    SetBackgroundColor(TColor(10, 20, 30));
    // The literal index ties the background setter to its slot in the table, so moving the entry
    // fails here even if setter and getter still agree. The grid colour is tied to slot 22 in the
    // same way below.
    EXPECT_EQ(GlobalGraphColors()[21], TColor(10, 20, 30));
    SetGridColor(TColor(1, 1, 1));
    SetSummaryColor(TColor(2, 2, 2));
    EXPECT_EQ(GetGridColor(), GlobalGraphColors()[22]);
    EXPECT_EQ(GetSummaryColor(), TColor(2, 2, 2));
    // The table is the same writable array every time.
    GlobalGraphColors()[3] = TColor(9, 9, 9);
    // The entry was written through the raw pointer, without a setter. Reading it back through
    // GetColors shows that both work on one table and that no second copy can fall out of step.
    TColor again[kGraphColorCount];
    GetColors(again);
    EXPECT_EQ(again[3], TColor(9, 9, 9));
}

TEST(DisplaySettingsTest, TextSettersCopyTheCallersText) {
    SettingsScope restore;
    char face[] = "Tahoma";
    FontName(face);
    // The caller's buffer is overwritten after the call, so a setter that had kept only the
    // pointer would now report "Other". The new text is shorter than "Tahoma" and fits the array.
    std::strcpy(face, "Other");
    EXPECT_STREQ(FontName(), "Tahoma");
    std::string path = "/srv/help/calyra.hlp";
    WinHelpPath(path);
    path = "changed";
    EXPECT_STREQ(WinHelpPath(), "/srv/help/calyra.hlp");
    // An empty text is stored like any other value and does not mean "leave unchanged". It also
    // returns the path to its default, which SettingsScope does not do.
    WinHelpPath(std::string());
    EXPECT_STREQ(WinHelpPath(), "");
}

TEST(DisplaySettingsTest, TimeStepFollowsTheDisplayedSpan) {
    // The spans sit on both sides of each change of step: 99 still gives 1 and 100 gives 10. Most
    // limits belong to the larger step, but 20000 still gives 1000 and only 20001 moves on to
    // 5000, so that comparison must not be made uniform with the others.
    struct Case {
        long span;
        long step;
    } cases[] = {{0, 1},         {99, 1},         {100, 10},      {399, 10},     {400, 100},
                 {999, 100},     {1000, 250},     {1999, 250},    {2000, 500},   {9999, 500},
                 {10000, 1000},  {20000, 1000},   {20001, 5000},  {59999, 5000}, {60000, 10000},
                 {599999, 10000}, {600000, 100000}};
    for (const Case& c : cases) {
        EXPECT_EQ(TimeStep(c.span), c.step) << c.span;
    }
}

TEST(DisplaySettingsTest, HourglassNestsTheWaitCursor) {
    EnsureQtApp();
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    // A known cursor is set first, so that the last release can be checked to bring back exactly
    // this handle.
    SetCursor(arrow);
    // The show count depends on what ran before, so it is compared with its value at the start and
    // not with a fixed number.
    const int shown = win::CursorShowCount();
    Hourglass(true);
    Hourglass(true);
    // 32514 is the Windows number of the standard wait cursor, IDC_WAIT.
    EXPECT_EQ(win::CursorId(GetCursor()), 32514);
    Hourglass(false);
    EXPECT_EQ(win::CursorId(GetCursor()), 32514); // the inner pair changes nothing
    // This release matches the first call, so only here do the saved cursor and the old show count
    // return.
    Hourglass(false);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(win::CursorShowCount(), shown);
    Hourglass(false); // one too many: nothing happens
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(win::CursorShowCount(), shown);
}

TEST(DisplaySettingsTest, SetupDcPutsTheOriginBottomLeftWithYUpward) {
    EnsureQtApp();
    Canvas canvas(100, 50);
    OWL::TRect client(0, 0, 100, 50);
    SetupDC(canvas.DC(), client);
    OWL::TPoint corner(0, 0);
    canvas.DC().LPtoDP(&corner);
    // Device y is 50 minus logical y, so the origin lands on the lower edge, one row below the
    // last pixel row, 49.
    EXPECT_EQ(corner, OWL::TPoint(0, 50));
    // Logical y 0 would fall on row 50, outside the canvas, so the lowest row that can be tested
    // is reached with y 1. In the same way 49 lands on row 1.
    canvas.DC().SetPixel(10, 1, TColor::Black);
    canvas.DC().SetPixel(20, 49, TColor(255, 0, 0));
    EXPECT_EQ(canvas.At(10, 49), TColor::Black);
    EXPECT_EQ(canvas.At(20, 1), TColor(255, 0, 0));
}

TEST(DisplaySettingsTest, SetupDcFlipsAPrintersExtentInPlace) {
    EnsureQtApp();
    const std::filesystem::path pdf = ScratchFolder("setupdc") / "page.pdf";
    OWL::TPrintDC printer(pdf.string(), 72);
    printer.StartDoc("SetupDC");
    printer.StartPage();
    // The mapping mode has to come before the extents, because Windows ignores extent calls in the
    // fixed modes.
    printer.SetMapMode(MM_ANISOTROPIC);
    printer.SetWindowExt(OWL::TSize(1000, 500));
    printer.SetViewportExt(OWL::TSize(400, 200));
    // This rectangle is deliberately unlike the page. The results below follow from the extents
    // already set on the printer, so a SetupDC that took its size from the rectangle would fail.
    OWL::TRect ignored(0, 0, 10, 10);
    SetupDC(printer, ignored);
    EXPECT_EQ(printer.GetWindowExt(), OWL::TSize(1000, -500));
    EXPECT_EQ(printer.GetWindowOrg(), OWL::TPoint(0, 500));
    EXPECT_EQ(printer.GetViewportExt(), OWL::TSize(400, 200));
    // With the origin at 500 and a height of -500 onto 200 device units, y 0 gives (0 - 500) * 200
    // / -500 = 200 and y 500 gives 0. The x axis is only scaled, 1000 to 400.
    OWL::TPoint points[2] = {{0, 0}, {1000, 500}};
    printer.LPtoDP(points, 2);
    EXPECT_EQ(points[0], OWL::TPoint(0, 200));
    EXPECT_EQ(points[1], OWL::TPoint(400, 0));
    printer.EndPage();
    printer.EndDoc();
}

TEST(DisplaySettingsTest, MoveDialogCentresOverTheWindowOrAlignsTheCorner) {
    EnsureQtApp();
    OWL::TWindow over(nullptr, "Over");
    over.Attr.X = 100;
    over.Attr.Y = 100;
    over.Attr.W = 400;
    over.Attr.H = 300;
    ASSERT_TRUE(over.Create());
    struct Case {
        int width;
        // The first dialog is smaller than the window and is centred: nominally 400 - 200 leaves
        // 200, so it starts 100 to the right of the window's left edge. The second is larger both
        // ways, and centring would push its corner outside the window, so the corners are aligned
        // instead.
        int height;
    } cases[] = {{200, 100}, {600, 500}};
    for (const Case& c : cases) {
        OWL::TDialog dialog(&over, 0, &clydocvw::Module());
        ASSERT_TRUE(dialog.Create());
        dialog.MoveWindow(0, 0, c.width, c.height);
        // The expected place is worked out from measured rectangles, so it holds even if the
        // window system did not grant the exact sizes asked for.
        const OWL::TRect box = over.GetWindowRect();
        const OWL::TRect before = dialog.GetWindowRect();
        MoveDialog(&over, &dialog, SWP_NOACTIVATE);
        const OWL::TRect after = dialog.GetWindowRect();
        const int dx = box.Width() - before.Width();
        const int dy = box.Height() - before.Height();
        EXPECT_EQ(after.left, dx > 0 ? box.left + dx / 2 : box.left) << c.width;
        EXPECT_EQ(after.top, dy > 0 ? box.top + dy / 2 : box.top) << c.width;
        EXPECT_EQ(after.Size(), before.Size());
        dialog.Destroy();
    }
}

TEST(DisplaySettingsTest, MinimisingChildrenKeepsTheOneNamedAndBringToFrontRestores) {
    EnsureQtApp();
    OWL::TMDIFrame frame("Frame", 0);
    frame.Attr.W = 800;
    frame.Attr.H = 600;
    ASSERT_TRUE(frame.Create());
    OWL::TMDIClient* client = frame.GetClientWindow();
    auto* first = new OWL::TMDIChild(*client, "First", new OWL::TWindow(nullptr));
    auto* second = new OWL::TMDIChild(*client, "Second", new OWL::TWindow(nullptr));
    auto* third = new OWL::TMDIChild(*client, "Third", new OWL::TWindow(nullptr));
    ASSERT_TRUE(first->Create() && second->Create() && third->Create());
    // Held as a TWindow pointer, so the address passed along is that of the base part, which in
    // C++ need not equal the address of the TMDIChild.
    OWL::TWindow* keep = second;
    client->ForEach(DoMinimizeChildren, keep);
    ProcessEvents();
    EXPECT_TRUE(first->IsIconic());
    EXPECT_FALSE(second->IsIconic());
    EXPECT_TRUE(third->IsIconic());
    BringToFront(first);
    ProcessEvents();
    EXPECT_FALSE(first->IsIconic());
    // With no window named, no child is spared, so the one kept open above is minimised too.
    client->ForEach(DoMinimizeChildren, nullptr);
    ProcessEvents();
    EXPECT_TRUE(second->IsIconic());
}

TEST(DisplaySettingsTest, AdjustScrollerFitsTheScrollerToTheOverflow) {
    EnsureQtApp();
    OWL::TWindow window(nullptr, "text");
    // Both scroll bar styles are set before Create, so the window has the bars that AdjustScroller
    // shows and hides.
    window.Attr.Style |= WS_VSCROLL | WS_HSCROLL;
    window.Attr.X = window.Attr.Y = 0;
    window.Attr.W = 300;
    window.Attr.H = 200;
    window.Scroller = new OWL::TScroller(&window, 1, 1, 100, 100);
    ASSERT_TRUE(window.Create());
    ProcessEvents();
    struct Case {
        int width;
        int height;
    };
    // Larger in both directions, wider only, and fitting (negative overflow).
    for (const Case& c : {Case{1000, 700}, Case{520, 40}, Case{30, 20}}) {
        // The client area is measured anew on each pass and before the call, because bars shown or
        // hidden by the previous pass change its size.
        const OWL::TRect client = window.GetClientRect();
        const int dx = c.width - client.Width();
        const int dy = c.height - client.Height();
        AdjustScroller(&window, c.width, c.height);
        const OWL::TScroller& scroller = *window.Scroller;
        EXPECT_EQ(scroller.XPage, dx / 3) << c.width;
        EXPECT_EQ(scroller.YPage, dy / 3) << c.width;
        // The page is cut to a whole number before it is multiplied. An overflow of 700 gives a
        // page of 233 and a range of 932, where 4 * 700 / 3 would give 933.
        EXPECT_EQ(scroller.XRange, 4 * (dx / 3)) << c.width;
        EXPECT_EQ(scroller.YRange, 4 * (dy / 3)) << c.width;
        // A bar appears only once the page reaches 1, which takes an overflow of at least 3
        // pixels. A negative overflow keeps its negative page and range and hides the bar.
        EXPECT_EQ(window.IsScrollBarVisible(SB_HORZ), dx / 3 > 0) << c.width;
        EXPECT_EQ(window.IsScrollBarVisible(SB_VERT), dy / 3 > 0) << c.width;
        ProcessEvents();
    }
    // Content that fits leaves nothing to scroll.
    window.Scroller->ScrollBy(50, 50);
    // The last case left negative ranges, and the scroll by 50 must still end at 0 and not at a
    // negative position.
    EXPECT_EQ(window.Scroller->XPos, 0);
    EXPECT_EQ(window.Scroller->YPos, 0);
    // A window without a scroller is left alone.
    OWL::TWindow plain(nullptr, "plain");
    AdjustScroller(&plain, 100, 100);
    AdjustScroller(nullptr, 100, 100);
}

TEST(DisplaySettingsTest, LastErrorMessageIsTheSystemsText) {
    errno = 0;
    EXPECT_EQ(GetLastErrorMessage(), std::strerror(0));
    // errno is set directly before the call, since other library calls in between could change it.
    errno = ENOENT;
    EXPECT_EQ(GetLastErrorMessage(), std::strerror(ENOENT));
}

TEST(DisplaySettingsTest, TheProgramsModuleGivesTheSharedStrings) {
    OWL::TModule* before = GetClyModule();
    {
        AppStringsScope strings;
        EXPECT_EQ(GetClyModule(), &AppStrings());
        EXPECT_EQ(clydocvw::LoadAppString(clydocvw::IDS_SLANT), "Slant");
        // The micro sign is the single byte B5, as in Windows-1252, and not the two bytes of
        // UTF-8. The V is not a hexadecimal digit, so it ends the escape.
        EXPECT_EQ(clydocvw::LoadAppString(clydocvw::IDS_MICROVOLT), "\xB5V");
    }
    EXPECT_EQ(GetClyModule(), before);
    // Without a module, loading a string gives an empty text and does not fail. No scope object
    // guards this change, so the old module is put back by hand below.
    SetClyModule(nullptr);
    EXPECT_EQ(clydocvw::LoadAppString(clydocvw::IDS_SLANT), "");
    SetClyModule(before);
}

TEST(DocViewModuleTest, MaskedButtonsPaintTheGraphBackground) {
    SettingsScope restore;
    SetBackgroundColor(TColor(12, 34, 56));
    EXPECT_EQ(clydib::ButtonBackgroundColor(), TColor(12, 34, 56));
}

TEST(DocViewModuleTest, TheViewMenusAndAcceleratorsAreThere) {
    win::ResourceModule& r = clydocvw::Module().GetResources();
    const win::MenuTemplate* sweep = r.FindMenu(clydocvw::kSweepViewMenu);
    ASSERT_NE(sweep, nullptr);
    ASSERT_EQ(sweep->items.size(), 1u);
    const win::MenuItemTemplate& options = sweep->items[0];
    EXPECT_EQ(options.text, "&Options");
    std::vector<UINT> ids;
    for (const auto& item : options.children) {
        ids.push_back(item.id);
    }
    // The zeros are entries without a command: two submenus at places 2 and 3 and a separator at
    // place 4. The checks below use these places as indexes, so a new item changes both.
    EXPECT_EQ(ids, (std::vector<UINT>{121, 23577, 0, 0, 0, 23555, 23550, 23551, 23552, 23553, 23554}));
    EXPECT_EQ(options.children[2].text, "Vertical &Scale");
    EXPECT_EQ(options.children[2].children.size(), 6u);
    EXPECT_EQ(options.children[3].children[3].text, "1/8 Speed");
    EXPECT_TRUE(options.children[4].separator);
    // The text after the tab only displays a key. The binding itself is in the accelerator table,
    // where F5 must lead to the same command, 23555.
    EXPECT_EQ(options.children[5].text, "Zoom &Width\tF5");
    // The zoom items start grayed; the enablers decide once the menu shows.
    OWL::TMenu menu(clydocvw::Module(), clydocvw::kSweepViewMenu);
    ASSERT_TRUE(menu.IsValid());
    for (UINT id : {23555u, 23550u, 23551u, 23552u, 23553u, 23554u}) {
        EXPECT_EQ(menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED)) << id;
    }
    EXPECT_EQ(menu.GetMenuState(23577, MF_BYCOMMAND) & MF_GRAYED, 0u) << "grid";
    const auto* keys = r.FindAccelerators(clydocvw::kSweepViewAccelerators);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->size(), 5u);
    EXPECT_EQ((*keys)[0].key, VK_F5);
    EXPECT_EQ((*keys)[0].command, 23555);
    EXPECT_EQ((*keys)[4].key, VK_F9);
    EXPECT_EQ((*keys)[4].command, 23554);

    const win::MenuTemplate* zoom = r.FindMenu(clydocvw::kZoomViewMenu);
    ASSERT_NE(zoom, nullptr);
    const auto& zoomItems = zoom->items[0].children;
    ASSERT_EQ(zoomItems.size(), 3u);
    EXPECT_EQ(zoomItems[0].children.size(), 5u); // no 20X in the zoom view
    EXPECT_EQ(zoomItems[1].id, 341u);
    EXPECT_EQ(zoomItems[2].id, 23577u);

    const win::DialogTemplate* bar = r.FindDialog(clydocvw::kLabelBarDialog);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->style, 0x50810040u);
    // Dialog templates measure in dialog units, which depend on the dialog's font, so these are
    // not pixel sizes.
    EXPECT_EQ(bar->cx, 100);
    EXPECT_EQ(bar->cy, 20);
}

TEST(DocViewModuleTest, MaskPatternsAreADiagonalAndItsInverse) {
    EnsureQtApp();
    OWL::TBitmap diagonal(clydocvw::Module(), clydocvw::kMaskPatternDiagonal);
    OWL::TBitmap inverse(clydocvw::Module(), clydocvw::kMaskPatternInverse);
    ASSERT_TRUE(diagonal.IsValid());
    ASSERT_TRUE(inverse.IsValid());
    EXPECT_EQ(diagonal.Size(), OWL::TSize(8, 8));
    EXPECT_EQ(diagonal.BitsPixel(), 1);
    OWL::TMemoryDC a(diagonal);
    OWL::TMemoryDC b(inverse);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool set = a.GetPixel(x, y) == TColor::White;
            // Only the 8 pixels with x equal to y are white out of 64, running from the top left
            // to the bottom right.
            EXPECT_EQ(set, x == y) << x << "," << y;
            EXPECT_NE(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
        }
    }
    OWL::TBitmap normal(clydocvw::Module(), clydocvw::kLabelButtonNormal);
    OWL::TBitmap pressed(clydocvw::Module(), clydocvw::kLabelButtonPressed);
    EXPECT_EQ(normal.Size(), OWL::TSize(20, 20));
    EXPECT_EQ(pressed.Size(), OWL::TSize(20, 20));
}

} // namespace
