// The chewing motion graph and view: the fading trail of a panel, the
// paper clip regions, the layout and grid of the four panels, the replay of
// a cycle range (immediate, and paced from the timer with Escape and closing
// ending it), the settings, the cycle range dialog and the measurement tag.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/PaperPage.h"
#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/support/PdfPages.h"
#include "tests/views/egn/EgnTestSupport.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/MasticationTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/ViewGridSetting.h"
#include "image/BitmapButton.h"
#include "image/TagWindow.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DC.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/Registry.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"
#include "views/mastication/ChewingMotionGraph.h"
#include "views/mastication/ChewingMotionView.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using viewtest::Enabled;
using viewtest::OpenView;
using namespace clychwvw;
using OWL::TColor;
using OWL::TPoint;

const TColor kFull(255, 0, 0);
const TColor kFadeOpening(100, 0, 0);
const TColor kFadeClosing(0, 100, 0);
const TColor kFadeOcclusal(0, 0, 100);

// A panel of unit scales at the canvas' lower left with a trail of
// `length` points, its fade pens in three plain colours.
std::unique_ptr<TXYMotionChannel> TrailChannel(int length, bool clipping = false,
                                               const OWL::TRegion* clip = nullptr) {
    return std::make_unique<TXYMotionChannel>(
        17, TPoint(0, 0), TPoint(100, 100), TPoint(50, 99), nullptr, kFull, 1.0f, 1.0f, clip,
        length, new OWL::TPen(kFadeOpening, 1, PS_SOLID), new OWL::TPen(kFadeClosing, 1, PS_SOLID),
        new OWL::TPen(kFadeOcclusal, 1, PS_SOLID), false, clipping, Centered);
}

class MotionChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        OWL::TRect rect = canvas_.Rect();
        SetupDC(canvas_.DC(), rect);
    }
    // Adds points at x = 10, 30, 50, ... on the line y = 50, each with the
    // given phase.
    void AddPoints(TXYMotionChannel& channel, const std::vector<int>& phases) {
        for (std::size_t i = 0; i < phases.size(); ++i) {
            channel.AddPoint(canvas_.DC(), static_cast<float>(10 + 20 * i), 50.0f, &pen_,
                             phases[i]);
        }
    }
    // The colour in the middle of segment i (between points i - 1 and i).
    TColor Segment(int i) const { return canvas_.AtLogical(20 * i, 50); }

    docviewtest::Canvas canvas_{200, 100, TColor::Black};
    docviewtest::AppStringsScope strings_;
    OWL::TPen pen_{kFull, 1, PS_SOLID};
};

TEST_F(MotionChannelTest, OnlyTheNewestSegmentsOfAFullTrailKeepTheirColour) {
    auto channel = TrailChannel(3);
    channel->SetFadeTrail(true);
    channel->StartDisplay(canvas_.DC());
    AddPoints(*channel, {0, 0, 1, 1, 2, 2});
    // Six points, five segments: the trail holds the newest three points,
    // so the newest two segments stay; each older one takes the fade colour
    // of the phase of its end point.
    EXPECT_EQ(Segment(1), kFadeOpening);
    EXPECT_EQ(Segment(2), kFadeClosing);
    EXPECT_EQ(Segment(3), kFadeClosing);
    EXPECT_EQ(Segment(4), kFull);
    EXPECT_EQ(Segment(5), kFull);
    EXPECT_TRUE(channel->IsTrailFull());

    // Flushing fades the rest, each in the colour of its start point.
    channel->FlushTrail(canvas_.DC());
    EXPECT_EQ(Segment(4), kFadeClosing);
    EXPECT_EQ(Segment(5), kFadeOcclusal);
}

TEST_F(MotionChannelTest, ATrailThatNeverFilledOrIsOffStaysInFullColour) {
    auto notFull = TrailChannel(10);
    notFull->SetFadeTrail(true);
    notFull->StartDisplay(canvas_.DC());
    AddPoints(*notFull, {0, 0, 0, 0});
    notFull->FlushTrail(canvas_.DC());
    EXPECT_FALSE(notFull->IsTrailFull());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(Segment(i), kFull) << i;
    }

    auto off = TrailChannel(2);
    off->StartDisplay(canvas_.DC());
    AddPoints(*off, {0, 1, 2, 0, 1, 2});
    off->FlushTrail(canvas_.DC());
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(Segment(i), kFull) << i;
    }
}

TEST_F(MotionChannelTest, StartDisplayEmptiesTheTrail) {
    auto channel = TrailChannel(3);
    channel->SetFadeTrail(true);
    channel->StartDisplay(canvas_.DC());
    AddPoints(*channel, {0, 0, 0, 0});
    ASSERT_TRUE(channel->IsTrailFull());
    channel->StartDisplay(canvas_.DC());
    EXPECT_FALSE(channel->IsTrailFull());
    EXPECT_EQ(channel->GetPointsSeen(), 0);
    EXPECT_FALSE(channel->HasLastPoint());
}

TEST_F(MotionChannelTest, ClippingKeepsThePathInsideThePanelRegion) {
    // The region covers device x 0 to 59, so the path stops at x 60.
    const OWL::TRegion clip(OWL::TRect(0, 0, 60, 100));
    auto channel = TrailChannel(75, true, &clip);
    channel->StartDisplay(canvas_.DC());
    AddPoints(*channel, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Segment(2), kFull);
    EXPECT_EQ(canvas_.AtLogical(59, 50), kFull);
    EXPECT_EQ(canvas_.AtLogical(61, 50), TColor::Black);
    EXPECT_EQ(Segment(4), TColor::Black);
    // Drawing after the panel is not clipped to it.
    canvas_.DC().SelectObject(pen_);
    canvas_.DC().MoveTo(150, 20);
    canvas_.DC().LineTo(190, 20);
    canvas_.DC().RestorePen();
    EXPECT_EQ(canvas_.AtLogical(170, 20), kFull);
}

TEST(MotionPrinterClip, ThePaperRegionScalesWithTheResolutionsAndFollowsTheViewport) {
    docviewtest::EnsureQtApp();
    const OWL::TRegion clip(OWL::TRect(10, 20, 110, 220));
    auto channel = TrailChannel(75, true, &clip);
    const std::filesystem::path pdf =
        std::filesystem::temp_directory_path() / "chewing_motion_clip.pdf";
    OWL::TPrintDC printer(pdf.string(), 600);
    ASSERT_GT(printer.StartDoc("clip"), 0);
    printer.StartPage();
    printer.SetViewportOrg(TPoint(30, 40));
    OWL::TScreenDC screen;
    const int sx = screen.GetDeviceCaps(LOGPIXELSX);
    const int sy = screen.GetDeviceCaps(LOGPIXELSY);
    channel->CalcPrinterClippingRegion(printer);
    const OWL::TRect box = channel->GetPrinterClip().GetRgnBox();
    auto scaled = [](int v, int to, int from) {
        return static_cast<int>(std::llround(static_cast<double>(v) * to / from));
    };
    EXPECT_EQ(box.left, scaled(10, 600, sx) + 30);
    EXPECT_EQ(box.top, scaled(20, 600, sy) + 40);
    EXPECT_EQ(box.Width(), scaled(100, 600, sx));
    EXPECT_EQ(box.Height(), scaled(200, 600, sy));
    // The screen region stays as it was.
    EXPECT_EQ(channel->GetScreenClip().GetRgnBox(), OWL::TRect(10, 20, 110, 220));
    printer.EndPage();
    printer.AbortDoc();
}

TEST(MotionColours, HalfIntensityHalvesEachComponentTruncating) {
    EXPECT_EQ(TChewingMotionGraph::HalfIntensity(TColor(255, 0, 0)), TColor(127, 0, 0));
    EXPECT_EQ(TChewingMotionGraph::HalfIntensity(TColor(0, 255, 255)), TColor(0, 127, 127));
    EXPECT_EQ(TChewingMotionGraph::HalfIntensity(TColor(3, 1, 200)), TColor(1, 0, 100));
}

TEST(CycleRangeDialog, AcceptsOnlyARangeWithinTheCycles) {
    struct Case {
        const char* start;
        const char* end;
        int max;
        bool valid;
    } cases[] = {
        {"1", "15", 15, true},
        {"0", "5", 15, false},
        {"6", "5", 15, false},
        {"1", "16", 15, false},
        {"15", "15", 15, true},
        {"", "5", 15, false},
        {"abc", "5", 15, false},
        {"-3", "5", 15, false},
        // Cycle numbers of three and more digits.
        {"100", "250", 500, true},
        {"120", "501", 500, false},
        {"499", "500", 500, true},
        {"1", "99999999999999999999", 500, false},
        {"1", "1", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TCycleRangeDialog::IsValidRange(c.start, c.end, c.max), c.valid)
            << c.start << " to " << c.end << " of " << c.max;
    }
}

// ---- A chewing recording with known cycles ---------------------------------------------

constexpr unsigned short kRate = 100; // one replay step per frame
constexpr unsigned short kBase = 30000;
constexpr unsigned kLeadIn = 100; // 1 s of rest before the first cycle
constexpr unsigned kOpening = 30;
constexpr unsigned kClosing = 28;
constexpr unsigned kOcclusal = 22;
constexpr unsigned kCycleFrames = kOpening + kClosing + kOcclusal;

// The jaw rests, then chews `cycles` cycles of 0.8 s (opening 12, 13, ... mm down
// and 3 mm forward with the chin swinging 3 mm sideways on the way up),
// then rests 0.6 s. The document lists the cycles exactly as generated.
struct MotionFixture {
    explicit MotionFixture(int cycles = 3, short traceType = 'M') {
        const unsigned frames = kLeadIn + cycles * kCycleFrames + 60;
        auto recording = egntest::MakeJawRecording(true, false, frames, kBase, kRate);
        recording->TraceType(traceType);
        auto counts = [&](int channel, double mm) {
            const double gain = recording->gain_as_float(recording->GetChannelOrder(channel));
            return static_cast<unsigned short>(kBase + std::lround(mm / (gain * 80.0)));
        };
        std::vector<TCycle> list;
        for (int c = 0; c < cycles; ++c) {
            const unsigned start = kLeadIn + c * kCycleFrames;
            for (unsigned f = 0; f < kCycleFrames; ++f) {
                double opening = 0.0;
                double lateral = 0.0;
                if (f < kOpening) {
                    opening = std::sin(M_PI / 2 * f / kOpening);
                } else if (f < kOpening + kClosing) {
                    const double t = static_cast<double>(f - kOpening) / kClosing;
                    opening = std::cos(M_PI / 2 * t);
                    lateral = std::sin(M_PI * t);
                }
                // Each cycle opens 1 mm wider than the one before.
                egntest::SetSample(*recording, 1, start + f, counts(1, (12.0 + c) * opening));
                egntest::SetSample(*recording, 0, start + f, counts(0, 3.0 * opening));
                egntest::SetSample(*recording, 3, start + f, counts(3, 3.0 * lateral));
            }
            list.emplace_back(start, start + kOpening + kClosing, start + kOpening,
                              static_cast<short>(c + 1), start + kCycleFrames - 1,
                              start + kCycleFrames - 1);
        }
        recording->CalculateStatistics(frames, true);
        Recording = std::make_unique<TDataDocument>(nullptr);
        Recording->AttachData(recording.release());
        Doc = new TMasticationDocument(Recording.get());
        Doc->StartingCycle(1);
        Doc->SetCycles(std::move(list));
    }

    std::unique_ptr<TDataDocument> Recording;
    TMasticationDocument* Doc; // owned by the recording document
};

std::unique_ptr<TChewingMotionGraph> MakeMotionGraph(MotionFixture& f,
                                                     const docviewtest::Canvas& canvas,
                                                     bool speech = false, double scale = 2.0,
                                                     int units = 5, bool clipping = false) {
    double scales[16];
    for (int i = 0; i < 16; ++i) {
        scales[i] = f.Recording->Scale(i);
    }
    return std::make_unique<TChewingMotionGraph>(f.Doc, 0, 0, 0, 0, canvas.Width(), canvas.Height(),
                                                 scales, GlobalGraphColors(), speech, scale, units,
                                                 clipping);
}

// Show, InitializeData and DrawData as the view paints.
void DrawMotion(TChewingMotionGraph& graph, docviewtest::Canvas& canvas, bool grid = true) {
    OWL::TRect rect = canvas.Rect();
    SetupDC(canvas.DC(), rect);
    canvas.DC().SetBkMode(TRANSPARENT);
    graph.Grid(grid);
    graph.Show(canvas.DC());
    graph.InitializeData(canvas.DC(), true);
    graph.DrawData(canvas.DC(), 0, 0);
}

class MotionGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        AnteriorToLeft(true);
        FacesOn(false);
        FemalePatient(false);
        SetColors(const_cast<TColor*>(DefaultGraphColors()));
        SetBackgroundColor(TColor::Black);
    }
    void TearDown() override {
        AnteriorToLeft(true);
        FacesOn(false);
    }
    // Pixels of a colour in a panel's square (device): below the origin,
    // or centred on it in the horizontal panel.
    static int PanelInk(const docviewtest::Canvas& canvas, const TXYMotionChannel& channel,
                        TColor colour) {
        const TPoint o = channel.Origin();
        const int s = channel.Extent().x - o.x;
        const int top = canvas.Height() - o.y - (channel.ChannelNumber() == 19 ? s / 2 : 0);
        return canvas.Count(colour, QRect(o.x - s / 2, top, s, s));
    }
    docviewtest::AppStringsScope strings_;
    TColor Opening() const { return GlobalGraphColors()[24]; }
    TColor Closing() const { return GlobalGraphColors()[25]; }
    TColor Occlusal() const { return GlobalGraphColors()[26]; }
};

TEST_F(MotionGraphTest, FourPanelsAreLaidOutFromThePanelSize) {
    MotionFixture f;
    docviewtest::Canvas canvas(900, 600, TColor::Black);
    auto graph = MakeMotionGraph(f, canvas);
    ASSERT_EQ(graph->PanelSize(), 300);
    struct Case {
        TXYMotionChannel* channel;
        TPoint origin;
        const char* label;
    } cases[] = {
        {graph->GetVelocityChannel(), TPoint(150, 525), "C-VEL.-O"},
        {graph->GetFrontalChannel(), TPoint(450, 525), "R-FRON.-L"},
        {graph->GetSagittalChannel(), TPoint(675, 525), "A-SAG.-P"},
        {graph->GetHorizontalChannel(), TPoint(450, 75), "R-HOR.-L"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.channel, nullptr) << c.label;
        EXPECT_EQ(c.channel->Origin(), c.origin) << c.label;
        EXPECT_EQ(c.channel->Extent(), TPoint(c.origin.x + 300, c.origin.y + 300)) << c.label;
        EXPECT_NE(c.channel->FindLabel(c.label), nullptr) << c.label;
    }
    // Openings are drawn downward; forward is drawn up in the horizontal panel.
    EXPECT_LT(graph->GetFrontalChannel()->VerticalScale(), 0.0);
    EXPECT_GT(graph->GetHorizontalChannel()->VerticalScale(), 0.0);
    // The top row is clipped to the square below its origin, the horizontal
    // panel from the bottom edge up.
    EXPECT_EQ(graph->GetFrontalChannel()->GetScreenClip().GetRgnBox(),
              OWL::TRect(302, 0, 598, 373));
    EXPECT_EQ(graph->GetHorizontalChannel()->GetScreenClip().GetRgnBox(),
              OWL::TRect(154, 227, 598, 600));

    // With anterior to the right the sagittal panel is mirrored.
    AnteriorToLeft(false);
    auto mirrored = MakeMotionGraph(f, canvas);
    EXPECT_EQ(mirrored->GetSagittalChannel()->Origin(), TPoint(825, 525));
    EXPECT_NE(mirrored->GetSagittalChannel()->FindLabel("P-SAG.-A"), nullptr);
    EXPECT_LT(mirrored->GetSagittalChannel()->HorizontalScale(), 0.0);
    EXPECT_EQ(mirrored->GetFrontalChannel()->Origin(), TPoint(450, 525));
}

TEST_F(MotionGraphTest, AnImmediateDrawingShowsEveryPhaseInItsColourAndNoTrail) {
    MotionFixture f;
    docviewtest::Canvas canvas(900, 600, TColor::Black);
    auto graph = MakeMotionGraph(f, canvas);
    DrawMotion(*graph, canvas);
    chewtest::SavePng(canvas.Image(), "chewing_motion_graph.png");
    EXPECT_FALSE(graph->DataPending());
    for (TXYMotionChannel* panel : {graph->GetFrontalChannel(), graph->GetSagittalChannel(),
                                    graph->GetHorizontalChannel(), graph->GetVelocityChannel()}) {
        EXPECT_GT(PanelInk(canvas, *panel, Opening()), 10);
        EXPECT_GT(PanelInk(canvas, *panel, Closing()), 10);
        EXPECT_EQ(PanelInk(canvas, *panel, graph->GetOpeningFadeColor()), 0);
    }
    // The frontal path: the widest cycle opens 14 mm below the origin.
    const TXYMotionChannel& frontal = *graph->GetFrontalChannel();
    const int depth = canvas.InkHeight(Opening(), QRect(300, 0, 300, 400));
    EXPECT_NEAR(depth, std::fabs(14.0 * frontal.VerticalScale()), 3.0);
}

TEST_F(MotionGraphTest, AFadingDrawingEndsWithEverySegmentFaded) {
    MotionFixture f;
    docviewtest::Canvas canvas(900, 600, TColor::Black);
    auto graph = MakeMotionGraph(f, canvas);
    graph->SetDrawMode(TChewingMotionGraph::kRealTime);
    graph->SetFadeTrail(true);
    // Not a window: the drawing is not paced, but it fades.
    DrawMotion(*graph, canvas);
    EXPECT_FALSE(graph->DataPending());
    const TXYMotionChannel& frontal = *graph->GetFrontalChannel();
    EXPECT_GT(PanelInk(canvas, frontal, graph->GetOpeningFadeColor()), 10);
    EXPECT_GT(PanelInk(canvas, frontal, graph->GetClosingFadeColor()), 10);
    EXPECT_EQ(PanelInk(canvas, frontal, Opening()), 0);
    EXPECT_EQ(PanelInk(canvas, frontal, Closing()), 0);
    EXPECT_EQ(graph->GetOpeningFadeColor(), TChewingMotionGraph::HalfIntensity(Opening()));
}

TEST_F(MotionGraphTest, TheCycleRangeSkipsRejectedAndMissingCycles) {
    MotionFixture f;
    docviewtest::Canvas canvas(900, 600, TColor::Black);
    auto graph = MakeMotionGraph(f, canvas);
    auto frontalInk = [&](int first, int last) {
        graph->SetCycleRange(first, last);
        DrawMotion(*graph, canvas, false);
        return PanelInk(canvas, *graph->GetFrontalChannel(), Closing());
    };
    const int one = frontalInk(2, 2);
    EXPECT_GT(one, 10);
    EXPECT_GT(frontalInk(1, 3), one);
    // An empty range, and numbers the document has no cycle for.
    EXPECT_EQ(frontalInk(3, 2), 0);
    EXPECT_EQ(frontalInk(4, 400), 0);
    EXPECT_EQ(frontalInk(-5, 0), 0);
    // A rejected cycle is passed over.
    std::vector<TCycle> cycles = f.Doc->Cycles();
    cycles[1].SetRejected(1);
    f.Doc->SetCycles(cycles);
    EXPECT_EQ(frontalInk(2, 2), 0);
    // Cycles lying beyond the recording are passed over without reading it.
    cycles[1].SetRejected(0);
    cycles[1].SetValid(1);
    cycles[1].SetStart(900000);
    cycles[1].SetTurningPoint(900010);
    cycles[1].SetOcclusionStart(900020);
    cycles[1].SetEnd(900030);
    f.Doc->SetCycles(cycles);
    EXPECT_EQ(frontalInk(2, 2), 0);
    EXPECT_GT(frontalInk(1, 1), 10);
}

TEST_F(MotionGraphTest, SpeechModeDrawsTheWholeRecordingOnceInTheClosingColour) {
    MotionFixture f;
    docviewtest::Canvas canvas(900, 600, TColor::Black);
    auto graph = MakeMotionGraph(f, canvas, true);
    graph->SetCycleRange(5, 1); // empty, and still drawn
    DrawMotion(*graph, canvas);
    const TXYMotionChannel& frontal = *graph->GetFrontalChannel();
    EXPECT_GT(PanelInk(canvas, frontal, Closing()), 10);
    EXPECT_EQ(PanelInk(canvas, frontal, Opening()), 0);
    EXPECT_EQ(PanelInk(canvas, frontal, Occlusal()), 0);
}

TEST_F(MotionGraphTest, ACycleOfFewerThanEightStepsHasNoVelocityPoint) {
    MotionFixture f;
    std::vector<TCycle> cycles = f.Doc->Cycles();
    // Cycle 1 cut to 7 frames: 7 steps at 100 frames per second.
    cycles[0].SetTurningPoint(cycles[0].Start() + 3);
    cycles[0].SetOcclusionStart(cycles[0].Start() + 5);
    cycles[0].SetEnd(cycles[0].Start() + 7);
    f.Doc->SetCycles(cycles);
    docviewtest::Canvas canvas(900, 600, TColor::Black);
    auto graph = MakeMotionGraph(f, canvas);
    graph->SetCycleRange(1, 1);
    DrawMotion(*graph, canvas, false);
    const TColor colours[] = {Opening(), Closing(), Occlusal()};
    int velocity = 0;
    int frontal = 0;
    for (const TColor& c : colours) {
        velocity += PanelInk(canvas, *graph->GetVelocityChannel(), c);
        frontal += PanelInk(canvas, *graph->GetFrontalChannel(), c);
    }
    EXPECT_EQ(velocity, 0);
    EXPECT_GT(frontal, 0);
}

TEST_F(MotionGraphTest, ARecordingWithoutTheJawChannelsShowsOnlyTheFrame) {
    docviewtest::RecordingOptions options;
    options.jaw = false;
    options.frames = 300;
    auto emgOnly = std::make_unique<TDataDocument>(nullptr);
    emgOnly->AttachData(docviewtest::MakeRecording(options).release());
    auto* doc = new TMasticationDocument(emgOnly.get());
    doc->SetCycles({TCycle(10, 50, 30, 1, 80, 80)});
    docviewtest::Canvas canvas(900, 600, TColor::Black);
    double scales[16];
    std::fill(std::begin(scales), std::end(scales), 1.0);
    TChewingMotionGraph graph(doc, 0, 0, 0, 0, 900, 600, scales, GlobalGraphColors(), false, 2.0, 5,
                              false);
    EXPECT_EQ(graph.GetFrontalChannel(), nullptr);
    EXPECT_EQ(graph.GetVelocityChannel(), nullptr);
    DrawMotion(graph, canvas);
    EXPECT_FALSE(graph.DataPending());
    // Nothing beside the legend's lines at the left.
    for (const TColor& c : {Opening(), Closing(), Occlusal()}) {
        EXPECT_EQ(canvas.Count(c, QRect(100, 0, 800, 600)), 0);
    }
}

TEST_F(MotionGraphTest, OrientationFacesStandBesideTheirPanels) {
    MotionFixture f;
    docviewtest::Canvas canvas(900, 600, TColor::Black);
    auto graph = MakeMotionGraph(f, canvas);
    // The front view stands right of the frontal origin, a quarter panel
    // wide (75 pixels), from 18 pixels below the top edge downward; the view
    // from above right of the horizontal origin, upward from 18 below it.
    const QRect front(527, 20, 70, 100);
    const QRect top(566, 600 - 75 + 18 - 70, 70, 60);
    DrawMotion(*graph, canvas);
    EXPECT_EQ(canvas.CountOther(TColor::Black, front), 0);
    EXPECT_EQ(canvas.CountOther(TColor::Black, top), 0);
    FacesOn(true);
    DrawMotion(*graph, canvas);
    chewtest::SavePng(canvas.Image(), "chewing_motion_faces.png");
    EXPECT_GT(canvas.CountOther(TColor::Black, front), 100);
    EXPECT_GT(canvas.CountOther(TColor::Black, top), 100);
}

TEST_F(MotionGraphTest, TheGridDrawsTheAxesInTheGridColour) {
    MotionFixture f;
    docviewtest::Canvas canvas(900, 600, TColor::Black);
    auto graph = MakeMotionGraph(f, canvas);
    graph->SetCycleRange(3, 2); // the frame only
    DrawMotion(*graph, canvas, true);
    const TColor grid = graph->GridColor();
    for (TXYMotionChannel* panel : {graph->GetFrontalChannel(), graph->GetSagittalChannel(),
                                    graph->GetHorizontalChannel(), graph->GetVelocityChannel()}) {
        const TPoint o = panel->Origin();
        // On the horizontal axis right of the origin, and on the vertical
        // axis away from it.
        EXPECT_EQ(canvas.AtLogical(o.x + 13, o.y), grid) << o.x;
        const int along = panel == graph->GetHorizontalChannel() ? 13 : -13;
        EXPECT_EQ(canvas.AtLogical(o.x, o.y + along), grid) << o.x;
    }
    // Without the grid nothing is drawn there (the cross of 10 pixels
    // around the origin stays).
    DrawMotion(*graph, canvas, false);
    const TPoint o = graph->GetFrontalChannel()->Origin();
    EXPECT_NE(canvas.AtLogical(o.x + 13, o.y), grid);
}

TEST_F(MotionGraphTest, OnPaperTheReplayIsDrawnAtOnceOnWhiteWithinThePanels) {
    MotionFixture f;
    constexpr int kWidth = 900;
    constexpr int kHeight = 600;
    const auto pdf = chewtest::OutputFolder() / "chewing-motion-paper.pdf";
    TPoint frontal;
    bool pending = true;
    // Three dots a unit at 300 dots per inch: one pixel a unit at 100.
    const QImage page =
        docviewtest::PrintedGraphPage(pdf, kWidth, kHeight, [&](OWL::TDC& dc) {
            double scales[16];
            for (int i = 0; i < 16; ++i) {
                scales[i] = f.Recording->Scale(i);
            }
            TChewingMotionGraph graph(f.Doc, 0, 0, 0, 0, kWidth, kHeight, scales, GlobalGraphColors(),
                                      false, 2.0, 5, true);
            // A replay asked for: paper is never paced.
            graph.SetDrawMode(TChewingMotionGraph::kSlowMotion);
            graph.CalcPrinterClippingRegions(dc);
            graph.Grid(true);
            graph.Show(dc);
            graph.InitializeData(dc, true);
            graph.DrawData(dc, 0, 0);
            pending = graph.DataPending();
            frontal = graph.GetFrontalChannel()->Origin();
        });
    EXPECT_FALSE(pending);
    ASSERT_FALSE(page.isNull());
    chewtest::SavePng(page, "chewing_motion_paper.png");
    auto near = [](QRgb p, const TColor& c) {
        return std::abs(qRed(p) - c.Red()) < 40 && std::abs(qGreen(p) - c.Green()) < 40 &&
               std::abs(qBlue(p) - c.Blue()) < 40;
    };
    auto count = [&](const TColor& c, const QRect& area) {
        int n = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                n += near(page.pixel(x, y), c) ? 1 : 0;
            }
        }
        return n;
    };
    // White between the panels, the opening path in red below the frontal
    // origin, the axes in light grey.
    EXPECT_EQ(calytest::InkIn(page, QRect(250, 320, 400, 150)), 0);
    const QRect below(frontal.x - 100, kHeight - frontal.y + 5, 200, 150);
    EXPECT_GT(count(TColor(255, 0, 0), below), 20);
    EXPECT_GT(count(TColor(192, 192, 192), QRect(frontal.x - 40, kHeight - frontal.y - 2, 80, 5)),
              20);
}

// On paper the three faces print as pictures, a light face with dark lines
// on the white page, not as black blocks.
TEST_F(MotionGraphTest, FacesPrintAsPicturesOnWhitePaper) {
    MotionFixture f;
    // Narrower than the page (827 pixels at 100 dots per inch).
    constexpr int kWidth = 780;
    constexpr int kHeight = 600;
    FacesOn(true);
    std::vector<QRect> faces;
    const QImage page = docviewtest::PrintedGraphPage(
        chewtest::OutputFolder() / "chewing-motion-faces-paper.pdf", kWidth, kHeight,
        [&](OWL::TDC& dc) {
            double scales[16];
            for (int i = 0; i < 16; ++i) {
                scales[i] = f.Recording->Scale(i);
            }
            TChewingMotionGraph graph(f.Doc, 0, 0, 0, 0, kWidth, kHeight, scales,
                                      GlobalGraphColors(), false, 2.0, 5, true);
            graph.CalcPrinterClippingRegions(dc);
            graph.Grid(false);
            graph.Show(dc);
            // Pictures a quarter panel wide: the profile and the front view
            // hang from a quarter of that below the top, the view from
            // above stands on a quarter of it below the horizontal origin.
            const TPoint fo = graph.GetFrontalChannel()->Origin();
            const TPoint fe = graph.GetFrontalChannel()->Extent();
            const TPoint so = graph.GetSagittalChannel()->Origin();
            const TPoint ho = graph.GetHorizontalChannel()->Origin();
            const int d = std::min(fe.x - fo.x, fe.y - fo.y) / 4;
            faces.push_back(QRect(so.x + 3 * d / 2 + 10, d / 4, d, d));
            faces.push_back(QRect(fo.x + d, d / 4, d, d));
            faces.push_back(QRect(ho.x + 3 * d / 2, kHeight - (ho.y - d / 4) - d, d, d));
        });
    ASSERT_FALSE(page.isNull());
    chewtest::SavePng(page, "chewing_motion_faces_paper.png");
    ASSERT_EQ(faces.size(), 3u);
    // Inside each picture's middle half: mostly the light face, next to no black.
    EXPECT_EQ(calytest::UnprintedFaces(page, faces), "");
}

// A generated chewing recording analysed by the document: the valid cycles
// are replayed, the rejected outlier is not; bad recordings give a frame
// without paths, never a crash.
TEST_F(MotionGraphTest, AnAnalysedRecordingIsReplayedWithoutItsRejectedCycles) {
    struct Case {
        const char* name;
        chewrec::ChewingOptions options;
        bool paths;
    };
    std::vector<Case> cases;
    {
        chewrec::ChewingOptions normal;
        normal.outlierCycle = 5;
        cases.push_back({"outlier", normal, true});
        chewrec::ChewingOptions zeros;
        zeros.allZeros = true;
        cases.push_back({"all zeros", zeros, false});
        chewrec::ChewingOptions noLateral;
        noLateral.jawChannels = {1, 0};
        cases.push_back({"no lateral channel", noLateral, false});
        chewrec::ChewingOptions clipped;
        clipped.clipped = true;
        clipped.pauseAfterCycles = {4};
        cases.push_back({"clipped, with a pause", clipped, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(c.options);
        auto parent = std::make_unique<TDataDocument>(nullptr);
        parent->AttachData(chewing.recording.release());
        auto* doc = new TMasticationDocument(parent.get());
        doc->StartingCycle(1);
        doc->Analyze();
        docviewtest::Canvas canvas(900, 600, TColor::Black);
        double scales[16];
        for (int i = 0; i < 16; ++i) {
            scales[i] = parent->Scale(i);
        }
        TChewingMotionGraph graph(doc, 0, 0, 0, 0, 900, 600, scales, GlobalGraphColors(), false,
                                  2.0, 5, false);
        DrawMotion(graph, canvas);
        const TXYMotionChannel* frontal = graph.GetFrontalChannel();
        const int ink = frontal ? PanelInk(canvas, *frontal, Opening()) : 0;
        EXPECT_EQ(ink > 10, c.paths) << ink;
        if (std::string(c.name) != "outlier") {
            continue;
        }
        chewtest::SavePng(canvas.Image(), "chewing_motion_analysis.png");
        // The outlier is invalid: replaying it alone draws nothing.
        ASSERT_GE(doc->NumberOfCycles(), 10);
        int outlier = 0;
        for (int n = 1; n <= doc->NumberOfCycles(); ++n) {
            if (!doc->GetCycle(static_cast<short>(n)).Valid()) {
                outlier = n;
            }
        }
        ASSERT_GT(outlier, 0);
        graph.SetCycleRange(outlier, outlier);
        DrawMotion(graph, canvas);
        EXPECT_EQ(PanelInk(canvas, *frontal, Opening()), 0);
        graph.SetCycleRange(1, 1);
        DrawMotion(graph, canvas);
        EXPECT_GT(PanelInk(canvas, *frontal, Opening()), 10);
    }
}

// ---- The view ------------------------------------------------------------------------

class MotionProbe : public TChewingMotionView {
public:
    explicit MotionProbe(TMasticationDocument& doc) : TChewingMotionView(doc) {}
    using TChewingMotionView::ClientRect;
    using TChewingMotionView::ScaleDownButton;
    using TChewingMotionView::ScaleUpButton;
    using TChewingMotionView::TagAnchor;
};

// The view's settings under the program's "\Mastication" key.
std::string MasticationSetting(const char* name) {
    HKEY key = nullptr;
    const std::string path = RegistryRootKey + "\\Mastication\\" + name;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return "(missing)";
    }
    char buffer[20] = {};
    DWORD size = sizeof(buffer) - 1;
    const bool read = RegQueryValueEx(key, nullptr, nullptr, nullptr,
                                      reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read ? buffer : "(missing)";
}

void SetMasticationSetting(const char* name, const std::string& text) {
    HKEY key = nullptr;
    const std::string path = RegistryRootKey + "\\Mastication\\" + name;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

class ChewingMotionViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        AnteriorToLeft(true);
        FacesOn(false);
        FemalePatient(false);
        SetColors(const_cast<TColor*>(DefaultGraphColors()));
        SetBackgroundColor(TColor::Black);
        app_->GetDocManager()->AttachTemplate(motionTemplate_);
    }
    void TearDown() override {
        OWL::SetDialogDriver({});
        AnteriorToLeft(true);
        viewtest::ViewTest::TearDown();
    }

    // A view of the fixture's analysis in an MDI child; the document
    // manager owns the documents from now on.
    MotionProbe* Open(MotionFixture& f, int width = 900, int height = 600) {
        f.Recording->SetDirty(false);
        f.Recording.release();
        f.Doc->SetTemplate(&motionTemplate_);
        f.Doc->SetDirty(false);
        return OpenView<MotionProbe>(*app_, *f.Doc, motionTemplate_, width, height);
    }

    // Ink of a colour in the frontal panel's square (device).
    static int FrontalInk(MotionProbe& view, TColor colour) {
        const TPoint o = view.GetGraph()->GetFrontalChannel()->Origin();
        const int h = view.GetClientRect().bottom;
        return Count(view, colour, QRect(o.x - 150, h - o.y, 300, 300));
    }
    static TColor Opening() { return GlobalGraphColors()[24]; }
    static TColor Closing() { return GlobalGraphColors()[25]; }

    using MotionTemplate = OWL::TDocTemplateT<TMasticationDocument, MotionProbe>;
    MotionTemplate motionTemplate_{"Chewing Motion", "CHEWMO", nullptr, nullptr, 0};
};

TEST_F(ChewingMotionViewTest, AFirstStartPaintsWithTheDefaultSettings) {
    MotionFixture f;
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "chewing_motion_view.png");
    EXPECT_STREQ(view->GetViewName(), "Chewing Motion");
    ASSERT_NE(view->GetGraph(), nullptr);
    EXPECT_DOUBLE_EQ(view->GetScaleFactor(), 2.0);
    EXPECT_EQ(view->GetUnits(), 5);
    EXPECT_FALSE(view->IsClipping());
    EXPECT_TRUE(view->IsGridShown());
    EXPECT_FALSE(view->IsSpeechMode());
    EXPECT_EQ(view->GetFirstCycle(), 1);
    EXPECT_EQ(view->GetLastCycle(), 3);
    EXPECT_EQ(view->GetGraph()->PanelSize(), 300);
    EXPECT_GT(FrontalInk(*view, Opening()), 20);
    EXPECT_GT(FrontalInk(*view, Closing()), 20);
    EXPECT_FALSE(view->IsReplaying());
    bool checked = false;
    EXPECT_TRUE(Enabled(*view, CM_MOTION_REDRAW));
    EXPECT_TRUE(Enabled(*view, CM_MOTION_CYCLES));
    Enabled(*view, CM_MOTION_SLOW_MOTION, &checked);
    EXPECT_FALSE(checked);
    Enabled(*view, CM_MOTION_GRID, &checked);
    EXPECT_TRUE(checked);
    // The arrow buttons stand one above the other in the lower right corner.
    const QImage screen = view->GetWidget()->grab().toImage();
    chewtest::SavePng(screen, "chewing_motion_view_screen.png");
    ASSERT_NE(view->ScaleUpButton, nullptr);
    ASSERT_NE(view->ScaleDownButton, nullptr);
    TPoint corner(900, 600);
    view->ClientToScreen(corner);
    const OWL::TRect up = view->ScaleUpButton->GetWindowRect();
    const OWL::TRect down = view->ScaleDownButton->GetWindowRect();
    EXPECT_EQ(up.Width(), 20);
    EXPECT_EQ(up.Height(), 20);
    EXPECT_EQ(down.right, corner.x);
    EXPECT_EQ(down.bottom, corner.y);
    EXPECT_EQ(up.right, corner.x);
    EXPECT_EQ(up.bottom, down.top);
    // Grey faces with a black arrow in the middle.
    auto at = [&](int x, int y) {
        const QRgb p = screen.pixel(x, y);
        return TColor(qRed(p), qGreen(p), qBlue(p));
    };
    // Up at (880, 560), down at (880, 580): the triangles' middle rows.
    EXPECT_EQ(at(889, 560 + 10), TColor::Black);
    EXPECT_EQ(at(889, 580 + 9), TColor::Black);
    EXPECT_EQ(at(883, 560 + 4), TColor(192, 192, 192));
}

TEST_F(ChewingMotionViewTest, StoredSettingsAreReadAndChangedOnesWritten) {
    SetMasticationSetting("Scale", "3.50");
    SetMasticationSetting("Units", "4");
    SetMasticationSetting("Clipping", "1");
    MotionFixture f;
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    EXPECT_DOUBLE_EQ(view->GetScaleFactor(), 3.5);
    EXPECT_EQ(view->GetUnits(), 4);
    EXPECT_TRUE(view->IsClipping());

    view->SendMessage(WM_COMMAND, CM_MOTION_CLIPPING);
    EXPECT_FALSE(view->IsClipping());
    EXPECT_EQ(MasticationSetting("Clipping"), "0");
    EXPECT_EQ(view->GetGraph(), nullptr) << "the next paint builds the graph again";

    // A damaged scale or unit falls back to the default.
    SetMasticationSetting("Scale", "1e300");
    SetMasticationSetting("Units", "-7");
    MotionFixture g;
    MotionProbe* second = Open(g);
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(second->GetScaleFactor(), 2.0);
    EXPECT_EQ(second->GetUnits(), 5);
}

TEST_F(ChewingMotionViewTest, TheScaleDialogAndTheArrowButtonsChangeTheScale) {
    MotionFixture f;
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    std::string shown;
    std::string caption;
    OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        caption = dialog.GetCaption();
        auto* edit = dynamic_cast<OWL::TEdit*>(dialog.ChildWithId(kNumberEditId));
        ASSERT_NE(edit, nullptr);
        shown = edit->GetText();
        edit->SetText("2.5");
        dialog.CloseWindow(IDOK);
    });
    view->SendMessage(WM_COMMAND, CM_MOTION_SCALE);
    OWL::SetDialogDriver({});
    EXPECT_EQ(caption, "Enter scale factor for the graph");
    EXPECT_EQ(shown, "2");
    EXPECT_DOUBLE_EQ(view->GetScaleFactor(), 2.5);
    EXPECT_EQ(MasticationSetting("Scale"), "2.50");

    struct Step {
        UINT command;
        double before;
        double after;
    } steps[] = {
        {CM_MOTION_SCALE_UP, 2.5, 3.0},
        {CM_MOTION_SCALE_DOWN, 3.0, 2.0},
        {CM_MOTION_SCALE_DOWN, 2.0, 1.0},
        {CM_MOTION_SCALE_DOWN, 1.0, 1.0},
    };
    for (const Step& step : steps) {
        ASSERT_DOUBLE_EQ(view->GetScaleFactor(), step.before);
        view->SendMessage(WM_COMMAND, step.command);
        EXPECT_DOUBLE_EQ(view->GetScaleFactor(), step.after) << step.before;
        Repaint(*view);
        ASSERT_NE(view->GetGraph(), nullptr);
        EXPECT_DOUBLE_EQ(view->GetGraph()->GetScaleFactor(), step.after);
    }
    for (int i = 0; i < 12; ++i) {
        view->SendMessage(WM_COMMAND, CM_MOTION_SCALE_UP);
    }
    EXPECT_DOUBLE_EQ(view->GetScaleFactor(), 10.0);
    // The arrows do not write the setting; the dialog does.
    EXPECT_EQ(MasticationSetting("Scale"), "2.50");
}

TEST_F(ChewingMotionViewTest, UnitsOrientationAndGridRebuildOrRepaintTheGraph) {
    MotionFixture f;
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    std::string shown;
    OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        auto* edit = dynamic_cast<OWL::TEdit*>(dialog.ChildWithId(kNumberEditId));
        ASSERT_NE(edit, nullptr);
        shown = edit->GetText();
        edit->SetText("4");
        dialog.CloseWindow(IDOK);
    });
    view->SendMessage(WM_COMMAND, CM_MOTION_UNITS);
    OWL::SetDialogDriver({});
    EXPECT_EQ(shown, "5");
    EXPECT_EQ(view->GetUnits(), 4);
    EXPECT_EQ(MasticationSetting("Units"), "4");
    EXPECT_EQ(view->GetGraph(), nullptr);
    Repaint(*view);
    ASSERT_NE(view->GetGraph(), nullptr);
    EXPECT_EQ(view->GetGraph()->GetUnits(), 4);

    // Inverting A/P mirrors the sagittal panel at the next paint.
    bool checked = true;
    Enabled(*view, CM_MOTION_INVERT_AP, &checked);
    EXPECT_FALSE(checked);
    view->SendMessage(WM_COMMAND, CM_MOTION_INVERT_AP);
    EXPECT_FALSE(AnteriorToLeft());
    Repaint(*view);
    ASSERT_NE(view->GetGraph(), nullptr);
    EXPECT_LT(view->GetGraph()->GetSagittalChannel()->HorizontalScale(), 0.0);
    Enabled(*view, CM_MOTION_INVERT_AP, &checked);
    EXPECT_TRUE(checked);

    // The grid goes off at once and is kept when the view closes.
    const TPoint o = view->GetGraph()->GetFrontalChannel()->Origin();
    const TColor grid = view->GetGraph()->GridColor();
    EXPECT_EQ(LogicalPixel(*view, o.x + 13, o.y), grid);
    view->SendMessage(WM_COMMAND, CM_MOTION_GRID);
    Repaint(*view);
    EXPECT_FALSE(view->IsGridShown());
    EXPECT_NE(LogicalPixel(*view, o.x + 13, o.y), grid);
    EXPECT_TRUE(view->CanClose());
    EXPECT_FALSE(clydocvw::ReadViewGridSetting("Chewing Motion", true));
}

TEST_F(ChewingMotionViewTest, TheCycleDialogTakesCycleNumbersOfAnyLength) {
    MotionFixture f(120);
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* start;
        const char* end;
        bool closes;
    } cases[] = {
        {"0", "5", false},    {"9", "8", false}, {"1", "121", false},
        {"100", "120", true}, {"7", "7", true},
    };
    int first = view->GetFirstCycle();
    int last = view->GetLastCycle();
    for (const Case& c : cases) {
        std::string range;
        std::string shownEnd;
        int ended = 0;
        OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
            auto* text =
                dynamic_cast<OWL::TStatic*>(dialog.ChildWithId(TCycleRangeDialog::kRangeStatic));
            range = text ? text->GetText() : "";
            auto* start =
                dynamic_cast<OWL::TEdit*>(dialog.ChildWithId(TCycleRangeDialog::kStartEdit));
            auto* end = dynamic_cast<OWL::TEdit*>(dialog.ChildWithId(TCycleRangeDialog::kEndEdit));
            ASSERT_NE(start, nullptr);
            ASSERT_NE(end, nullptr);
            shownEnd = end->GetText();
            start->SetText(c.start);
            end->SetText(c.end);
            dialog.CloseWindow(IDOK);
            ended = dialog.GetReturnValue();
        });
        view->SendMessage(WM_COMMAND, CM_MOTION_CYCLES);
        OWL::SetDialogDriver({});
        EXPECT_EQ(range, "Chewing cycle range 1 to 120");
        EXPECT_EQ(shownEnd, std::to_string(last));
        EXPECT_EQ(ended == IDOK, c.closes) << c.start << " " << c.end;
        if (c.closes) {
            first = std::atoi(c.start);
            last = std::atoi(c.end);
        }
        EXPECT_EQ(view->GetFirstCycle(), first);
        EXPECT_EQ(view->GetLastCycle(), last);
    }
    // The next paint shows the new range at once, without a replay.
    Repaint(*view);
    EXPECT_FALSE(view->IsReplaying());
    EXPECT_EQ(view->GetGraph()->GetFirstCycle(), 7);
    EXPECT_EQ(view->GetGraph()->GetLastCycle(), 7);
}

TEST_F(ChewingMotionViewTest, AClickOnAPanelOpensATagWithTheValuesUnderTheMouse) {
    MotionFixture f;
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    TChewingMotionGraph& graph = *view->GetGraph();
    const int bottom = view->GetClientRect().bottom; // 600
    // 40 pixels right of the frontal origin and 75 below it.
    const TXYMotionChannel& frontal = *graph.GetFrontalChannel();
    const TPoint o = frontal.Origin();
    const TPoint click(o.x + 39, bottom - o.y + 75);
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, click.x, click.y);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, click.x, click.y);
    ASSERT_NE(view->GetTag(), nullptr);
    char expected[80];
    std::snprintf(expected, sizeof expected, "  Vert %4.1f mm, Lat %4.1f mm",
                  -75.0 / frontal.VerticalScale(), 40.0 / frontal.HorizontalScale());
    EXPECT_EQ(view->GetTag()->GetText(), expected);
    EXPECT_EQ(view->MeasurementText(click), expected);
    EXPECT_NE(std::string(expected).find("Vert 10.0 mm"), std::string::npos) << expected;

    // Moving 3 pixels keeps the tag; 6 pixels closes it.
    Mouse(*view, QEvent::MouseMove, Qt::NoButton, click.x + 3, click.y - 3);
    EXPECT_NE(view->GetTag(), nullptr);
    Mouse(*view, QEvent::MouseMove, Qt::NoButton, click.x + 6, click.y);
    EXPECT_EQ(view->GetTag(), nullptr);

    // The panels answer in screen rows: the velocity panel's square lies
    // below its origin, 75 to 375 pixels from the top. A click near the top
    // of that square hits it; one below it (where the square would lie if
    // it were taken bottom-up) does not.
    const TPoint velocity = graph.GetVelocityChannel()->Origin();
    EXPECT_EQ(view->MeasurementText(TPoint(velocity.x + 10, 80)).rfind("  Velocity", 0), 0u);
    EXPECT_EQ(view->MeasurementText(TPoint(velocity.x + 10, 450)), "");
    EXPECT_EQ(view->MeasurementText(TPoint(velocity.x + 10, 40)), "");
    // The horizontal panel answers around its origin.
    const TPoint horizontal = graph.GetHorizontalChannel()->Origin();
    EXPECT_EQ(view->MeasurementText(TPoint(horizontal.x - 100, bottom - horizontal.y - 100))
                  .rfind("  AP ", 0),
              0u);
    // A click outside every panel opens nothing.
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, 880, 450);
    EXPECT_EQ(view->GetTag(), nullptr);
}

TEST_F(ChewingMotionViewTest, AReplayRunsFromTheTimerAndEscapeEndsItAtOnce) {
    MotionFixture f;
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    const int whole = FrontalInk(*view, Closing());
    ASSERT_GT(whole, 20);

    // F6: the replay keeps to the recording's clock. The first cycle starts
    // 1 s in, so the paint that starts it draws no path at all.
    PressKey(*view, Qt::Key_F6);
    view->UpdateWindow();
    ASSERT_TRUE(view->IsReplaying());
    TChewingMotionGraph& graph = *view->GetGraph();
    EXPECT_EQ(FrontalInk(*view, Closing()), 0);
    EXPECT_EQ(FrontalInk(*view, Opening()), 0);
    // The path grows from the timer while other events keep flowing.
    ASSERT_TRUE(viewtest::WaitFor([&] { return FrontalInk(*view, Opening()) > 10; }));
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    ASSERT_TRUE(viewtest::WaitFor([&] { return handled; }));
    EXPECT_TRUE(view->IsReplaying());

    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->IsReplaying());
    EXPECT_FALSE(graph.DataPending());
    EXPECT_EQ(graph.GetDrawMode(), TChewingMotionGraph::kImmediate);
    // The next paint draws everything at once, in full colour.
    view->Invalidate(false);
    Repaint(*view);
    EXPECT_FALSE(view->IsReplaying());
    EXPECT_EQ(FrontalInk(*view, Closing()), whole);
}

// The replay keeps to the recording's clock: a point is due as many
// milliseconds after the start as its frame lies in the recording (twice as
// many in slow motion). The steps are driven here by hand, as the timer
// would drive them, on the window's own picture.
TEST_F(ChewingMotionViewTest, AReplayDrawsEachPointWhenItsMomentInTheRecordingHasCome) {
    MotionFixture f;
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    struct Moment {
        double ms;
        bool opening; // some of the opening drawn
        bool closing; // some of the closing drawn
    };
    // Cycle 1 opens from 1.0 s to 1.3 s and closes until 1.58 s.
    const std::vector<Moment> realTime = {
        {990.0, false, false}, {1200.0, true, false}, {1450.0, true, true}};
    const std::vector<Moment> slowMotion = {
        {1990.0, false, false}, {2400.0, true, false}, {2900.0, true, true}};
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow motion" : "real time");
        view->SendMessage(WM_COMMAND, slow ? CM_MOTION_SLOW_MOTION : CM_MOTION_REDRAW);
        view->UpdateWindow();
        ASSERT_TRUE(view->IsReplaying());
        TChewingMotionGraph& graph = *view->GetGraph();
        OWL::TClientDC dc(view->GetHandle());
        OWL::TRect client = view->GetClientRect();
        SetupDC(dc, client);
        for (const Moment& m : slow ? slowMotion : realTime) {
            EXPECT_TRUE(graph.ContinueData(dc, m.ms));
            EXPECT_EQ(FrontalInk(*view, Opening()) > 0, m.opening) << m.ms;
            EXPECT_EQ(FrontalInk(*view, Closing()) > 0, m.closing) << m.ms;
        }
        // The whole range is due after the last cycle: the trails fade.
        EXPECT_FALSE(graph.ContinueData(dc, 60000.0));
        EXPECT_FALSE(graph.DataPending());
        EXPECT_EQ(FrontalInk(*view, Closing()), 0);
        EXPECT_GT(FrontalInk(*view, graph.GetClosingFadeColor()), 20);
        PressKey(*view, Qt::Key_Escape);
        EXPECT_FALSE(view->IsReplaying());
    }
}

TEST_F(ChewingMotionViewTest, AReplayRunsToItsEndWithItsTrailFadedAndClosingEndsOne) {
    MotionFixture f(2);
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_COMMAND, CM_MOTION_REDRAW);
    view->UpdateWindow();
    ASSERT_TRUE(view->IsReplaying());
    ASSERT_TRUE(viewtest::WaitFor([&] { return !view->IsReplaying(); }));
    chewtest::SavePng(*view->GetBackBuffer(), "chewing_motion_replayed.png");
    TChewingMotionGraph& graph = *view->GetGraph();
    // Every segment has faded; the next paint is immediate again.
    EXPECT_GT(FrontalInk(*view, graph.GetClosingFadeColor()), 20);
    EXPECT_EQ(FrontalInk(*view, Closing()), 0);
    EXPECT_EQ(graph.GetDrawMode(), TChewingMotionGraph::kImmediate);
    view->Invalidate(false);
    Repaint(*view);
    EXPECT_FALSE(view->IsReplaying());
    EXPECT_GT(FrontalInk(*view, Closing()), 20);

    // Closed during a slow-motion replay: nothing runs on afterwards.
    view->SendMessage(WM_COMMAND, CM_MOTION_SLOW_MOTION);
    EXPECT_EQ(view->GetRedrawMode(), TChewingMotionGraph::kSlowMotion);
    view->UpdateWindow();
    ASSERT_TRUE(view->IsReplaying());
    QPointer<QWidget> widget = view->GetWidget();
    view->GetParentO()->SendMessage(WM_CLOSE);
    ASSERT_TRUE(viewtest::WaitFor([&] { return widget.isNull(); }));
    bool later = false;
    QTimer::singleShot(100, [&] { later = true; });
    EXPECT_TRUE(viewtest::WaitFor([&] { return later; }));
}

TEST_F(ChewingMotionViewTest, ACopyPutsThePictureOnTheClipboardAndEndsAReplay) {
    MotionFixture f;
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Enabled(*view, clydocvw::CM_EDITCOPY));
    view->SendMessage(WM_COMMAND, CM_MOTION_REDRAW);
    view->UpdateWindow();
    ASSERT_TRUE(view->IsReplaying());
    {
        OWL::TClipboard clipboard(nullptr);
        clipboard.EmptyClipboard();
    }
    EXPECT_NE(view->SendMessage(clydocvw::WM_COPYVIEW, 450, 300), 0);
    EXPECT_FALSE(view->IsReplaying());
    OWL::TClipboard clipboard(nullptr);
    EXPECT_TRUE(clipboard.IsClipboardFormatAvailable(CF_DIB));
}

TEST_F(ChewingMotionViewTest, SlowMotionTogglesBetweenHalfAndRealTime) {
    MotionFixture f;
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    bool checked = false;
    view->SendMessage(WM_COMMAND, CM_MOTION_SLOW_MOTION);
    Enabled(*view, CM_MOTION_SLOW_MOTION, &checked);
    EXPECT_TRUE(checked);
    EXPECT_EQ(view->GetGraph()->GetDrawMode(), TChewingMotionGraph::kSlowMotion);
    view->SendMessage(WM_COMMAND, CM_MOTION_SLOW_MOTION);
    Enabled(*view, CM_MOTION_SLOW_MOTION, &checked);
    EXPECT_FALSE(checked);
    EXPECT_EQ(view->GetGraph()->GetDrawMode(), TChewingMotionGraph::kRealTime);
    PressKey(*view, Qt::Key_Escape);
    EXPECT_EQ(view->GetGraph()->GetDrawMode(), TChewingMotionGraph::kImmediate);
}

TEST_F(ChewingMotionViewTest, ASpeechRecordingStaysInSpeechMode) {
    MotionFixture f(3, 'O');
    MotionProbe* view = Open(f);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsSpeechMode());
    EXPECT_FALSE(Enabled(*view, CM_MOTION_CYCLES));
    view->SendMessage(WM_COMMAND, CM_MOTION_SPEECH);
    EXPECT_TRUE(view->IsSpeechMode());
    bool checked = false;
    Enabled(*view, CM_MOTION_SPEECH, &checked);
    EXPECT_TRUE(checked);
    // The whole recording in the closing colour.
    EXPECT_GT(FrontalInk(*view, Closing()), 20);
    EXPECT_EQ(FrontalInk(*view, Opening()), 0);
}

} // namespace
