// The RMS sweep view of a chewing examination with EMG channels: the RMS
// settings, the "RMS Parameters" dialog, the view's cycle marks, paging,
// cycle cursor, keys, accept and reject, the ACC, copy, and the way in from
// the mastication main view.

#include "tests/support/DialogDriver.h"
#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/mastication/AnalysisViewSupport.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/MasticationTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/ScreenLayout.h"
#include "image/BitmapButton.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"
#include "views/mastication/MasticationView.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/RMSParametersDialog.h"
#include "views/mastication/RMSSettings.h"
#include "views/mastication/RMSSuperView.h"
#include "views/mastication/RMSView.h"
#include "views/mastication/RMSZoomView.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using viewtest::TraceDocument;
using viewtest::Enabled;
using viewtest::ClipboardText;
using viewtest::PutClipboardText;
using namespace clychwvw;
using OWL::TColor;

// Writes text as the default value of the program key's sub-key `subKey`.
void PutSetting(const std::string& subKey, const char* text) {
    HKEY key = nullptr;
    // ASSERT_EQ leaves this helper but not the calling test, which goes on with its next line
    // after the failure is recorded.
    ASSERT_EQ(RegCreateKeyEx(RegistryRoot, (RegistryRootKey + subKey).c_str(), 0, nullptr, 0,
                             KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size counts the terminating null, so "40" is stored as 3 bytes.
    RegSetValueEx(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                  static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
}

// Reads the same default value that PutSetting writes. The two bracketed markers let a test tell a
// key that does not exist from a key that exists without a value.
std::string GetSetting(const std::string& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(RegistryRoot, (RegistryRootKey + subKey).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return "(no key)";
    }
    char text[32] = {};
    // One byte is held back so that the zero-filled buffer stays terminated whatever is stored.
    // Text that needs more than 31 bytes makes the query fail and comes out as "(no value)".
    DWORD size = sizeof text - 1;
    const LONG result =
        RegQueryValueEx(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::string(text) : "(no value)";
}

// Both paths begin with a backslash because they are appended directly to RegistryRootKey.
const std::string kTimeConstantKey = "\\EMG Mastication\\RMS Time Constant";
const std::string kThresholdKey = "\\EMG Mastication\\RMS Threshold";

using calytest::RunDialog;

class RMSSettingsTest : public viewtest::ViewTest {};

} // namespace

// ---- Settings ------------------------------------------------------------------------------

TEST_F(RMSSettingsTest, MissingZeroOrUnreadableSettingsGiveTheDefaults) {
    // Nothing stored: 100 ms and 0 µV, and both keys exist afterwards.
    EXPECT_EQ(ReadRMSTimeConstant(), 100);
    EXPECT_EQ(ReadRMSThreshold(), 0);
    // The marker is "(no value)" and not "(no key)": reading a missing setting creates its key but
    // does not write the default into it.
    EXPECT_EQ(GetSetting(kTimeConstantKey), "(no value)");
    EXPECT_EQ(GetSetting(kThresholdKey), "(no value)");

    struct Case {
        const char* TimeConstant;
        int ExpectedTimeConstant;
        const char* Threshold;
        int ExpectedThreshold;
    };
    // A number is read up to its first unusable character, so "125.7" gives 125. Zero, negative or
    // unreadable time constants become 100, and negative or unreadable thresholds become 0. There
    // is no upper limit at this stage: 123456 passes unchanged, and it is the dialog that shortens
    // it for display.
    const Case cases[] = {
        {"0", 100, "-5", 0},
        {"fast", 100, "x", 0},
        {"125.7", 125, "12.9", 12},
        {"-40", 100, "40", 40},
        {"123456", 123456, "1500", 1500},
    };
    for (const Case& c : cases) {
        PutSetting(kTimeConstantKey, c.TimeConstant);
        PutSetting(kThresholdKey, c.Threshold);
        EXPECT_EQ(ReadRMSTimeConstant(), c.ExpectedTimeConstant) << c.TimeConstant;
        EXPECT_EQ(ReadRMSThreshold(), c.ExpectedThreshold) << c.Threshold;
    }
}

// The stored text is checked as well as the values read back, since a change of format that both
// functions shared would go unnoticed in a pure round trip.
TEST_F(RMSSettingsTest, WrittenSettingsAreDecimalTextAndReadBack) {
    WriteRMSSettings(250, 35);
    EXPECT_EQ(GetSetting(kTimeConstantKey), "250");
    EXPECT_EQ(GetSetting(kThresholdKey), "35");
    EXPECT_EQ(ReadRMSTimeConstant(), 250);
    EXPECT_EQ(ReadRMSThreshold(), 35);
}

// ---- The "RMS Parameters" dialog -----------------------------------------------------------

TEST_F(RMSSettingsTest, TheDialogShowsTheValuesWithinWhatItsEditsHold) {
    struct Case {
        int TimeConstant;
        int Threshold;
        const char* TimeConstantText;
        const char* ThresholdText;
    };
    // Values too large for an edit show the largest number that fits, not their leading digits:
    // 123456 becomes "99999" and not "12345", and 1500 becomes "999".
    const Case cases[] = {
        {100, 0, "100", "0"}, {123456, 1500, "99999", "999"}, {250, 35, "250", "35"}};
    for (const Case& c : cases) {
        TRMSParamBuffer buffer;
        buffer.TimeConstant = c.TimeConstant;
        buffer.Threshold = c.Threshold;
        TRMSParamDialog dialog(frame_, &buffer, 0);
        RunDialog(dialog, [&](OWL::TDialog& d) {
            auto& p = static_cast<TRMSParamDialog&>(d);
            EXPECT_EQ(p.GetCaption(), std::string("RMS Parameters"));
            EXPECT_EQ(p.TimeConstantEdit()->GetText(), c.TimeConstantText);
            EXPECT_EQ(p.ThresholdEdit()->GetText(), c.ThresholdText);
            // Five and three characters.
            EXPECT_EQ(p.TimeConstantEdit()->GetTextLimit(), 6u);
            EXPECT_EQ(p.ThresholdEdit()->GetTextLimit(), 4u);
            // One of the three cases is enough for the picture; without the condition each case
            // would write over the same file.
            if (c.TimeConstant == 100) {
                chewtest::SavePng(p.GetWidget()->grab().toImage(), "rms_parameters_dialog.png");
            }
            p.CloseWindow(IDCANCEL);
        });
    }
}

// Runs the dialog once per case with a limit of 8000 ms. The limit itself is still accepted and
// 8001 is refused. A threshold of 0 is valid, while a negative one is refused even when the time
// constant is good.
TEST_F(RMSSettingsTest, TheDialogRefusesATimeConstantOfZeroOrLongerThanTheRecordingWithAMessage) {
    struct Case {
        const char* TimeConstant;
        const char* Threshold;
        bool Accepted;
    };
    // The recording lasts 8000 ms.
    const Case cases[] = {
        {"150", "20", true}, {"8000", "0", true},  {"0", "20", false},    {"", "20", false},
        {"-3", "20", false}, {"8001", "0", false}, {"99999", "0", false}, {"150", "-5", false},
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps the count below to the boxes of that case alone.
        win::MessageBoxRecorder boxes;
        TRMSParamBuffer buffer;
        // 100 and 10 appear in none of the cases, so finding them afterwards proves that the
        // buffer was not written.
        buffer.TimeConstant = 100;
        buffer.Threshold = 10;
        TRMSParamDialog dialog(frame_, &buffer, 8000);
        bool closed = false;
        const int result = RunDialog(dialog, [&](OWL::TDialog& d) {
            auto& p = static_cast<TRMSParamDialog&>(d);
            p.TimeConstantEdit()->SetText(c.TimeConstant);
            p.ThresholdEdit()->SetText(c.Threshold);
            p.CloseWindow(IDOK);
            closed = !p.IsWindow();
            // A refused OK leaves the dialog open, so it has to be cancelled here to end the run.
            // That is why a refused case is expected to return IDCANCEL.
            if (!closed) {
                p.CmCancel();
            }
        });
        SCOPED_TRACE(std::string(c.TimeConstant) + " ms, " + c.Threshold + " uV");
        EXPECT_EQ(closed, c.Accepted);
        EXPECT_EQ(result, c.Accepted ? IDOK : IDCANCEL);
        ASSERT_EQ(boxes.Count(), c.Accepted ? 0u : 1u);
        if (c.Accepted) {
            // The braces make a temporary copy of the field, so the reference parameters of
            // EXPECT_EQ do not bind to the buffer's own member.
            EXPECT_EQ(std::int32_t{buffer.TimeConstant}, std::atoi(c.TimeConstant));
            EXPECT_EQ(std::int32_t{buffer.Threshold}, std::atoi(c.Threshold));
        } else {
            EXPECT_EQ(boxes.Boxes()[0].caption, "RMS Parameters");
            // The refused values never reach the buffer's numbers.
            EXPECT_EQ(std::int32_t{buffer.TimeConstant}, 100);
            EXPECT_EQ(std::int32_t{buffer.Threshold}, 10);
        }
    }
}

// ---- The view -----------------------------------------------------------------------------

namespace {

// Makes inner members of the view public through using-declarations and overrides nothing, so the
// tests exercise the behaviour of TRMSView itself. The fixture's template creates this class
// wherever an RMS view is asked for.
class RMSProbe : public TRMSView {
public:
    explicit RMSProbe(TEMG_RMSDocument& doc, OWL::TWindow* parent = nullptr)
        : TRMSView(doc, parent) {}
    using TRMSView::ACCView;
    using TRMSView::CanScrollLeft;
    using TRMSView::CanScrollRight;
    using TRMSView::ChannelMask;
    using TRMSView::CycleLeftButton;
    using TRMSView::CycleRightButton;
    using TRMSView::Graph;
    using TRMSView::Origin;
    using TRMSView::PageLeftButton;
    using TRMSView::PageRightButton;
    using TRMSView::SummaryView;
    using TRMSView::SuperView;
    using TRMSView::XOfFrame;
    using TRMSView::ZoomCursor;
    using TRMSView::ZoomRequest;
    using TRMSView::ZoomView;
    using TRMSView::ZoomWidth;
};

// A plain window view standing for the EMG result views this view opens
// by key; the live ones are counted.
class ResultStandIn : public OWL::TWindowView {
public:
    // Construction and destruction keep the set of live views up to date, so a test can count the
    // windows that really exist instead of relying on the pointers the RMS view holds.
    explicit ResultStandIn(OWL::TDocument& doc) : OWL::TWindowView(doc) { Live().insert(this); }
    ~ResultStandIn() override { Live().erase(this); }
    static const char* StaticName() { return "Stand-in"; }
    const char* GetViewName() override { return StaticName(); }
    static std::set<ResultStandIn*>& Live() {
        // A local static is built on first use, before the first view is inserted. It is shared by
        // all tests of the process, so a test that counts has to clear it or compare with an
        // earlier size.
        static std::set<ResultStandIn*> live;
        return live;
    }
};

// Creates the main view with its EMGView pointer readable, which is how a test reaches the RMS
// view that the main view opened by itself.
class MainProbe : public TMasticationView {
public:
    explicit MainProbe(TDataDocument& doc) : TMasticationView(doc) {}
    using TMasticationView::EMGView;
};

using RMSTemplate = OWL::TDocTemplateT<TEMG_RMSDocument, RMSProbe>;
using ZoomTemplate = OWL::TDocTemplateT<TEMG_RMSDocument, TRMSZoomView>;
using ResultTemplate = OWL::TDocTemplateT<TEMGMasticationDocument, ResultStandIn>;
using SuperTemplate = OWL::TDocTemplateT<TEMGMasticationDocument, TRMSSuperView>;
using MainTemplate = OWL::TDocTemplateT<TDataDocument, MainProbe>;
using JawStandInTemplate = OWL::TDocTemplateT<TMasticationDocument, ResultStandIn>;

class RMSViewTest : public chewtest::CycleSweepTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because the loop below attaches the templates to the
        // document manager of the inherited app_.
        chewtest::CycleSweepTest::SetUp();
        for (OWL::TDocTemplate* tpl : std::vector<OWL::TDocTemplate*>{
                 &rmsTemplate_, &zoomTemplate_, &superTemplate_, &accTemplate_, &accSumTemplate_,
                 &mainTemplate_, &xySegTemplate_}) {
            app_->GetDocManager()->AttachTemplate(*tpl);
        }
    }

    static chewrec::ChewingOptions EMGChewing(int cycles = 6) {
        chewrec::ChewingOptions options;
        options.emg = true;
        options.cycles = cycles;
        return options;
    }

    // The recording document with a jaw-tracking analysis of the
    // generated cycles.
    void MakeRecording(chewrec::ChewingOptions options) {
        // Naming EMG labels switches the EMG channels on even if the flag was left false; without
        // labels the flag decides.
        options.emg = options.emgLabels.empty() ? options.emg : true;
        generated_ = chewrec::MakeChewingRecording(options);
        // The recording is moved out here, so from now on it is reached through recording_ and no
        // longer through generated_.
        recording_ = TraceDocument(std::move(generated_.recording), sweepTemplate_);
        jaw_ = new TMasticationDocument(recording_);
        jaw_->SetCycles(GeneratedCycles());
    }

    // The RMS view on the recording, linked to its jaw-tracking analysis
    // (when `link`) and with its sub-views open (when `zoom`).
    RMSProbe* Open(chewrec::ChewingOptions options, bool link = true, bool zoom = true) {
        // The documents are needed first: the RMS document is built on recording_, and the link
        // below uses jaw_.
        MakeRecording(options);
        auto* rms = new TEMG_RMSDocument(recording_, 100);
        rms->SetTemplate(&rmsTemplate_);
        auto* view =
            dynamic_cast<RMSProbe*>(app_->GetDocManager()->CreateView(*rms, &rmsTemplate_));
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // here and null is returned. Callers check for null before they go on.
        EXPECT_NE(view, nullptr);
        if (!view) {
            return nullptr;
        }
        // The client size is fixed before the sub-views open and the view is painted, because the
        // tests turn frames into pixel columns and read colours there.
        SizeClient(*view, 1200, 500);
        // The link has to come before the zoom: BeginZoom without a jaw-tracking analysis shows a
        // message and returns false.
        if (link) {
            view->OpenEGNDoc(jaw_);
        }
        if (zoom) {
            EXPECT_TRUE(view->BeginZoom(true));
        }
        Repaint(*view);
        return view;
    }

    // The analysis is fetched anew at each call, because new RMS parameters replace it and a
    // reference kept by a test would then refer to the old one. It must exist, as the pointer is
    // not checked.
    static TEMGMasticationDocument& Analysis(RMSProbe& view) { return *view.GetAnalysis(); }
    static int Current(RMSProbe& view) { return Analysis(view).CurrentCycle().Number(); }

    // Pixels of colour c around the device column of x in the trace area.
    static int ColumnCount(RMSProbe& view, int x, TColor c) {
        // Three columns, x - 1 to x + 1, allow for a mark that is one pixel off. The rectangle
        // ends Origin.y above the bottom of the client area, which leaves out the strip below the
        // traces.
        return Count(view, c, QRect(x - 1, 0, 3, view.GetClientRect().bottom - view.Origin.y));
    }

    // With dtAutoDelete the document goes when its last view is closed. The main view test depends
    // on this when it expects no RMS document to remain.
    RMSTemplate rmsTemplate_{"EMG RMS", "EMGRMS", nullptr, nullptr,
                             OWL::dtHidden | OWL::dtAutoDelete};
    ZoomTemplate zoomTemplate_{"RMS Zoomed View", "RMSZM", nullptr, nullptr, OWL::dtHidden};
    SuperTemplate superTemplate_{"RMS Superimposed View", "RMSSUP", nullptr, nullptr,
                                 OWL::dtHidden};
    ResultTemplate accTemplate_{"Average Chewing Cycle", "ACC", nullptr, nullptr, OWL::dtHidden};
    ResultTemplate accSumTemplate_{"ACC Summary", "ACCSUM", nullptr, nullptr, OWL::dtHidden};
    MainTemplate mainTemplate_{"Mastication Sweep", "*.TRC", nullptr, nullptr, 0};
    JawStandInTemplate xySegTemplate_{"Segmented XY", "XYSEG", nullptr, nullptr, OWL::dtHidden};
    // Both pointers are null until MakeRecording runs. A second Open() in the same test points
    // them at the new documents and does not delete the earlier ones.
    TDataDocument* recording_ = nullptr;
    TMasticationDocument* jaw_ = nullptr;
};

} // namespace

// Checks the drawing by counting pixels of the mark colours in the columns where XOfFrame puts the
// marks. The limits are fractions of the trace height, so a mark that is partly covered by traces
// still passes.
TEST_F(RMSViewTest, TheViewDrawsTheMusclesAndMarksEachCycleOfThePage) {
    RMSProbe* view = Open(EMGChewing());
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "EMG RMS Sweep");
    EXPECT_EQ(view->ChannelMask, 0x0FF0);
    EXPECT_TRUE(view->GetSubViewsOpen());
    ASSERT_EQ(Analysis(*view).NumberOfCycles(), 6);
    // Cycle 3 rejected: masked over its span.
    Analysis(*view).CurrentCycle(Analysis(*view).GetCycle(3));
    view->CmAcceptReject();
    // The command acts on the current cycle, so cycle 3 had to be current for it. Going back to
    // cycle 1 takes the cursor away from the later marks, which it would otherwise cover.
    Analysis(*view).CurrentCycle(Analysis(*view).GetCycle(1));
    view->Invalidate(true);
    Repaint(*view);
    chewtest::SavePng(*view->GetBackBuffer(), "rms_view.png");

    const int height = view->GetClientRect().bottom - view->Origin.y;
    // The loop starts at 2 because the cursor stands over cycle 1.
    for (int n = 2; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const TCycle c = Analysis(*view).GetCycle(static_cast<short>(n));
        // Cycle 2 starts under the cursor's right edge, cycle 3 under its mask's edge.
        if (n > 3) {
            EXPECT_GT(ColumnCount(*view, view->XOfFrame(c.Start()), TRMSView::kStartColour),
                      height / 2);
        }
        EXPECT_GT(
            ColumnCount(*view, view->XOfFrame(c.OcclusionStart()), TRMSView::kOcclusionColour),
            height / 2);
        // Dotted: about every other pixel.
        EXPECT_GT(
            ColumnCount(*view, view->XOfFrame(c.TurningPoint()), TRMSView::kTurningPointColour),
            height / 4);
    }
    // The RMS envelopes of the muscles (drawn over one another, 400 uV
    // high): coloured ink in every column between the marks.
    const TCycle two = Analysis(*view).GetCycle(2);
    // Staying three pixels inside the two marks keeps their colours out of the ink count.
    const int x0 = view->XOfFrame(two.TurningPoint()) + 3;
    const int x1 = view->XOfFrame(two.OcclusionStart()) - 3;
    int ink = 0;
    for (int x = x0; x < x1; ++x) {
        for (int y = 0; y < height; ++y) {
            const TColor p = Pixel(*view, x, y);
            ink += p != TColor::Black && p != GetGridColor() ? 1 : 0;
        }
    }
    // The total is compared with the number of columns, so the limit is an average of one coloured
    // pixel per column.
    EXPECT_GE(ink, x1 - x0);

    // The rejected cycle's span is shaded, an accepted one's is not.
    auto shaded = [&](int n) {
        const TCycle c = Analysis(*view).GetCycle(static_cast<short>(n));
        // Two pixels at each side, and 20 rows at top and bottom, keep the marks and the edges out
        // of the count.
        const int xs = view->XOfFrame(c.TurningPoint()) + 2;
        const int xe = view->XOfFrame(c.OcclusionStart()) - 2;
        return Count(*view, GetGridColor(), QRect(xs, 20, xe - xs, height - 40));
    };
    // The shading has the colour of the grid, so an accepted cycle also has some of these pixels.
    // If cycle 4 shows 30, cycle 3 needs more than 10 * 30 + 50 = 350.
    EXPECT_GT(shaded(3), 10 * shaded(4) + 50);
}

// Forty cycles make three pages, the last one not full. Each page is checked by its first and last
// cycle, and the buttons and commands must agree with what lies to the left and right of it.
TEST_F(RMSViewTest, PagingShowsMaxCyclesPlusOneAndHidesTheButtonsAtTheEnds) {
    RMSProbe* view = Open(EMGChewing(40));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Analysis(*view).MaxCycles(), 15);
    auto page = [&] { return std::make_pair(view->GetFirstCycle(), view->GetLastCycle()); };
    auto shown = [](TBitmapButton* b) { return b->IsWindowVisible(); };
    // A maximum of 15 gives pages of 16 cycles, here 1 to 1 + 15.
    EXPECT_EQ(page(), std::make_pair(1, 16));
    EXPECT_FALSE(shown(view->PageLeftButton));
    EXPECT_FALSE(shown(view->CycleLeftButton));
    EXPECT_TRUE(shown(view->PageRightButton));
    EXPECT_TRUE(shown(view->CycleRightButton));
    // A first displayed cycle starting at 10 or later starts the page 10 samples early.
    EXPECT_EQ(view->GetFirstSample(), Analysis(*view).GetCycle(1).Start() - 10);

    // With cycle 1 already first on the page, a step to the left must leave the page as it is.
    view->CmCycleLeft();
    EXPECT_EQ(page(), std::make_pair(1, 16));
    view->CmPageRight();
    EXPECT_EQ(page(), std::make_pair(17, 32));
    EXPECT_EQ(Current(*view), 17);
    EXPECT_TRUE(shown(view->PageLeftButton));
    EXPECT_TRUE(Enabled(*view, CM_RMS_PAGELEFT));
    view->CmPageLeft();
    // Paging back keeps the old first cycle as the new last one: 17 - 15 = 2, so the page is 2 to
    // 17 and not 1 to 16.
    EXPECT_EQ(page(), std::make_pair(2, 17));
    // From 2 to 17 the next page is 18 to 33 and the one after it begins at 34. It would run to 49
    // but stops at cycle 40, the last there is.
    view->CmPageRight();
    view->CmPageRight();
    EXPECT_EQ(page(), std::make_pair(34, 40));
    EXPECT_FALSE(shown(view->PageRightButton));
    EXPECT_FALSE(shown(view->CycleRightButton));
    EXPECT_FALSE(Enabled(*view, CM_RMS_PAGERIGHT));
    Repaint(*view);
    chewtest::SavePng(*view->GetBackBuffer(), "rms_view_last_page.png");
}

// Walks the cursor across a page boundary in both directions. With 20 cycles the first page is 1
// to 16, so End must stop at 16, the last cycle of the page, and not at 20.
TEST_F(RMSViewTest, KeysMoveTheCycleCursorAndThePageAndF6AndF9DoNothing) {
    RMSProbe* view = Open(EMGChewing(20));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->ZoomCursor, nullptr);
    EXPECT_EQ(Current(*view), 1);
    PressKey(*view, Qt::Key_End);
    EXPECT_EQ(Current(*view), 16);
    PressKey(*view, Qt::Key_Home);
    EXPECT_EQ(Current(*view), 1);
    PressKey(*view, Qt::Key_Left); // on cycle 1: nothing
    EXPECT_EQ(Current(*view), 1);
    EXPECT_EQ(view->GetFirstCycle(), 1);
    PressKey(*view, Qt::Key_Right);
    EXPECT_EQ(Current(*view), 2);
    // The cursor stands over the current cycle and the zoom view is sent it.
    const TCycle two = Analysis(*view).GetCycle(2);
    EXPECT_EQ(static_cast<int>(view->ZoomCursor->GetPosition()), view->XOfFrame(two.Start()));
    // The request is in frames, not pixels: it begins at the start of the cycle and is exactly as
    // wide as the cycle is long.
    EXPECT_EQ(view->ZoomRequest.FirstSample, two.Start());
    EXPECT_EQ(view->ZoomRequest.Width, two.Length());
    PressKey(*view, Qt::Key_End);
    PressKey(*view, Qt::Key_Right); // the last cycle of the page pages on
    EXPECT_EQ(view->GetFirstCycle(), 17);
    EXPECT_EQ(Current(*view), 17);
    PressKey(*view, Qt::Key_Left); // the first of the page pages back
    EXPECT_EQ(Current(*view), 16);
    // Going back from 17 gives the page 2 to 17, as in the paging test. The cursor then stands on
    // 16, which is the last cycle but one of that page.
    EXPECT_EQ(view->GetFirstCycle(), 2);

    // F6 and F9 are not the sweep view's zoom keys here.
    ASSERT_NE(view->ZoomView, nullptr);
    PressKey(*view, Qt::Key_F9);
    PressKey(*view, Qt::Key_F6);
    EXPECT_NE(view->ZoomView, nullptr);
    EXPECT_TRUE(view->GetSubViewsOpen());
}

// Clicks in the middle of a cycle, far from its borders, so that rounding to pixels cannot pick a
// neighbour. The right button does two things at once: it makes the cycle current and toggles its
// acceptance.
TEST_F(RMSViewTest, TheMouseSelectsACycleAndTheRightButtonRejectsIt) {
    RMSProbe* view = Open(EMGChewing());
    ASSERT_NE(view, nullptr);
    const TCycle four = Analysis(*view).GetCycle(4);
    const int x = view->XOfFrame((four.Start() + four.End()) / 2);
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, x, 100);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, x, 100);
    EXPECT_EQ(Current(*view), 4);
    const TCycle five = Analysis(*view).GetCycle(5);
    const int x5 = view->XOfFrame((five.Start() + five.End()) / 2);
    Mouse(*view, QEvent::MouseButtonPress, Qt::RightButton, x5, 100);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::RightButton, x5, 100);
    EXPECT_EQ(Current(*view), 5);
    EXPECT_EQ(Analysis(*view).GetCycle(5).Valid(), 0);
    // F2 accepts it again.
    PressKey(*view, Qt::Key_F2);
    // Valid() is a number and not a bool; zero means rejected, and the test accepts any other
    // value as accepted.
    EXPECT_NE(Analysis(*view).GetCycle(5).Valid(), 0);
}

TEST_F(RMSViewTest, ComputingTheACCTwiceReusesTheOpenACCView) {
    RMSProbe* view = Open(EMGChewing());
    ASSERT_NE(view, nullptr);
    ResultStandIn::Live().clear();
    const std::size_t before = ResultStandIn::Live().size();
    PressKey(*view, Qt::Key_F3);
    ASSERT_TRUE(view->HasACC());
    OWL::TView* acc = view->ACCView;
    OWL::TView* summary = view->SummaryView;
    ASSERT_NE(acc, nullptr);
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(Enabled(*view, CM_RMS_TILEVIEWS));
    view->CmComputeACC();
    EXPECT_EQ(view->ACCView, acc);
    EXPECT_EQ(view->SummaryView, summary);
    // Only the superimposed view (opened before) and these two.
    EXPECT_EQ(ResultStandIn::Live().size(), before + 2);

    // A rejection while the ACC views are open recomputes the average over
    // one cycle fewer.
    const int averaged = Analysis(*view).NumberOfACCCycles();
    // The command rejects the current cycle, which must be one of those averaged for the count to
    // fall by one.
    view->CmAcceptReject();
    EXPECT_EQ(Analysis(*view).NumberOfACCCycles(), averaged - 1);

    // The silent periods of the averaged cycles are ticked at the bottom.
    ASSERT_GT(Analysis(*view).NumberOfSilentPeriods(), 0);
    view->Invalidate(true);
    Repaint(*view);
    chewtest::SavePng(*view->GetBackBuffer(), "rms_view_acc.png");
    const SilentPeriod p = Analysis(*view).GetSilentPeriod(0);
    // The middle of the first silent period is probed, in three columns between 50 and 20 pixels
    // above the bottom of the client area.
    const int x = view->XOfFrame((p.Start + p.End) / 2);
    const int bottom = view->GetClientRect().bottom;
    EXPECT_GT(Count(*view, GetGridColor(), QRect(x - 1, bottom - 50, 3, 30)), 5);
}

// Opens the view with neither link nor sub-views. Zoom and F3 must each explain themselves with
// one message and open nothing, and the trace must be drawn all the same.
TEST_F(RMSViewTest, WithoutAJawAnalysisTheZoomTellsTheUserAndTheViewStaysUsable) {
    // The recorder is in place before Open(), so the count of 1 after BeginZoom also shows that
    // opening the view raised no message.
    win::MessageBoxRecorder boxes;
    RMSProbe* view = Open(EMGChewing(), false, false);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->BeginZoom(true));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "EMG Mastication");
    EXPECT_NE(boxes.Boxes()[0].text.find("chewing analysis"), std::string::npos);
    EXPECT_EQ(view->ZoomView, nullptr);
    EXPECT_FALSE(view->GetSubViewsOpen());
    // F3 says the same; nothing opens.
    PressKey(*view, Qt::Key_F3);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(view->ACCView, nullptr);
    EXPECT_FALSE(Enabled(*view, CM_RMS_SWITCHVIEW));
    // The whole recording's RMS is drawn.
    view->Invalidate(true);
    Repaint(*view);
    ASSERT_NE(view->Graph, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "rms_view_unlinked.png");
    int ink = 0;
    const OWL::TRect client = view->GetClientRect();
    // Every third column is enough. At a width of 1200 that is at most 400 columns, and 300 pixels
    // that are not black are asked for among them; grid pixels count too.
    for (int x = view->Origin.x + 1; x < client.right; x += 3) {
        for (int y = 0; y < client.bottom - view->Origin.y; ++y) {
            ink += Pixel(*view, x, y) != TColor::Black ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 300);
}

// Covers the two smallest muscle counts: with none, zoom and ACC are refused with a message each;
// with one, both must work without a message. Each block has its own recorder, so the counts do
// not mix.
TEST_F(RMSViewTest, ARecordingWithoutEMGChannelsOrWithOneMuscle) {
    {
        // Jaw channels only: no muscle to analyse.
        win::MessageBoxRecorder boxes;
        chewrec::ChewingOptions options;
        options.cycles = 6;
        // The zoom is left out here because Open() expects BeginZoom to succeed, and without
        // muscles it has to fail.
        RMSProbe* view = Open(options, true, false);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Analysis(*view).NumberOfMuscles(), 0);
        EXPECT_FALSE(view->BeginZoom(true));
        view->CmComputeACC();
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_NE(boxes.Boxes()[0].text.find("no EMG channels"), std::string::npos);
        EXPECT_FALSE(view->HasACC());
        Repaint(*view);
    }
    {
        // One muscle (channel 4).
        win::MessageBoxRecorder boxes;
        chewrec::ChewingOptions options = EMGChewing();
        // The single label also limits the EMG channels to one, which the muscle count below
        // confirms.
        options.emgLabels = {"TA-R"};
        RMSProbe* view = Open(options);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Analysis(*view).NumberOfMuscles(), 1);
        view->CmComputeACC();
        EXPECT_TRUE(view->HasACC());
        EXPECT_EQ(boxes.Count(), 0u);
        Repaint(*view);
    }
}

// The clipboard gets a known text first. If copy wrote anything without a current cycle, even an
// empty text, that text would be gone.
TEST_F(RMSViewTest, CopyPlacesTheCurrentCycleAndLeavesTheClipboardAloneWithoutOne) {
    PutClipboardText("kept");
    RMSProbe* view = Open(EMGChewing(), false, false);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(Enabled(*view, clydocvw::CM_EDITCOPY));
    // The command is sent although it is disabled, so the handler itself has to leave the
    // clipboard alone and cannot count on the menu state.
    view->SendMessage(WM_COMMAND, clydocvw::CM_EDITCOPY, 0);
    EXPECT_EQ(ClipboardText(), "kept");

    view->OpenEGNDoc(jaw_);
    ASSERT_TRUE(view->BeginZoom(true));
    Analysis(*view).CurrentCycle(Analysis(*view).GetCycle(2));
    // Rejecting cycle 2 makes the last field of the copied line read "Rejected".
    view->CmAcceptReject();
    EXPECT_TRUE(Enabled(*view, clydocvw::CM_EDITCOPY));
    view->SendMessage(WM_COMMAND, clydocvw::CM_EDITCOPY, 0);
    // 1000 frames a second: frames are milliseconds.
    const TCycle c = Analysis(*view).GetCycle(2);
    // Seven fields separated by tabs: cycle number, start, turning point, start of occlusion, end,
    // length and state. The frame numbers can stand for the times because of the sample rate of
    // 1000 Hz.
    const std::string expected =
        "2\t" + std::to_string(c.Start()) + "\t" + std::to_string(c.TurningPoint()) + "\t" +
        std::to_string(c.OcclusionStart()) + "\t" + std::to_string(c.End()) + "\t" +
        std::to_string(c.Length()) + "\tRejected";
    EXPECT_EQ(ClipboardText(), expected);
}

// Checks the limits of the zoom width at two sample rates and then the order in which the command
// steps through the widths.
TEST_F(RMSViewTest, TheZoomWidthDoublesUpToTheWidestThenStartsAt32) {
    // Widths are in frames but follow time: 4000 at 1000 Hz and 8000 at 2000 Hz are both 4 s, and
    // the first widths of 1000 and 2000 are both 1 s. The 4 s hold even for the recording that
    // lasts about 3 s.
    struct Case {
        unsigned short Rate;
        double LeadInMs;
        unsigned MaxZoom;
        unsigned FirstZoom;
    };
    // Recordings of about 9 s at 1000 Hz and 3 s at 2000 Hz.
    for (const Case& c : {Case{1000, 4200.0, 4000, 1000}, Case{2000, 300.0, 8000, 2000}}) {
        chewrec::ChewingOptions options = EMGChewing(c.Rate == 1000 ? 6 : 3);
        options.rate = c.Rate;
        options.leadInMs = c.LeadInMs;
        options.tailMs = c.Rate == 1000 ? 100.0 : 300.0;
        RMSProbe* view = Open(options, true, false);
        ASSERT_NE(view, nullptr);
        SCOPED_TRACE(c.Rate);
        EXPECT_EQ(view->GetMaxZoomWidth(), c.MaxZoom);
        EXPECT_EQ(view->GetZoomWidth(), c.FirstZoom);
    }
    RMSProbe* view = Open(EMGChewing(12));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetMaxZoomWidth(), 4000u);
    EXPECT_TRUE(Enabled(*view, CM_RMS_ZOOMCURSORWIDTH));
    // From 700 the steps are 1400 and 2800. The next doubling, 5600, would pass the maximum of
    // 4000, so the width starts again at 32.
    view->ZoomWidth = 700;
    std::vector<unsigned> widths;
    for (int i = 0; i < 3; ++i) {
        view->CmZoomWidth();
        widths.push_back(view->ZoomWidth);
    }
    EXPECT_EQ(widths, (std::vector<unsigned>{1400, 2800, 32}));
}

// Changes both parameters while a cycle is rejected and the ACC is open. The trace and the
// analysis are rebuilt; the rejection must carry over and the zoom and superimposed views must
// return, but the ACC views stay closed.
TEST_F(RMSViewTest, NewRMSParametersRebuildTheTraceAndKeepTheUsersRejections) {
    RMSProbe* view = Open(EMGChewing());
    ASSERT_NE(view, nullptr);
    Analysis(*view).CurrentCycle(Analysis(*view).GetCycle(2));
    view->CmAcceptReject();
    view->CmComputeACC();
    ASSERT_NE(view->ACCView, nullptr);
    TEMGMasticationDocument* before = view->GetAnalysis();
    // The peak is kept as a number because the trace it comes from is about to be replaced.
    const unsigned short peakBefore = view->GetRMSDocument()->RMSData()->GetMaximum(4);

    // The driver plays the user in the dialog that the command opens. It stays set until another
    // replaces it, so the previous one is put back straight after the command.
    OWL::TDialogDriver previous = OWL::SetDialogDriver([](OWL::TDialog& d) {
        auto& p = static_cast<TRMSParamDialog&>(d);
        p.TimeConstantEdit()->SetText("20");
        p.ThresholdEdit()->SetText("15");
        p.CloseWindow(IDOK);
    });
    view->CmRMSParameters();
    OWL::SetDialogDriver(previous);

    EXPECT_EQ(view->GetTimeConstant(), 20);
    EXPECT_EQ(view->GetThreshold(), 15);
    EXPECT_EQ(GetSetting(kTimeConstantKey), "20");
    EXPECT_EQ(GetSetting(kThresholdKey), "15");
    EXPECT_EQ(view->GetRMSDocument()->TimeConstant(), 20);
    // A shorter window follows the bursts more closely: higher peaks.
    EXPECT_GT(view->GetRMSDocument()->RMSData()->GetMaximum(4), peakBefore);
    // A new analysis with the old one's choices; the views of the old one
    // are gone and the sub-views are open again on the new one.
    EXPECT_NE(view->GetAnalysis(), nullptr);
    EXPECT_DOUBLE_EQ(Analysis(*view).RMSThreshold(), 15.0);
    EXPECT_EQ(Analysis(*view).GetCycle(2).Valid(), 0);
    EXPECT_NE(Analysis(*view).GetCycle(3).Valid(), 0);
    // The old average belongs to the old analysis, so its view is closed and has to be computed
    // again by the user.
    EXPECT_EQ(view->ACCView, nullptr);
    EXPECT_TRUE(view->GetSubViewsOpen());
    EXPECT_NE(dynamic_cast<TRMSSuperView*>(view->SuperView), nullptr);
    (void)before;
    view->Invalidate(true);
    Repaint(*view);

    // Cancel changes nothing.
    TEMGMasticationDocument* current = view->GetAnalysis();
    previous =
        OWL::SetDialogDriver([](OWL::TDialog& d) { static_cast<TRMSParamDialog&>(d).CmCancel(); });
    view->CmRMSParameters();
    OWL::SetDialogDriver(previous);
    // The same pointer shows that Cancel does not rebuild the analysis, not even with equal
    // values.
    EXPECT_EQ(view->GetAnalysis(), current);
    EXPECT_EQ(view->GetRMSDocument()->TimeConstant(), 20);
}

// Goes the way a user does: the main view creates the RMS document and view, links them to its own
// jaw-tracking analysis and later finds them again. At the end the windows are closed and the RMS
// document must go with them.
TEST_F(RMSViewTest, TheMainViewOpensTheRMSViewWithTheStoredTimeConstantAndSwitchesToIt) {
    // Stored before the view is opened, since the value is read at that point; 150 differs from
    // the default of 100, so the check below cannot pass by chance.
    PutSetting(kTimeConstantKey, "150");
    MakeRecording(EMGChewing());
    // The main view on the same recording document.
    recording_->SetTemplate(&mainTemplate_);
    auto* main =
        dynamic_cast<MainProbe*>(app_->GetDocManager()->CreateView(*recording_, &mainTemplate_));
    ASSERT_NE(main, nullptr);
    SizeClient(*main, 1200, 400);
    // The cycles go into the analysis that the main view uses, from which the RMS analysis gets
    // its six.
    main->GetMasticationDocument()->SetCycles(GeneratedCycles());
    main->CmOpenEMGView();
    auto* view = dynamic_cast<RMSProbe*>(main->EMGView);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetEGNDoc(), main->GetMasticationDocument());
    EXPECT_EQ(view->GetRMSDocument()->GetParentDoc(), recording_);
    EXPECT_EQ(view->GetRMSDocument()->TimeConstant(), 150);
    EXPECT_TRUE(view->GetSubViewsOpen());
    EXPECT_NE(view->ZoomView, nullptr);
    EXPECT_EQ(Analysis(*view).NumberOfCycles(), 6);
    Repaint(*view);

    // The switch brings the open view forward instead of opening another.
    auto rmsViews = [this] {
        // Counts the RMS views over all child documents of the recording, so a second view would
        // be found even if it had a document of its own.
        int n = 0;
        for (OWL::TDocument* child : recording_->GetChildDocs()) {
            for (OWL::TView* v = child->GetViewList(); v; v = child->NextView(v)) {
                n += dynamic_cast<TRMSView*>(v) ? 1 : 0;
            }
        }
        return n;
    };
    main->CmSwitchView();
    main->CmOpenEMGView();
    docviewtest::ProcessEvents();
    EXPECT_EQ(rmsViews(), 1);
    EXPECT_EQ(main->EMGView, view);

    // The view's own switch goes back to the jaw-tracking views; the main
    // view's tile command waits for the ACC.
    EXPECT_TRUE(Enabled(*view, CM_RMS_SWITCHVIEW));
    EXPECT_FALSE(Enabled(*main, CM_MAST_TILEVIEWS));
    view->CmComputeACC();
    EXPECT_TRUE(Enabled(*main, CM_MAST_TILEVIEWS));
    view->CmSwitchView();
    docviewtest::ProcessEvents();

    // Closing the RMS view and the sub-views it left open takes the RMS
    // document along (after asking whether to save the new analysis).
    win::MessageBoxRecorder boxes;
    // The answer has to be queued before the windows are deleted, because the question about
    // saving is asked during the deletion.
    boxes.QueueAnswer(IDNO);
    // The pointer is taken now because view no longer exists once its frame is deleted.
    OWL::TView* super = view->SuperView;
    ASSERT_NE(super, nullptr);
    delete view->GetParentO();
    delete super->GetWindow()->GetParentO();
    EXPECT_EQ(boxes.Count(), 1u);
    docviewtest::ProcessEvents();
    EXPECT_EQ(rmsViews(), 0);
    for (OWL::TDocument* child : recording_->GetChildDocs()) {
        EXPECT_EQ(dynamic_cast<TEMG_RMSDocument*>(child), nullptr);
    }
}

// Saves a layout with the ACC view at a chosen size, changes that size, and lets the next zoom
// restore it.
TEST_F(RMSViewTest, ASavedLayoutPutsTheSubViewsBack) {
    RMSProbe* view = Open(EMGChewing());
    ASSERT_NE(view, nullptr);
    view->CmComputeACC();
    ASSERT_NE(view->ACCView, nullptr);
    OWL::TWindow* accFrame = view->ACCView->GetWindow()->GetParentO();
    accFrame->SetWindowPos(nullptr, 40, 300, 500, 250, SWP_NOZORDER);
    docviewtest::ProcessEvents();
    view->CmSaveLayout();
    TScreenLayout layout("EMGMastication", EMGMasticationLayoutsSubKey);
    ASSERT_TRUE(layout.LayoutExists());
    OWL::TRect saved;
    ASSERT_TRUE(layout.GetViewPosition("ACCView", saved));
    // The saved rectangle holds the size in right and bottom: right is the width of 500 and not
    // the edge at 40 + 500 = 540.
    EXPECT_EQ(saved.right, 500);
    EXPECT_EQ(saved.bottom, 250);
    EXPECT_TRUE(Enabled(*view, CM_RMS_DELETELAYOUT));

    // The zoom run restores it: the ACC view comes back where it was.
    accFrame->SetWindowPos(nullptr, 0, 0, 200, 150, SWP_NOZORDER);
    ASSERT_TRUE(view->BeginZoom(true));
    ASSERT_NE(view->ACCView, nullptr);
    // The frame is looked up again through the view, as accFrame need not be the current one after
    // the zoom has run.
    const OWL::TRect r = view->ACCView->GetWindow()->GetParentO()->GetWindowRect();
    EXPECT_EQ(r.Width(), 500);
    EXPECT_EQ(r.Height(), 250);
    view->CmDeleteLayout();
    EXPECT_FALSE(layout.LayoutExists());
}

// The view has to notice that its zoom view was closed from outside: it clears its pointers, drops
// the cursor and swaps which commands are enabled. The Zoom command then brings everything back.
TEST_F(RMSViewTest, ClosingTheZoomViewTakesTheCycleCursorAlongUntilTheNextZoom) {
    RMSProbe* view = Open(EMGChewing());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->ZoomView, nullptr);
    EXPECT_FALSE(Enabled(*view, clydocvw::CM_ZOOM));
    EXPECT_TRUE(Enabled(*view, CM_RMS_ACCEPTREJECT));
    delete view->ZoomView->GetParentO();
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->ZoomView, nullptr);
    EXPECT_FALSE(view->GetSubViewsOpen());
    EXPECT_EQ(view->ZoomCursor, nullptr);
    // Without the cursor the keys and F2 leave the cycles alone.
    PressKey(*view, Qt::Key_End);
    // With a cursor, End would move to cycle 6 and F2 would reject it. Here cycle 1 stays current
    // and accepted.
    PressKey(*view, Qt::Key_F2);
    EXPECT_EQ(Current(*view), 1);
    EXPECT_NE(Analysis(*view).GetCycle(1).Valid(), 0);
    EXPECT_FALSE(Enabled(*view, CM_RMS_ACCEPTREJECT));
    view->Invalidate(true);
    Repaint(*view);
    // Painting must not create the cursor again while the zoom view is closed.
    EXPECT_EQ(view->ZoomCursor, nullptr);
    // "Zoom" opens it all again.
    EXPECT_TRUE(Enabled(*view, clydocvw::CM_ZOOM));
    view->SendMessage(WM_COMMAND, clydocvw::CM_ZOOM, 0);
    EXPECT_NE(view->ZoomView, nullptr);
    EXPECT_TRUE(view->GetSubViewsOpen());
    EXPECT_NE(view->ZoomCursor, nullptr);
}
