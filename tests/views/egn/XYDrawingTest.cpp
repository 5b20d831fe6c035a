// Drawing a jaw-tracking recording into the X-Y plots: at once, paced and
// live; the grid with its Shimbashi lines, the faces and the measurement
// annotations. Pictures go to test-output/egn/.

#include "tests/docview/core/PaperPage.h"
#include "tests/support/PdfPages.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DataChannel.h"
#include "data/RecordingHeader.h"
#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "views/egn/RotationIndicator.h"
#include "views/egn/TimeLine.h"
#include "views/egn/XYGraph.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using OWL::TColor;
using OWL::TPoint;

const TColor kSagittalOpening(0, 255, 0);
const TColor kSagittalClosing(255, 0, 255);
const TColor kFrontalOpening(255, 0, 0);
const TColor kFrontalClosing(0, 255, 255);
const TColor kGold(255, 205, 0);

class XYDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        AnteriorToLeft(true);
        FacesOn(false);
        DisplayXYMeasurements(true);
        DisplayXYRotations(true);
    }
    void TearDown() override {
        FacesOn(false);
        DisplayXYMeasurements(true);
    }

    // Pixels of a colour within a plot's square (logical coordinates).
    static int InPlot(const docviewtest::Canvas& canvas, const TDataChannel* plot, TColor colour) {
        const TPoint o = plot->Origin();
        const int size = plot->Extent().x - o.x;
        return egntest::CountLogical(canvas, colour, o.x - size / 2, o.y - size, o.x + size / 2,
                                     o.y);
    }

    docviewtest::AppStringsScope strings_;
};

TEST_F(XYDrawingTest, WholeRecordingShowsOpeningAndClosingPathsInEveryPlane) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(5000));
    docviewtest::Canvas canvas(900, 600, TColor::Black);
    auto graph = egntest::MakeGraph(*recording, canvas);
    graph->Grid(true);
    egntest::DrawGraph(*graph, canvas);
    egntest::SavePng(canvas.Image(), "xy_whole.png");

    EXPECT_GT(InPlot(canvas, graph->SagittalChannel(), kSagittalOpening), 50);
    EXPECT_GT(InPlot(canvas, graph->SagittalChannel(), kSagittalClosing), 50);
    EXPECT_GT(InPlot(canvas, graph->FrontalChannel(), kFrontalOpening), 50);
    EXPECT_GT(InPlot(canvas, graph->FrontalChannel(), kFrontalClosing), 50);
    EXPECT_GT(InPlot(canvas, graph->HorizontalChannel(), TColor(255, 255, 0)), 20);
    EXPECT_GT(InPlot(canvas, graph->VelocityChannel(), TColor(0, 255, 255)), 50);
    // Opening moves the jaw down from the plot's origin: the path lies below it.
    const TPoint o = graph->SagittalChannel()->Origin();
    EXPECT_EQ(
        egntest::CountLogical(canvas, kSagittalOpening, o.x - 140, o.y + 12, o.x + 140, o.y + 18),
        0);
    // A whole pass leaves the time cursor where the start put it, before the ruler.
    EXPECT_LT(graph->GetTimeLine()->CursorX(), 0);
}

TEST_F(XYDrawingTest, NinetyNineFramesDrawNothingAndAHundredDraw) {
    for (unsigned frames : {99u, 100u}) {
        auto options = egntest::JawOptions(frames);
        options.rate = 50; // two seconds: the jaw moves
        auto recording = docviewtest::MakeRecording(options);
        docviewtest::Canvas canvas(900, 600, TColor::Black);
        auto graph = egntest::MakeGraph(*recording, canvas);
        egntest::DrawGraph(*graph, canvas);
        const int ink = InPlot(canvas, graph->SagittalChannel(), kSagittalOpening) +
                        InPlot(canvas, graph->SagittalChannel(), kSagittalClosing);
        if (frames == 99) {
            EXPECT_EQ(ink, 0);
        } else {
            EXPECT_GT(ink, 0);
        }
    }
}

TEST_F(XYDrawingTest, SlowRatesStepEveryFrame) {
    // At 50 frames per second a 10 ms step is less than a frame: every frame is drawn.
    auto options = egntest::JawOptions(500);
    options.rate = 50;
    auto recording = docviewtest::MakeRecording(options);
    docviewtest::Canvas canvas(900, 600, TColor::Black);
    auto graph = egntest::MakeGraph(*recording, canvas);
    egntest::DrawGraph(*graph, canvas);
    EXPECT_GT(InPlot(canvas, graph->SagittalChannel(), kSagittalOpening), 50);
    EXPECT_EQ(graph->GetDataSet()->GetVelocityHistoryCount(), 7);
}

TEST_F(XYDrawingTest, QuickScanDrawsOnlyTheVelocityPlot) {
    auto options = egntest::JawOptions(3000);
    options.quickScan = true;
    auto recording = docviewtest::MakeRecording(options);
    docviewtest::Canvas canvas(600, 600, TColor::Black);
    auto graph = egntest::MakeGraph(*recording, canvas);
    egntest::DrawGraph(*graph, canvas);
    egntest::SavePng(canvas.Image(), "xy_quickscan.png");
    ASSERT_NE(graph->VelocityChannel(), nullptr);
    EXPECT_GT(InPlot(canvas, graph->VelocityChannel(), TColor(0, 255, 255)), 50);
    EXPECT_EQ(canvas.Count(kSagittalOpening, QRect(0, 0, 600, 600)), 0);
}

TEST_F(XYDrawingTest, PacedDrawingFollowsTheClockAndEndsWithTheSamePicture) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(1000));
    docviewtest::Canvas atOnce(900, 600, TColor::Black);
    auto first = egntest::MakeGraph(*recording, atOnce);
    egntest::DrawGraph(*first, atOnce);
    EXPECT_FALSE(first->DataPending());
    const int whole = InPlot(atOnce, first->SagittalChannel(), kSagittalOpening);

    docviewtest::Canvas paced(900, 600, TColor::Black);
    auto second = egntest::MakeGraph(*recording, paced);
    egntest::DrawGraph(*second, paced, 2);
    ASSERT_TRUE(second->DataPending()) << "the paint draws one 10 ms step";
    // Pace 2 of one second: half way at one second, the cursor half way
    // along the ruler, part of the path drawn.
    ASSERT_TRUE(second->ContinueData(paced.DC(), 1000.0));
    const int half = InPlot(paced, second->SagittalChannel(), kSagittalOpening);
    EXPECT_GT(half, 0);
    EXPECT_LT(half, whole);
    EXPECT_GT(second->GetTimeLine()->CursorX(), 300);
    EXPECT_LT(second->GetTimeLine()->CursorX(), 600);
    // Done after about two seconds, with the same picture as at once.
    EXPECT_TRUE(second->ContinueData(paced.DC(), 1970.0));
    EXPECT_FALSE(second->ContinueData(paced.DC(), 2010.0));
    EXPECT_FALSE(second->DataPending());
    EXPECT_EQ(InPlot(paced, second->SagittalChannel(), kSagittalOpening), whole);
    // The time cursor followed the drawing to the end of the ruler.
    EXPECT_GE(second->GetTimeLine()->CursorX(), 890);
}

// The whole drawing reads the recording a step at a time and gathers its
// lines; the paced one reads frame by frame and draws each line as it
// comes. Both must leave the same picture above the time ruler (whose
// cursor only the paced one moves), pixel for pixel, whatever the
// recording: with the grid, rotations, pauses, EMG channels between the
// jaw channels and a rate that is not a multiple of 100.
TEST_F(XYDrawingTest, WholeDrawingEqualsThePacedDrawingPixelForPixel) {
    struct Case {
        const char* name;
        unsigned frames;
        unsigned short rate;
        bool rotations;
        bool emg;
        std::vector<int> pauses;
    };
    const Case cases[] = {
        {"plain", 12000, 1000, false, false, {}},
        {"rotations_emg", 9000, 1000, true, true, {}},
        {"pauses", 8000, 1000, false, false, {2500, 6000}},
        {"odd_rate", 7000, 750, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = egntest::JawOptions(c.frames, c.rotations);
        options.rate = c.rate;
        options.emg = c.emg;
        options.pauses = c.pauses;
        auto recording = docviewtest::MakeRecording(options);

        docviewtest::Canvas atOnce(1000, 640, TColor::Black);
        auto whole = egntest::MakeGraph(*recording, atOnce);
        whole->Grid(true);
        egntest::DrawGraph(*whole, atOnce);

        docviewtest::Canvas stepped(1000, 640, TColor::Black);
        auto paced = egntest::MakeGraph(*recording, stepped);
        paced->Grid(true);
        egntest::DrawGraph(*paced, stepped, 1);
        while (paced->ContinueData(stepped.DC(), 1e9)) {
        }
        ASSERT_FALSE(paced->DataPending());

        const int ruler = whole->GetTimeLine()->Area().bottom;
        const QImage a = atOnce.Image();
        const QImage b = stepped.Image();
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < a.height() - ruler - 1; ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    if (differing++ == 0) {
                        first = QPoint(x, y);
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0) << "first at " << first.x() << ", " << first.y();
        // The paths are there at all.
        EXPECT_GT(InPlot(atOnce, whole->SagittalChannel(), kSagittalOpening), 50);
        if (differing != 0) {
            egntest::SavePng(a, std::string("xy_equal_whole_") + c.name + ".png");
            egntest::SavePng(b, std::string("xy_equal_paced_") + c.name + ".png");
        }
    }
}

// A whole drawing keeps its picture, bit for bit: each recording below is
// drawn as the view draws it and the picture's bits are compared with the
// digest of the picture this drawing has always made (the grid's text, the
// three planes, the velocity, the annotations and the time line). A change
// in how the drawing gets its pixels must leave them all as they were.
TEST_F(XYDrawingTest, WholeDrawingKeepsItsPicture) {
    struct Case {
        const char* name;
        unsigned frames;
        unsigned short rate;
        int width;
        bool rotations;
        bool emg;
        std::vector<int> pauses;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {"plain", 60000, 1000, 16, false, false, {}, 0x66232b2ff60648edull},
        {"rotations_emg_pauses", 30000, 1000, 16, true, true, {9000, 21000}, 0x05e2e123fcb1d3a5ull},
        {"odd_rate_12_bits", 20000, 750, 12, false, true, {}, 0x1e2a476db2b270e4ull},
        {"slow_8_bits", 3000, 50, 8, false, false, {}, 0x74c99aa692d5a4d3ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = egntest::JawOptions(c.frames, c.rotations);
        options.rate = c.rate;
        options.width = c.width;
        options.emg = c.emg;
        options.pauses = c.pauses;
        auto recording = docviewtest::MakeRecording(options);
        docviewtest::Canvas canvas(1200, 700, TColor::Black);
        auto graph = egntest::MakeGraph(*recording, canvas);
        graph->Grid(true);
        egntest::DrawGraph(*graph, canvas);
        const QImage image = canvas.Image();
        // FNV-1a over each row's pixels.
        std::uint64_t digest = 0xcbf29ce484222325ull;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            for (int i = 0; i < image.width() * 4; ++i) {
                digest = (digest ^ row[i]) * 0x100000001b3ull;
            }
        }
        EXPECT_EQ(digest, c.digest) << std::hex << "0x" << digest;
        if (digest != c.digest) {
            egntest::SavePng(image, std::string("xy_kept_") + c.name + ".png");
        }
    }
}

TEST_F(XYDrawingTest, LiveDrawingMovesTheNeedlesAndAddsNoExtremes) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(2000, true));
    docviewtest::Canvas live(900, 600, TColor::Black);
    auto graph = egntest::MakeGraph(*recording, live);
    OWL::TRect rect = live.Rect();
    SetupDC(live.DC(), rect);
    graph->Show(live.DC());
    graph->InitializeData(live.DC(), true);
    graph->DrawData(live.DC(), 50, 0);
    egntest::SavePng(live.Image(), "xy_live_rotations.png");
    TRotationIndicator* dial = graph->FrontalRotationChannel();
    ASSERT_NE(dial, nullptr);
    EXPECT_NE(dial->NeedleA(), TPoint(-1, -1));
    const OWL::TRect box = dial->Box();
    EXPECT_EQ(
        egntest::CountLogical(live, TColor(255, 0, 0), box.left, box.top, box.right, box.bottom),
        0);

    docviewtest::Canvas whole(900, 600, TColor::Black);
    auto other = egntest::MakeGraph(*recording, whole);
    egntest::DrawGraph(*other, whole);
    egntest::SavePng(whole.Image(), "xy_whole_rotations.png");
    TRotationIndicator* wholeDial = other->FrontalRotationChannel();
    EXPECT_EQ(wholeDial->NeedleA(), TPoint(-1, -1));
    const OWL::TRect wholeBox = wholeDial->Box();
    const int wedges = egntest::CountLogical(whole, TColor(255, 0, 0), wholeBox.left, wholeBox.top,
                                             wholeBox.right, wholeBox.bottom) +
                       egntest::CountLogical(whole, TColor(0, 255, 0), wholeBox.left, wholeBox.top,
                                             wholeBox.right, wholeBox.bottom);
    EXPECT_GT(wedges, 100);
}

TEST_F(XYDrawingTest, ShimbashiLinesNeedBothNumbers) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(500));
    recording->SetShimbashiNumber(20.0f);
    docviewtest::Canvas onlyNumber(900, 600, TColor::Black);
    auto graph = egntest::MakeGraph(*recording, onlyNumber);
    graph->Grid(true);
    egntest::DrawGraph(*graph, onlyNumber);
    EXPECT_EQ(onlyNumber.Count(kGold, QRect(0, 0, 900, 600)), 0);

    recording->SetZQVGoldenVertical(30.0f);
    docviewtest::Canvas both(900, 600, TColor::Black);
    auto lined = egntest::MakeGraph(*recording, both);
    lined->Grid(true);
    egntest::DrawGraph(*lined, both);
    egntest::SavePng(both.Image(), "xy_shimbashi.png");
    // 10 mm below the sagittal origin (dy x magV x 0.1 per tenth), and one pixel above.
    const TDataChannel* sagittal = lined->SagittalChannel();
    const int y =
        static_cast<int>(sagittal->Origin().y - sagittal->VerticalScale() * recording->GainInMM(1));
    EXPECT_GT(egntest::CountLogical(both, kGold, 0, y, 899, y), 100);
    EXPECT_GT(egntest::CountLogical(both, kGold, 0, y + 1, 899, y + 1), 100);
}

TEST_F(XYDrawingTest, MeasurementsAndFacesAreSwitchedByTheSettings) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(5000));
    auto draw = [&](bool numbers, bool faces, const char* png) {
        DisplayXYMeasurements(numbers);
        FacesOn(faces);
        auto canvas = std::make_unique<docviewtest::Canvas>(900, 600, TColor::Black);
        auto graph = egntest::MakeGraph(*recording, *canvas);
        egntest::DrawGraph(*graph, *canvas);
        egntest::SavePng(canvas->Image(), png);
        return canvas;
    };
    auto plain = draw(false, false, "xy_plain.png");
    auto numbers = draw(true, false, "xy_numbers.png");
    auto faces = draw(false, true, "xy_faces.png");
    const QRect all(0, 0, 900, 600);
    // The maximum-opening arrow and its value in the frontal plot's colour.
    EXPECT_GT(numbers->Count(kFrontalOpening, all), plain->Count(kFrontalOpening, all) + 20);
    // The faces cover part of the black background.
    EXPECT_LT(faces->Count(TColor::Black, all), plain->Count(TColor::Black, all) - 2000);
}

// Whether a pixel is the colour laid over black at some strength, as the
// smoothed edges of a text in that colour on the plain background are.
bool ShadeOf(TColor pixel, TColor colour) {
    const int strongest = std::max({pixel.Red(), pixel.Green(), pixel.Blue()});
    const int full = std::max({colour.Red(), colour.Green(), colour.Blue()});
    if (strongest < 50 || full == 0) {
        return false;
    }
    auto near = [&](int p, int c) { return std::abs(p * full - c * strongest) <= 40 * full; };
    return near(pixel.Red(), colour.Red()) && near(pixel.Green(), colour.Green()) &&
           near(pixel.Blue(), colour.Blue());
}

// The box (device pixels, one pixel of fringe around it) of a plot's title
// on a picture without faces: the pixels in shades of its colour above the
// top of the plot's cross, across the plot's width.
QRect TitleBox(const docviewtest::Canvas& canvas, const TDataChannel* plot, TColor colour) {
    const TPoint o = plot->Origin();
    const int side = plot->Extent().x - o.x;
    const QRect above(QPoint(std::max(0, o.x - side), 0),
                      QPoint(std::min(canvas.Width() - 1, o.x + side), canvas.Height() - (o.y + 12)));
    QRect box;
    for (int y = above.top(); y <= above.bottom(); ++y) {
        for (int x = above.left(); x <= above.right(); ++x) {
            if (ShadeOf(canvas.At(x, y), colour)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box.adjusted(-1, -1, 1, 1);
}

int DifferingPixels(const QImage& a, const QImage& b, const QRect& area) {
    int count = 0;
    const QRect inside = area & a.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// With the faces on, the sagittal and frontal titles are drawn on the
// plain background as without them (the picture where each title is is
// the same), in a window of the size the X-Y view has beside the other
// views on the desktop and in a larger and a smaller one; each face is
// still drawn in its plot, right of the plot's cross.
TEST_F(XYDrawingTest, FacesLeaveThePlotTitlesReadable) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(5000));
    struct Case {
        int width;
        int height;
    };
    for (const Case c : {Case{655, 340}, Case{900, 600}, Case{520, 300}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto draw = [&](bool faces, const std::string& png) {
            FacesOn(faces);
            auto canvas = std::make_unique<docviewtest::Canvas>(c.width, c.height, TColor::Black);
            auto graph = egntest::MakeGraph(*recording, *canvas, true, true);
            graph->Grid(true);
            egntest::DrawGraph(*graph, *canvas);
            egntest::SavePng(canvas->Image(), png + "_" + std::to_string(c.width) + ".png");
            return std::make_pair(std::move(canvas), std::move(graph));
        };
        const auto [plain, graph] = draw(false, "xy_titles_plain");
        const auto faced = draw(true, "xy_titles_faces").first;
        const QImage without = plain->Image();
        const QImage with = faced->Image();
        struct Plot {
            const TDataChannel* channel;
            TColor colour;
        };
        for (const Plot plot : {Plot{graph->SagittalChannel(), kSagittalOpening},
                                Plot{graph->FrontalChannel(), kFrontalOpening}}) {
            const QRect title = TitleBox(*plain, plot.channel, plot.colour);
            ASSERT_GT(title.width(), 20);
            EXPECT_EQ(DifferingPixels(without, with, title), 0)
                << "title at " << title.x() << "," << title.y() << " " << title.width() << "x"
                << title.height();
            const TPoint o = plot.channel->Origin();
            const int u = (plot.channel->Extent().x - o.x) / 6;
            const QRect face(QPoint(o.x, 0), QPoint(o.x + 3 * u, c.height - (o.y - 2 * u)));
            EXPECT_GT(DifferingPixels(without, with, face), u * u / 8);
        }
    }
}

// On paper the three faces print as pictures on the white page, a light
// face with dark lines, not as black blocks. The page maps the graph three
// dots to a unit at 300 dots per inch, one pixel a unit when rendered at 100.
TEST_F(XYDrawingTest, FacesPrintAsPicturesOnWhitePaper) {
    // Narrower than the page (827 pixels at 100 dots per inch).
    constexpr int kWidth = 780;
    constexpr int kHeight = 600;
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(5000));
    FacesOn(true);
    std::vector<QRect> faces;
    const QImage page = docviewtest::PrintedGraphPage(
        egntest::OutputFolder() / "xy-faces-paper.pdf", kWidth, kHeight, [&](OWL::TDC& dc) {
            double scales[16];
            for (int slot = 0; slot < 16; ++slot) {
                scales[slot] = recording->ChannelMagnification(slot);
            }
            TXYGraph graph(0, 0, 0, 0, kWidth, kHeight, recording.get(), scales,
                           GlobalGraphColors(), true, true);
            graph.Show(dc);
            // Where the faces lie on the page (rows counted from the top):
            // each hangs from its place downward, u wide and 1.5 u high.
            const TPoint size = graph.FrontalChannel()->Extent() - graph.FrontalChannel()->Origin();
            const int u = std::min(size.x, size.y) / 6;
            const TPoint frontal = graph.FrontalChannel()->Origin();
            const TPoint sagittal = graph.SagittalChannel()->Origin();
            faces.push_back(QRect(frontal.x + u, kHeight - (frontal.y + u), u, 3 * u / 2));
            faces.push_back(QRect(std::max(u, sagittal.x + 3 * u / 2), kHeight - (sagittal.y + u),
                                  u, 3 * u / 2));
        });
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(faces.size(), 2u);
    ASSERT_GT(faces.front().width(), 20);
    egntest::SavePng(page, "xy_faces_paper.png");
    // Inside each picture's middle half: mostly the light face, next to no black.
    EXPECT_EQ(calytest::UnprintedFaces(page, faces), "");
}

// The grid's scale line in a window too narrow for it at the grid's font:
// a smaller font, so that the last entry (the velocity's) ends inside the
// graph instead of being cut at its right edge.
TEST_F(XYDrawingTest, TheScaleLineFitsANarrowGraph) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(5000));
    struct Case {
        int width;
    };
    for (const Case c : {Case{900}, Case{600}, Case{500}}) {
        SCOPED_TRACE(c.width);
        docviewtest::Canvas canvas(c.width, 600, TColor::Black);
        auto graph = egntest::MakeGraph(*recording, canvas, true, true);
        graph->Grid(true);
        egntest::DrawGraph(*graph, canvas);
        egntest::SavePng(canvas.Image(), "xy_scale_" + std::to_string(c.width) + ".png");
        // The line lies above the time line (20 units) and the
        // description; its white text ends before the right edge and
        // reaches into the graph's last quarter or beyond its middle.
        EXPECT_EQ(egntest::CountLogical(canvas, TColor::White, c.width - 4, 25, c.width - 1, 80), 0);
        const QImage image = canvas.Image();
        int ink = 0;
        for (int y = 600 - 80; y <= 600 - 25; ++y) {
            for (int x = c.width / 2; x < c.width - 4; ++x) {
                ink += QColor(image.pixel(x, y)).lightness() > 100;
            }
        }
        EXPECT_GT(ink, 20);
    }
}

// At the tile sizes a window gets beside others (and in a one-row layout
// wider than it is high), the grids end above the scale line and the
// description under it: no grid dot lies among their text, and the plot
// nearest them keeps its grid above them.
TEST_F(XYDrawingTest, GridsStayAboveTheScaleLineAndTheDescription) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(5000));
    const TColor grid(0, 128, 255); // used by nothing else drawn
    struct Case {
        int width;
        int height;
        bool horizontal;
    };
    for (const Case c : {Case{660, 380, true}, Case{720, 380, true}, Case{800, 380, true},
                         Case{900, 600, true}, Case{900, 300, false}}) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        docviewtest::Canvas canvas(c.width, c.height, TColor::Black);
        auto graph = egntest::MakeGraph(*recording, canvas, true, c.horizontal);
        graph->Grid(true);
        graph->GridColor(grid);
        egntest::DrawGraph(*graph, canvas);
        egntest::SavePng(canvas.Image(), "xy_grid_floor_" + size + ".png");
        // The scale line's top: the highest row of the bold "Vertical:"
        // label's white ink, above the time line (20 units high).
        int scaleTop = -1;
        for (int y = 21; y < 100; ++y) {
            if (egntest::CountLogical(canvas, TColor::White, 10, y, 40, y) > 0) {
                scaleTop = y;
            }
        }
        ASSERT_GT(scaleTop, 40);
        EXPECT_EQ(egntest::CountLogical(canvas, grid, 0, 0, c.width - 1, scaleTop), 0);
        const TDataChannel* nearest =
            c.horizontal ? graph->HorizontalChannel() : graph->SagittalChannel();
        ASSERT_NE(nearest, nullptr);
        const TPoint o = nearest->Origin();
        EXPECT_GT(egntest::CountLogical(canvas, grid, o.x - 40, scaleTop + 1, o.x + 40, o.y), 20);
    }
}

} // namespace

// The Horizontal plot's "Right" and "Left" side labels stay above the scale
// line with anterior on either side, at the tile sizes a window gets
// beside others: none of their ink lies among the scale line's text.
TEST_F(XYDrawingTest, TheSideLabelsStayAboveTheScaleLine) {
    auto recording = docviewtest::MakeRecording(egntest::JawOptions(5000));
    const TColor side = GlobalGraphColors()[kColorXYHorizontalOpening];
    for (const bool anteriorLeft : {true, false}) {
        for (const int width : {660, 720, 800}) {
            const std::string name = std::string(anteriorLeft ? "left_" : "right_") +
                                     std::to_string(width);
            SCOPED_TRACE(name);
            AnteriorToLeft(anteriorLeft);
            docviewtest::Canvas canvas(width, 380, TColor::Black);
            auto graph = egntest::MakeGraph(*recording, canvas, true, true);
            graph->Grid(true);
            egntest::DrawGraph(*graph, canvas);
            egntest::SavePng(canvas.Image(), "xy_side_labels_" + name + ".png");
            int scaleTop = -1;
            for (int y = 21; y < 100; ++y) {
                if (egntest::CountLogical(canvas, TColor::White, 10, y, 40, y) > 0) {
                    scaleTop = y;
                }
            }
            ASSERT_GT(scaleTop, 40);
            const TPoint o = graph->HorizontalChannel()->Origin();
            // The side labels start a third of a cell left of the origin.
            EXPECT_EQ(egntest::CountLogical(canvas, side, 0, 0, o.x - 20, scaleTop), 0);
            EXPECT_GT(egntest::CountLogical(canvas, side, 0, scaleTop + 1, o.x - 20, 379), 40);
        }
    }
}

// A small deflection to each side (0.8 mm, as a patient who barely moves
// sideways has): the Horizontal plot's two arrows are shorter than their
// heads and lay bars across their ends, and the two values beside them
// stay clear of those bars, with anterior on either side. The values and
// arrows are what a drawing with the measurements adds to one without; an
// empty column of that ink lies between the arrows and the digits.
TEST_F(XYDrawingTest, TheHorizontalDeflectionValuesStayClearOfTheirArrows) {
    auto recording = egntest::MakeJawRecording(true, false, 500);
    struct Case {
        bool anteriorLeft;
        int width;
        int height;
    };
    for (const Case c : {Case{true, 720, 380}, Case{false, 720, 380}, Case{true, 900, 600},
                         Case{false, 900, 600}}) {
        const std::string name = std::string(c.anteriorLeft ? "left_" : "right_") +
                                 std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(name);
        AnteriorToLeft(c.anteriorLeft);
        TPoint o;
        auto draw = [&](bool numbers) {
            DisplayXYMeasurements(numbers);
            auto canvas = std::make_unique<docviewtest::Canvas>(c.width, c.height, TColor::Black);
            auto graph = egntest::MakeGraph(*recording, *canvas, true, true);
            egntest::SetFloat(*recording, RecordingHeader::LateralToRight, 0.8f);
            egntest::SetFloat(*recording, RecordingHeader::LateralToLeft, 0.8f);
            egntest::DrawGraph(*graph, *canvas);
            o = graph->HorizontalChannel()->Origin();
            return canvas;
        };
        const auto plain = draw(false);
        const auto numbers = draw(true);
        egntest::SavePng(numbers->Image(), "xy_deflection_values_" + name + ".png");

        // The ink the measurements add, in device rows around the origin.
        const int top = c.height - (o.y + 40);
        const int bottom = c.height - (o.y - 40);
        const QImage without = plain->Image();
        const QImage with = numbers->Image();
        auto added = [&](int x) {
            int count = 0;
            for (int y = std::max(0, top); y <= std::min(c.height - 1, bottom); ++y) {
                count += without.pixel(x, y) != with.pixel(x, y) ? 1 : 0;
            }
            return count;
        };
        // The arrows' shafts: the column with the most added ink.
        int shaft = -1;
        int most = 0;
        for (int x = 0; x < c.width; ++x) {
            if (added(x) > most) {
                most = added(x);
                shaft = x;
            }
        }
        ASSERT_GE(shaft, 0);
        ASSERT_GE(most, 2 * TGraphArrow::HeadLength);
        // Outward from the shaft, on the side the values stand: first the
        // bars, then at least one empty column, then the digits.
        const int step = c.anteriorLeft ? -1 : 1;
        int x = shaft;
        while (x > 0 && x < c.width - 1 && added(x) > 0) {
            x += step;
        }
        EXPECT_GE(std::abs(x - shaft), TGraphArrow::HeadLength);
        EXPECT_LE(std::abs(x - shaft), TGraphArrow::HeadLength + 2);
        int digits = 0;
        for (int i = 1; i < 60 && x + step * i >= 0 && x + step * i < c.width; ++i) {
            digits += added(x + step * i);
        }
        EXPECT_GT(digits, 30);
    }
}
