// The chewing pattern view on an analysis: its first paint, settings,
// scale buttons and dialogs, classification by the tiles, an analysis
// whose pattern is deleted, the SD bands, the paced slow redraw and its
// Esc, the orientation switch and the copies.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/MasticationTestSupport.h"
#include "tests/views/mastication/PatternTestSupport.h"

#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "image/BitmapButton.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/Dialog.h"
#include "platform/win/Registry.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"
#include "views/mastication/ACPGraph.h"
#include "views/mastication/ChewingPatternView.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/PatternArtwork.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using viewtest::Enabled;
using viewtest::OpenView;
using viewtest::ClipboardText;
using OWL::TColor;
using OWL::TPoint;
using namespace clychwvw;

// The patient's pattern a little beside the normal one, so both show.
const patterntest::PatternShape kShown{1.0, 1.5, 0.0};

// Gives the tests the view's client rectangle, which Inside() needs to turn the hot areas upside
// down. The fixture's template is built on this type, so a view made through that template can be
// cast back to it.
class PatternProbe : public TChewingPatternView {
public:
    explicit PatternProbe(TMasticationDocument& doc, OWL::TWindow* parent = nullptr)
        : TChewingPatternView(doc, parent) {}
    using TChewingPatternView::ClientRect;
};

// Runs `driver` for every dialog while alive.
class DialogScope {
public:
    // Setting a driver hands back the one before it, which is kept here. Nested scopes therefore
    // unwind in the right order.
    explicit DialogScope(std::function<void(OWL::TDialog&)> driver)
        : previous_(OWL::SetDialogDriver(std::move(driver))) {}
    // The drivers capture locals of the test by reference, so the old driver must be back before
    // those locals go. That is why the tests put each scope in its own braces.
    ~DialogScope() { OWL::SetDialogDriver(previous_); }

private:
    OWL::TDialogDriver previous_;
};

// Holds the template and the current analysis for one test. Each Open() replaces the analysis, so
// pointers into the document of an earlier Open() must not be used afterwards.
class ChewingPatternViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        // The orientation is shared by the whole program and not kept in a view or document. It is
        // set here and again in TearDown(), so a test that turns it cannot change the tiles or
        // graphs of the next one.
        AnteriorToLeft(true);
        FacesOn(false);
        // The tests judge the picture by counting pixels of given colours, so the background must
        // be the same in each run.
        SetBackgroundColor(TColor::Black);
        app_->GetDocManager()->AttachTemplate(patternTemplate_);
    }
    void TearDown() override {
        AnteriorToLeft(true);
        viewtest::ViewTest::TearDown();
    }

    // Builds the analysis, gives it its pattern and template and only then opens the view, so that
    // the first paint already has everything. The size of 900 by 600 is relied on by the tests
    // that name fixed corners or pixel regions. Without a pattern the document stays as
    // MakeAnalysis() left it.
    PatternProbe* Open(bool leftSide = true, bool withPattern = true) {
        analysis_ = patterntest::MakeAnalysis(leftSide, withPattern);
        if (withPattern) {
            analysis_.Document->SetPattern(kShown);
        }
        analysis_.Document->SetTemplate(&patternTemplate_);
        return OpenView<PatternProbe>(*app_, *analysis_.Document, patternTemplate_, 900, 600);
    }

    // Each setting has a key of its own below "Mastication", and its text is that key's default
    // value. So the name ends the path and the value name is null.
    static void WriteSetting(const char* name, const char* value) {
        HKEY key = nullptr;
        const std::string path = RegistryRootKey + "\\Mastication\\" + name;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The length counts the closing zero, as a REG_SZ value requires: "3.50" is stored as 5
        // bytes.
        RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                      static_cast<DWORD>(std::strlen(value) + 1));
        RegCloseKey(key);
    }
    // Gives back the stored text, or "(missing)" when the key or its value can't be read, so a
    // comparison fails with a readable message.
    static std::string ReadSetting(const char* name) {
        HKEY key = nullptr;
        const std::string path = RegistryRootKey + "\\Mastication\\" + name;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return "(missing)";
        }
        char buffer[20] = {};
        // One byte less than the buffer is offered. The buffer starts zeroed, so even 19 bytes
        // stored without a closing zero end as a proper string. Longer data makes the query fail
        // and counts as missing.
        DWORD size = sizeof buffer - 1;
        const bool read = RegQueryValueEx(key, nullptr, nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        return read ? buffer : "(missing)";
    }

    // A client point (y downward) in the middle of a hot area.
    static TPoint Inside(PatternProbe& view, int area) {
        // Hot areas are measured with y upward from the bottom of the client area, mouse points
        // with y downward from the top. The middle is therefore subtracted from the client bottom:
        // with a bottom of 600, a middle at height 450 becomes y = 150.
        const OWL::TRect& r = view.GetHitRect(area);
        return TPoint((r.left + r.right) / 2, view.ClientRect.bottom - (r.top + r.bottom) / 2);
    }

    // Adds up the pixels in the two curve colours, 24 and 25, within x 100 to 899 and y 25 to 524.
    // Zero means that no part of the patient's pattern is drawn there.
    int PatternInk(PatternProbe& view) {
        return Count(view, GlobalGraphColors()[24], QRect(100, 25, 800, 500)) +
               Count(view, GlobalGraphColors()[25], QRect(100, 25, 800, 500));
    }

    using PatternTemplate = OWL::TDocTemplateT<TMasticationDocument, PatternProbe>;
    // Declared before the analysis, whose document points to it. Members are destroyed in reverse
    // order, so the template outlives the analysis.
    PatternTemplate patternTemplate_{"Average Chewing Pattern", "ACP", nullptr, nullptr, 0};
    patterntest::Analysis analysis_;
};

TEST_F(ChewingPatternViewTest, TheFirstPaintShowsThePatternWithItsHotAreasAndArrows) {
    PatternProbe* view = Open();
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "chewing_pattern_view.png");
    viewtest::SaveScreenPng(*view, "mastication/chewing_pattern_view_screen.png");
    EXPECT_STREQ(view->GetViewName(), "Average Chewing Pattern");
    ASSERT_NE(view->GetGraph(), nullptr);
    // The same scale and units that the settings test expects when the stored text is zero or
    // unreadable.
    EXPECT_EQ(view->GetScaleFactor(), 2.0);
    EXPECT_EQ(view->GetUnits(), 5);
    EXPECT_GT(PatternInk(*view), 200);
    // A round trip through both directions of y: the middle of each area, turned into a client
    // point, must be found again as that same area. It would also fail if another area covered
    // that middle and was found first.
    for (int area = 0; area < TChewingPatternView::HotAreas; ++area) {
        EXPECT_FALSE(view->GetHitRect(area).IsEmpty()) << area;
        EXPECT_EQ(view->HitArea(Inside(*view, area)), area);
    }
    EXPECT_EQ(view->HitArea(TPoint(5, 5)), -1);
    // The pointing hand over a hot area, the arrow elsewhere.
    view->EvMouseMove(0, Inside(*view, TChewingPatternView::Sagittal));
    EXPECT_TRUE(view->IsHandCursor());
    EXPECT_EQ(win::CursorId(::GetCursor()), 32649);
    view->EvMouseMove(0, TPoint(5, 5));
    EXPECT_FALSE(view->IsHandCursor());
    EXPECT_EQ(win::CursorId(::GetCursor()), 32512);
    // The arrows stacked in the lower-right corner, up above down.
    const OWL::TRect up = view->GetScaleUpButton()->GetWindowRect();
    const OWL::TRect down = view->GetScaleDownButton()->GetWindowRect();
    EXPECT_EQ(up.Width(), kArrowSize);
    EXPECT_EQ(down.top, up.bottom);
    // GetWindowRect() answers in screen coordinates, so the client corner is converted before the
    // two are compared.
    TPoint corner(900, 600);
    view->ClientToScreen(corner);
    EXPECT_EQ(down.right, corner.x);
    EXPECT_EQ(down.bottom, corner.y);

    EXPECT_TRUE(Enabled(*view, CM_ACP_SCALE));
    EXPECT_TRUE(Enabled(*view, clydocvw::CM_EDITCOPY));
    view->SendMessage(WM_COMMAND, clydocvw::CM_EDITCOPY, 0);
    OWL::TClipboard clipboard(nullptr);
    EXPECT_TRUE(clipboard.IsClipboardFormatAvailable(CF_DIB));
}

TEST_F(ChewingPatternViewTest, StoredSettingsAreReadWithTheirDefaults) {
    // Each setting is judged on its own. Zero, empty and unreadable texts give 2.0 and 5, and so
    // does a scale that is positive but tiny: "0.001" becomes 2.0 while the units of 3 beside it
    // are kept.
    struct Case {
        const char* scale;
        const char* units;
        double scaleFactor;
        int unitsValue;
    } cases[] = {
        {"3.50", "7", 3.5, 7}, {"0", "0", 2.0, 5},     {"", "", 2.0, 5},
        {"abc", "x", 2.0, 5},  {"0.001", "3", 2.0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.scale << "' '" << c.units << "'");
        // Both values are written before the view is opened, because the test expects a new view
        // to start with them.
        WriteSetting("Scale", c.scale);
        WriteSetting("Units", c.units);
        PatternProbe* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetScaleFactor(), c.scaleFactor);
        EXPECT_EQ(view->GetUnits(), c.unitsValue);
        EXPECT_EQ(view->GetGraph()->GetScaleFactor(), c.scaleFactor);
    }
}

TEST_F(ChewingPatternViewTest, TheArrowsStepTheScaleWithinOneToTenAndTheDialogsStoreIt) {
    // Starting at 9.5 puts the upper limit within the first step: the first click ends at 10.0 and
    // the second must stay there.
    WriteSetting("Scale", "9.50");
    PatternProbe* view = Open();
    ASSERT_NE(view, nullptr);
    struct Step {
        UINT command;
        double after;
    } steps[] = {{CM_ACP_SCALEUP, 10.0}, {CM_ACP_SCALEUP, 10.0}};
    for (const Step& s : steps) {
        view->SendMessage(WM_COMMAND, s.command, 0);
        EXPECT_EQ(view->GetScaleFactor(), s.after);
    }
    EXPECT_EQ(view->GetGraph(), nullptr); // dropped by the change
    // The changed scale only drops the graph. The next paint builds a new one, so GetGraph() may
    // not be followed before this repaint.
    Repaint(*view);
    EXPECT_EQ(view->GetGraph()->GetScaleFactor(), 10.0);
    // The buttons change this view only.
    EXPECT_EQ(ReadSetting("Scale"), "9.50");

    // The dialog accepts 0.5; the down arrow stops at 1.0.
    std::string shown;
    {
        DialogScope scope([&](OWL::TDialog& dialog) {
            auto* edit = dynamic_cast<OWL::TEdit*>(dialog.ChildWithId(kNumberEditId));
            ASSERT_NE(edit, nullptr);
            shown = edit->GetText();
            edit->SetText("1.5");
            dialog.CloseWindow(IDOK);
        });
        view->SendMessage(WM_COMMAND, CM_ACP_SCALE, 0);
    }
    // The dialog starts from the view's current scale and not from the stored "9.50". It shows 10
    // without decimals, while the accepted 1.5 is stored with two, as "1.50".
    EXPECT_EQ(shown, "10");
    EXPECT_EQ(view->GetScaleFactor(), 1.5);
    EXPECT_EQ(ReadSetting("Scale"), "1.50");
    // The first step down from 1.5 meets the lower limit at 1.0, and the second shows that the
    // scale stays there.
    view->SendMessage(WM_COMMAND, CM_ACP_SCALEDOWN, 0);
    EXPECT_EQ(view->GetScaleFactor(), 1.0);
    view->SendMessage(WM_COMMAND, CM_ACP_SCALEDOWN, 0);
    EXPECT_EQ(view->GetScaleFactor(), 1.0);

    {
        DialogScope scope([&](OWL::TDialog& dialog) {
            dynamic_cast<OWL::TEdit*>(dialog.ChildWithId(kNumberEditId))->SetText("8");
            dialog.CloseWindow(IDOK);
        });
        view->SendMessage(WM_COMMAND, CM_ACP_UNITS, 0);
    }
    EXPECT_EQ(view->GetUnits(), 8);
    EXPECT_EQ(ReadSetting("Units"), "8");
}

TEST_F(ChewingPatternViewTest, AClickOnAPlotOffersItsTilesAndTheChosenTileSetsTheClass) {
    PatternProbe* view = Open();
    ASSERT_NE(view, nullptr);
    // The result is the number the dialog is closed with: 100 stands for the first tile, 101 for
    // the second and so on. Closing the frontal dialog with 102 therefore sets the third class,
    // ClassF3. The class index is the plot's place in PatternClass().
    struct Case {
        int area;
        int result;
        int tiles;
        TPoint clientSize;
        int classIndex;
        TCycleClass expected;
    } cases[] = {
        {TChewingPatternView::Frontal, 102, 4, {300, 324}, 0, ClassF3},
        {TChewingPatternView::Sagittal, 101, 2, {150, 324}, 1, ClassS2},
        {TChewingPatternView::Horizontal, 100, 2, {300, 162}, 2, ClassH1},
        {TChewingPatternView::OpeningVelocity, 101, 3, {450, 162}, 3, ClassOV2},
        {TChewingPatternView::ClosingVelocity, 102, 3, {450, 162}, 4, ClassCV3},
    };
    viewtest::EventListener* listener = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        // Fresh for each case, so that a dialog which fails to open can't pass with the numbers of
        // the case before.
        int tiles = 0;
        TPoint size;
        {
            DialogScope scope([&](OWL::TDialog& dialog) {
                auto& tileDialog = dynamic_cast<TTileDialog&>(dialog);
                tiles = tileDialog.GetTileCount();
                size = tileDialog.GetClientSize();
                // Each tile at its offset, the dialog as wide as the tiles.
                EXPECT_EQ(tileDialog.GetClientRect().Width(), size.x);
                EXPECT_EQ(tileDialog.GetClientRect().Height(), size.y);
                for (int i = 0; i < tiles; ++i) {
                    // Both corners are taken to screen coordinates, so that their difference is
                    // the tile's place inside the dialog's client area.
                    TPoint corner(0, 0);
                    tileDialog.GetButton(i)->ClientToScreen(corner);
                    TPoint dialogCorner(0, 0);
                    tileDialog.ClientToScreen(dialogCorner);
                    EXPECT_EQ(corner.x - dialogCorner.x, tileDialog.GetOffset(i).x);
                    EXPECT_EQ(corner.y - dialogCorner.y, tileDialog.GetOffset(i).y);
                }
                if (c.area == TChewingPatternView::Frontal) {
                    chewtest::SavePng(tileDialog.GetWidget()->grab().toImage(),
                                      "chewing_pattern_frontal_tiles.png");
                }
                dialog.CloseWindow(c.result);
            });
            view->EvLButtonDown(0, Inside(*view, c.area));
        }
        EXPECT_EQ(tiles, c.tiles);
        // With tiles of 150 by 162, four frontal tiles make two rows of two (300 by 324), two
        // sagittal ones a column (150 by 324), two horizontal ones a row (300 by 162) and three
        // velocity tiles a row (450 by 162).
        EXPECT_EQ(size, c.clientSize);
        EXPECT_EQ(analysis_.Document->PatternClass(c.classIndex), c.expected);
    }
    EXPECT_TRUE(analysis_.Document->IsDirty());
    (void)listener;

    // Cancelled: no class changes, but the views still hear 101.
    auto* events = new viewtest::EventListener(*analysis_.Document);
    {
        DialogScope scope([](OWL::TDialog& dialog) { dialog.CloseWindow(IDCANCEL); });
        view->EvLButtonDown(0, Inside(*view, TChewingPatternView::Frontal));
    }
    // Still the class chosen in the first case of the table.
    EXPECT_EQ(analysis_.Document->FrontalClass(), ClassF3);
    EXPECT_EQ(events->Items(101).size(), 1u);

    // Outside the areas nothing opens.
    int opened = 0;
    {
        // A dialog opened by mistake is counted and closed at once, so the test can go on to
        // report it.
        DialogScope scope([&](OWL::TDialog& dialog) {
            ++opened;
            dialog.CloseWindow(IDCANCEL);
        });
        view->EvLButtonDown(0, TPoint(5, 5));
    }
    EXPECT_EQ(opened, 0);
}

TEST_F(ChewingPatternViewTest, TheTilesFollowTheChewingSideAndTheOrientation) {
    using V = TChewingPatternView;
    // The frontal and horizontal rows change the chewing side under one orientation, and the
    // sagittal rows change the orientation for one side. Each pair must give different bitmaps.
    struct Case {
        int area;
        bool left;
        bool anteriorToLeft;
        std::vector<UINT> bitmaps;
    } cases[] = {
        {V::Frontal, true, true, {4037, 4038, 4039, 4040}},
        {V::Frontal, false, true, {4051, 4052, 4053, 4054}},
        {V::Horizontal, true, true, {4043, 4044}},
        {V::Horizontal, false, true, {4055, 4056}},
        {V::Sagittal, true, true, {4041, 4042}},
        {V::Sagittal, true, false, {4085, 4086}},
        {V::OpeningVelocity, false, false, {4045, 4046, 4047}},
        {V::ClosingVelocity, true, true, {4048, 4049, 4050}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area << " " << c.left << " " << c.anteriorToLeft);
        // TileBitmaps() takes the side as an argument but reads the orientation from the shared
        // setting, which must be in place before the call.
        AnteriorToLeft(c.anteriorToLeft);
        EXPECT_EQ(V::TileBitmaps(c.area, c.left), c.bitmaps);
        for (UINT id : c.bitmaps) {
            OWL::TBitmap bitmap(clychwvw::Module(), id);
            ASSERT_TRUE(bitmap.IsValid());
            EXPECT_EQ(bitmap.Width(), 150);
            EXPECT_EQ(bitmap.Height(), 162);
        }
    }
}

TEST_F(ChewingPatternViewTest, EachTileDrawsItsFamilyAndTheMirroredTilesSwapSides) {
    // All tiles on one sheet: the plain set above, the mirrored one below.
    QImage sheet(14 * kTileWidth, 2 * kTileHeight, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    auto tile = [](int patternClass, bool mirrored) {
        const std::vector<BYTE> file = ClassTileFile(patternClass, mirrored);
        return QImage::fromData(file.data(), static_cast<int>(file.size()), "BMP")
            .convertToFormat(QImage::Format_RGB32);
    };
    // Closing (blue) ink left and right of a tile's middle.
    auto blueSides = [](const QImage& image, int& left, int& right) {
        left = right = 0;
        // The lowest 30 rows are left out because the tile's name stands there.
        for (int y = 0; y < kTileHeight - 30; ++y) {
            for (int x = 0; x < kTileWidth; ++x) {
                const QRgb p = image.pixel(x, y);
                // Takes strong blue with little red or green, which leaves out the white ground
                // and black lines.
                if (qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60) {
                    (x < kTileWidth / 2 ? left : right) += 1;
                }
            }
        }
    };
    // The classes are numbered through all plots: 4 frontal, 2 sagittal, 2 horizontal and 3 for
    // each velocity make 14.
    for (int c = 1; c <= 14; ++c) {
        SCOPED_TRACE(c);
        const QImage plain = tile(c, false);
        const QImage mirrored = tile(c, true);
        ASSERT_EQ(plain.size(), QSize(kTileWidth, kTileHeight));
        for (int x = 0; x < kTileWidth; ++x) {
            for (int y = 0; y < kTileHeight; ++y) {
                // Class c fills column c - 1 of the sheet, so with tiles 150 wide class 3 starts
                // at x = 300. The mirrored tile goes one tile height lower in the same column.
                sheet.setPixel((c - 1) * kTileWidth + x, y, plain.pixel(x, y));
                sheet.setPixel((c - 1) * kTileWidth + x, kTileHeight + y, mirrored.pixel(x, y));
            }
        }
        // The name's ink in the lower-left corner.
        int name = 0;
        for (int x = 6; x < 80; ++x) {
            for (int y = kTileHeight - 27; y < kTileHeight - 6; ++y) {
                name += qGray(plain.pixel(x, y)) < 60 ? 1 : 0;
            }
        }
        EXPECT_GT(name, 100);
    }
    chewtest::SavePng(sheet, "chewing_pattern_tiles.png");
    // F-1 closes from the chewing side: right for a left-side chewer,
    // left in the mirrored tile.
    int left = 0;
    int right = 0;
    blueSides(tile(1, false), left, right);
    // A threefold surplus is asked for, so the few pixels of a stroke that crosses the middle
    // don't decide the result.
    EXPECT_GT(right, 3 * left);
    blueSides(tile(1, true), left, right);
    EXPECT_GT(left, 3 * right);
}

TEST_F(ChewingPatternViewTest, AnAnalysisWhosePatternWasDeletedShowsNoPatternAndOffersNothing) {
    PatternProbe* view = Open();
    ASSERT_NE(view, nullptr);
    // Shows that there was ink to lose; otherwise the zero after the deletion would prove nothing.
    ASSERT_GT(PatternInk(*view), 200);
    // A reject in the main view deleted the pattern and told the views.
    analysis_.Document->DropPattern();
    analysis_.Document->NotifyViews(vnDataChanged, 0);
    Repaint(*view);
    EXPECT_EQ(PatternInk(*view), 0);
    for (UINT id : {CM_ACP_SCALE, CM_ACP_UNITS, static_cast<UINT>(clydocvw::CM_EDITCOPY)}) {
        EXPECT_FALSE(Enabled(*view, id)) << id;
    }
    int opened = 0;
    {
        DialogScope scope([&](OWL::TDialog& dialog) {
            ++opened;
            dialog.CloseWindow(IDCANCEL);
        });
        view->EvLButtonDown(0, Inside(*view, TChewingPatternView::Frontal));
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(view->CopyText(CM_ACP_COPYVERTICALAVE), "");
    {
        // Emptied so that a picture from an earlier copy can't be taken for a new one. The braces
        // close the clipboard again before the view is asked to copy.
        OWL::TClipboard clipboard(view->GetHandle());
        clipboard.EmptyClipboard();
    }
    EXPECT_EQ(view->SendMessage(clydocvw::WM_COPYVIEW, 0, 0), 0);
    view->SendMessage(WM_COMMAND, clydocvw::CM_EDITCOPY, 0);
    EXPECT_FALSE(OWL::TClipboard(nullptr).IsClipboardFormatAvailable(CF_DIB));
    chewtest::SavePng(*view->GetBackBuffer(), "chewing_pattern_view_no_pattern.png");

    // The pattern computed again: shown again.
    analysis_.Document->SetPattern(kShown);
    analysis_.Document->NotifyViews(vnDataChanged, 0);
    Repaint(*view);
    EXPECT_GT(PatternInk(*view), 200);
    EXPECT_TRUE(Enabled(*view, CM_ACP_SCALE));
}

TEST_F(ChewingPatternViewTest, F8StepsTheBandsThroughItsFourModes) {
    PatternProbe* view = Open();
    ASSERT_NE(view, nullptr);
    const TColor band(76, 76, 76);
    const QRect plots(0, 25, 900, 500);
    // Other parts of the plots may use the same grey, so the count without bands is the base for
    // the comparisons below.
    const int none = Count(*view, band, plots);
    // F8 goes from 0 through 1, 2 and 3 and then back to 0.
    for (int expected : {1, 2, 3, 0}) {
        PressKey(*view, Qt::Key_F8);
        Repaint(*view);
        EXPECT_EQ(view->GetSDMode(), expected);
        EXPECT_EQ(view->GetGraph()->GetSDMode(), expected);
        // Compares two truths: with a mode on, there must be over 100 more grey pixels than the
        // base, and in mode 0 there must not be.
        EXPECT_EQ(Count(*view, band, plots) > none + 100, expected != 0);
        if (expected == 3) {
            chewtest::SavePng(*view->GetBackBuffer(), "chewing_pattern_view_bands.png");
        }
    }
}

TEST_F(ChewingPatternViewTest, TheSlowRedrawRunsOnATimerAndEscFinishesIt) {
    PatternProbe* view = Open();
    ASSERT_NE(view, nullptr);
    // A deep copy, because the view goes on drawing into its back buffer.
    const QImage whole = view->GetBackBuffer()->copy();

    // F7: the next paint draws the normal pattern point by point.
    PressKey(*view, Qt::Key_F7);
    Repaint(*view);
    // The paint uses up the request made by F7 and starts the timed drawing, then returns with the
    // picture still incomplete.
    EXPECT_FALSE(view->IsSlowRedrawPending());
    ASSERT_TRUE(view->IsSlowDrawing());
    EXPECT_NE(*view->GetBackBuffer(), whole);
    ASSERT_TRUE(viewtest::WaitFor([&] { return !view->IsSlowDrawing(); }));
    EXPECT_EQ(*view->GetBackBuffer(), whole);

    // Esc stops it at once and the next paint draws everything.
    PressKey(*view, Qt::Key_F7);
    Repaint(*view);
    ASSERT_TRUE(view->IsSlowDrawing());
    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->IsSlowDrawing());
    // Esc ends the timed drawing but leaves the picture as far as it got, so it is compared only
    // after a full paint.
    Repaint(*view);
    EXPECT_FALSE(view->IsSlowDrawing());
    EXPECT_EQ(*view->GetBackBuffer(), whole);
}

TEST_F(ChewingPatternViewTest, InvertAPMirrorsTheSagittalPlotForEveryLaterGraph) {
    PatternProbe* view = Open();
    ASSERT_NE(view, nullptr);
    // Starts as the opposite of what is expected, so a command that never sets the check mark
    // would be noticed. The second query below begins with false for the same reason.
    bool checked = true;
    Enabled(*view, CM_ACP_INVERTAP, &checked);
    EXPECT_FALSE(checked);
    view->SendMessage(WM_COMMAND, CM_ACP_INVERTAP, 0);
    EXPECT_FALSE(AnteriorToLeft());
    EXPECT_EQ(view->GetGraph(), nullptr);
    Repaint(*view);
    ASSERT_NE(view->GetGraph(), nullptr);
    // A negative scale makes the channel's x values run to the left, which mirrors the plot.
    EXPECT_LT(view->GetGraph()->GetSagittalChannel()->HorizontalScale(), 0.0);
    Enabled(*view, CM_ACP_INVERTAP, &checked);
    EXPECT_TRUE(checked);
    chewtest::SavePng(*view->GetBackBuffer(), "chewing_pattern_view_anterior_right.png");
}

TEST_F(ChewingPatternViewTest, TheCopyCommandsPutOneLineOfValuesOnTheClipboard) {
    PatternProbe* view = Open();
    ASSERT_NE(view, nullptr);
    const TMasticationDocument& doc = *analysis_.Document;
    // Counts the values in a line as tabs plus one: "a\tb\tc" has 3. A tab at the end would add a
    // false field, so the last character is checked separately.
    auto fields = [](const std::string& text) {
        int tabs = 0;
        for (char ch : text) {
            tabs += ch == '\t' ? 1 : 0;
        }
        return tabs + 1;
    };
    view->SendMessage(WM_COMMAND, CM_ACP_COPYLABELS, 0);
    EXPECT_EQ(ClipboardText(), "Vertical AVE\nVertical SD\nA/P AVE\nA/P SD\nLateral AVE\n"
                               "Lateral SD\nTime AVE\nTime SD\nVelocity AVE\nVelocity SD");

    char expectedStart[32];
    // The format pads to four characters, so 0.5 is written " 0.5" while 10.0 fills the width.
    // This is why the expected beginnings below start with a space.
    std::snprintf(expectedStart, sizeof expectedStart, "%4.1lf\t", doc.TCPVertical()->Mean());
    view->SendMessage(WM_COMMAND, CM_ACP_COPYVERTICALAVE, 0);
    const std::string vertical = ClipboardText();
    EXPECT_EQ(vertical.rfind(expectedStart, 0), 0u) << vertical;
    EXPECT_EQ(fields(vertical), 41 + 2); // the curve between two terminal positions
    EXPECT_EQ(vertical.find('\n'), std::string::npos);
    EXPECT_NE(vertical.back(), '\t');

    view->SendMessage(WM_COMMAND, CM_ACP_COPYTIMEAVE, 0);
    const std::string time = ClipboardText();
    // The times have a value for each of the 41 curve points but none for terminal positions, so
    // there are two fields fewer than in the vertical line.
    EXPECT_EQ(fields(time), 41);
    EXPECT_EQ(time.rfind(" 0.0\t10.0\t20.0", 0), 0u) << time;
    view->SendMessage(WM_COMMAND, CM_ACP_COPYVELOCITYSD, 0);
    EXPECT_EQ(ClipboardText().rfind(" 0.5\t 0.5", 0), 0u);
}

TEST_F(ChewingPatternViewTest, MinimisingAndTheSameSizeKeepTheGraph) {
    PatternProbe* view = Open();
    ASSERT_NE(view, nullptr);
    TACPGraph* graph = view->GetGraph();
    view->EvSize(SIZE_MINIMIZED, OWL::TSize(0, 0));
    view->EvSize(SIZE_MINIMIZED, OWL::TSize(120, 20));
    // There is no repaint between the size messages and this check, so a dropped graph would show
    // up as null and not as a rebuilt one.
    EXPECT_EQ(view->GetGraph(), graph);
    view->EvSize(SIZE_RESTORED, OWL::TSize(900, 600));
    EXPECT_EQ(view->GetGraph(), graph);
    SizeClient(*view, 700, 500);
    Repaint(*view);
    // A real change of size does replace the graph. The new cell of 233 is a third of the width of
    // 700, cut to a whole number.
    EXPECT_EQ(view->GetGraph()->CellSize(), 233);
}

TEST_F(ChewingPatternViewTest, ATileDialogNearTheScreenEdgeIsMovedOntoTheScreen) {
    PatternProbe* view = Open();
    ASSERT_NE(view, nullptr);
    OWL::TBitmap tile(clychwvw::Module(), kOpeningVelocityTiles[0]);
    // One bitmap serves for all three tiles, since only the size and place of the dialog matter
    // here.
    OWL::TBitmap* tiles[3] = {&tile, &tile, &tile};
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    TPoint corner(screenWidth - 20, screenHeight - 20);
    TPoint placed;
    {
        DialogScope scope([&](OWL::TDialog& dialog) {
            placed = dynamic_cast<TTileDialog&>(dialog).GetPosition();
            dialog.CloseWindow(IDCANCEL);
        });
        TTileDialog dialog(view, 3, corner, tiles, TTileDialog::Row, &clychwvw::Module());
        EXPECT_EQ(dialog.Execute(), IDCANCEL);
    }
    // Three tiles of 150 need 450 pixels, so the dialog must end flush with the right edge. On a
    // screen 1920 wide it is asked for at 1900 and placed at 1470.
    EXPECT_EQ(placed.x, screenWidth - 450);
    EXPECT_LE(placed.y, screenHeight - 162);
}

TEST_F(ChewingPatternViewTest, AGeneratedChewingRecordingsPatternIsDrawnOnTheSideItSwingsTo) {
    for (short side : {short(1), short(2)}) {
        SCOPED_TRACE(side);
        chewrec::ChewingOptions options;
        options.chewingSide = side;
        chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
        auto* recording = new TDataDocument(nullptr);
        // The recording gives up its ownership here and the data document takes the data over, so
        // it must not be reached through `chewing.recording` afterwards.
        recording->AttachData(chewing.recording.release());
        auto* doc = new TMasticationDocument(recording);
        doc->SetTemplate(&patternTemplate_);
        // The cycles are analysed first, and the average pattern is then calculated from them.
        doc->Analyze();
        doc->CalculateACP();
        ASSERT_TRUE(doc->HasACP());
        doc->SetDirty(false);
        auto* view =
            dynamic_cast<PatternProbe*>(app_->GetDocManager()->CreateView(*doc, &patternTemplate_));
        ASSERT_NE(view, nullptr);
        SizeClient(*view, 900, 600);
        Repaint(*view);
        chewtest::SavePng(*view->GetBackBuffer(), side == 1
                                                      ? "chewing_pattern_view_generated_left.png"
                                                      : "chewing_pattern_view_generated_right.png");
        // The closing half of the frontal pattern lies where its lateral
        // values put it: positive (the patient's left) right of the axis.
        const TCycleStats& lateral = *doc->ACPLateral();
        // Three quarters along the cycle is the middle of its closing half. With 41 points the
        // index is 41 * 3 / 4 = 30.
        const bool positive = lateral.Mean(lateral.NumberOfPoints() * 3 / 4) > 0.0;
        const int axis = view->GetGraph()->GetFrontalChannel()->Origin().x;
        const TColor closing = GlobalGraphColors()[25];
        // Two strips of equal width, each 140 pixels, begin just beside the axis, so that pixels
        // on the axis itself count for neither side.
        const int right = Count(*view, closing, QRect(axis + 2, 25, 140, 300));
        const int left = Count(*view, closing, QRect(axis - 142, 25, 140, 300));
        // The drawing is compared with the sign of the lateral values and not with the chewing
        // side, so it is the mapping from value to screen that is tested.
        EXPECT_EQ(right > left, positive) << right << " " << left;
        // Without this, a plot with no closing curve would give 0 on both sides and pass whenever
        // the lateral value is negative.
        EXPECT_GT(right + left, 30);
    }
}

} // namespace
