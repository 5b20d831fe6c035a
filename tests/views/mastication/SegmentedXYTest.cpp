// The segmented X-Y graph and view on a generated chewing analysis: the
// column layout by the worked numbers, which cycles take columns, the phase
// colours of the plots, and the view as the analysis's cycle picker (clicks,
// dragging, arrow keys, rejecting, copying, the grid setting).

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/MasticationTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/owl/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/SegmentedXYGraph.h"
#include "views/mastication/SegmentedXYView.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
using OWL::TColor;
using OWL::TPoint;
using OWL::TRect;

// The default colour table: phases 24, 25, 26; background black, grid white.
const TColor kOpening(255, 0, 0);
const TColor kClosing(0, 255, 255);
const TColor kOcclusal(0, 255, 0);
const TColor kBlack(0, 0, 0);
const TColor kWhite(255, 255, 255);

constexpr int kWidth = 1000;
constexpr int kHeight = 600;

// The generated cycles as the analysis lists them; `rejected` are 1-based.
std::vector<TCycle> CyclesOf(const chewrec::ChewingRecording& chewing,
                             const std::vector<int>& rejected = {}) {
    std::vector<TCycle> cycles;
    short number = 0;
    for (const chewrec::GeneratedCycle& g : chewing.cycles) {
        ++number;
        auto frame = [](double f) { return static_cast<std::uint32_t>(std::lround(f)); };
        TCycle cycle(frame(g.start), frame(g.occlusionStart), frame(g.turningPoint), number,
                     frame(g.end), frame(g.occlusionStart) + 10);
        for (int r : rejected) {
            if (r == number) {
                cycle.SetRejected(1);
            }
        }
        cycles.push_back(cycle);
    }
    return cycles;
}

struct GeneratedCycleFrames {
    std::uint32_t start;
    std::uint32_t turningPoint;
};

GeneratedCycleFrames FramesOf(const chewrec::GeneratedCycle& g) {
    return {static_cast<std::uint32_t>(std::lround(g.start)),
            static_cast<std::uint32_t>(std::lround(g.turningPoint))};
}

TEST(SegmentedXYColumn, LaysTheColumnOutByTheWorkedNumbers) {
    docviewtest::EnsureQtApp();
    const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording();
    struct Case {
        TPoint lowerLeft;
        TPoint upperRight;
        TRect segment;
        int frontalY;
        int horizontalY;
        int sagittalY;
        int centreX;
    } cases[] = {
        // 1000 x 600, ten columns, labels 16 high: the worked example.
        {{0, 0}, {100, 584}, {-12, 0, 112, 584}, 560, 245, 211, 50},
        // Its second column.
        {{100, 0}, {200, 584}, {88, 0, 212, 584}, 560, 245, 211, 150},
        // Five columns: the width rules the plot size (l = 200).
        {{0, 0}, {200, 584}, {-12, 0, 212, 584}, 560, 235, 200, 100},
        // A low view: a third of the height rules (l = 100).
        {{0, 0}, {100, 300}, {-6, 0, 106, 300}, 288, 126, 108, 50},
    };
    double scales[16];
    std::fill(std::begin(scales), std::end(scales), 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.upperRight.x << "x" << c.upperRight.y);
        TSegmentedXYDataSet column(chewing.recording.get(), TPoint(0, 0), c.lowerLeft, c.upperRight,
                                   scales, 7, GlobalGraphColors());
        EXPECT_EQ(column.GetSegmentRect(), c.segment);
        EXPECT_EQ(column.GetFrontalChannel()->Origin(), TPoint(c.centreX, c.frontalY));
        EXPECT_EQ(column.GetHorizontalChannel()->Origin(), TPoint(c.centreX, c.horizontalY));
        EXPECT_EQ(column.GetSagittalChannel()->Origin(), TPoint(c.centreX, c.sagittalY));
        EXPECT_EQ(column.GetCycle(), 7);
        EXPECT_EQ(column.GetFrontalChannel()->ChannelNumber(), kSegmentFrontalPlot);
        EXPECT_EQ(column.GetSagittalChannel()->ChannelNumber(), kSegmentSagittalPlot);
        EXPECT_EQ(column.GetHorizontalChannel()->ChannelNumber(), kSegmentHorizontalPlot);
    }
}

class SegmentedProbe : public TSegmented_XYView {
public:
    explicit SegmentedProbe(TMasticationDocument& doc) : TSegmented_XYView(doc) {}
    using TSegmented_XYView::ClientRect;
    using TSegmented_XYView::LogicalPoint;
};

class SegmentedXYViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        AnteriorToLeft(true);
        SetBackgroundColor(kBlack);
        SetGridColor(kWhite);
        app_->GetDocManager()->AttachTemplate(segmentedTemplate_);
    }
    void TearDown() override {
        AnteriorToLeft(true);
        viewtest::ViewTest::TearDown();
    }

    // The analysis of a generated recording with its cycles listed, shown
    // in a view of the given client size.
    SegmentedProbe* Open(const chewrec::ChewingOptions& options = {},
                         const std::vector<int>& rejected = {}, int maxCycles = 10,
                         int startingCycle = 1, bool analyse = false) {
        chewing_ = chewrec::MakeChewingRecording(options);
        recording_ = TraceDocument(std::move(chewing_.recording), segmentedTemplate_);
        analysis_ = new TMasticationDocument(recording_);
        analysis_->SetTemplate(&segmentedTemplate_);
        analysis_->MaxCycles(maxCycles);
        analysis_->StartingCycle(startingCycle);
        if (analyse) {
            analysis_->Analyze();
        } else {
            analysis_->SetCycles(CyclesOf(chewing_, rejected));
        }
        return OpenView<SegmentedProbe>(*app_, *analysis_, segmentedTemplate_, kWidth, kHeight);
    }

    // Cycle numbers of the columns, left to right.
    static std::vector<int> Columns(const TSegmentedXYGraph& graph) {
        std::vector<int> numbers;
        for (int i = 0; i < graph.GetDataSetCount(); ++i) {
            numbers.push_back(graph.GetData(i)->GetCycle());
        }
        return numbers;
    }

    // A device point in the middle of a column, `fromBottom` pixels above
    // the view's bottom edge.
    static QPoint InColumn(int column, int fromBottom, int columnWidth = 100) {
        return QPoint(column * columnWidth + columnWidth / 2, kHeight - fromBottom);
    }

    void Click(SegmentedProbe& view, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        Mouse(view, QEvent::MouseButtonPress, button, at.x(), at.y());
        Mouse(view, QEvent::MouseButtonRelease, button, at.x(), at.y());
        Repaint(view);
    }

    int Current() const { return analysis_->CurrentCycle().Number(); }

    // White pixels of the frame's upper line across a column (device row of
    // logical y = the columns' top).
    static int FrameInk(SegmentedProbe& view, int column) {
        const int top = view.GetGraph()->GetData(0)->GetSegmentRect().bottom;
        return Count(view, kWhite, QRect(column * 100 + 20, kHeight - top, 60, 1));
    }

    // Phase ink of one column's three plots, below the number strip.
    static int Ink(SegmentedProbe& view, int column, TColor colour) {
        return Count(view, colour, QRect(column * 100 + 1, 20, 98, kHeight - 21));
    }

    using SegmentedTemplate = OWL::TDocTemplateT<TMasticationDocument, SegmentedProbe>;
    SegmentedTemplate segmentedTemplate_{"Segmented XY", "XYSEG", nullptr, nullptr, 0};
    chewrec::ChewingRecording chewing_;
    TDataDocument* recording_ = nullptr;
    TMasticationDocument* analysis_ = nullptr;
};

TEST_F(SegmentedXYViewTest, EveryAcceptedCycleTakesTheNextColumn) {
    struct Case {
        std::vector<int> rejected;
        int maxCycles;
        int starting;
        std::vector<int> columns;
    } cases[] = {
        {{}, 10, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // A rejected cycle takes no column: its neighbours sit side by side.
        {{3}, 10, 1, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        // Fewer accepted cycles than columns: the columns on the right stay empty.
        {{1, 12}, 12, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {{}, 4, 9, {9, 10, 11, 12}},
        // No columns at all.
        {{}, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "columns " << c.maxCycles << " from " << c.starting);
        SegmentedProbe* view = Open({}, c.rejected, c.maxCycles, c.starting);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetGraph(), nullptr);
        EXPECT_EQ(Columns(*view->GetGraph()), c.columns);
        EXPECT_EQ(view->GetGraph()->GetNumberOfSegments(), c.maxCycles);
        // Every column carries its cycle's number above it, two digits too.
        std::vector<std::string> labels;
        for (const auto& symbol : view->GetGraph()->Symbols()) {
            if (auto* label = dynamic_cast<TGraphLabel*>(symbol.get())) {
                labels.push_back(label->Text());
            }
        }
        std::vector<std::string> expected;
        for (int n : c.columns) {
            expected.push_back(std::to_string(n));
        }
        EXPECT_EQ(labels, expected);
        delete recording_;
    }
}

TEST_F(SegmentedXYViewTest, AnAnalysedRecordingShowsItsAcceptedCyclesOnly) {
    chewrec::ChewingOptions options;
    options.outlierCycle = 4;
    SegmentedProbe* view = Open(options, {}, 12, 1, true);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetGraph(), nullptr);
    const GeneratedCycleFrames outlier = FramesOf(chewing_.cycles[3]);
    const TCycle found = analysis_->FindCycle(outlier.turningPoint);
    ASSERT_NE(found.Number(), 0);
    EXPECT_FALSE(found.Valid());
    EXPECT_EQ(view->GetGraph()->GetCycleData(found.Number()), nullptr);
    EXPECT_EQ(view->GetGraph()->GetDataSetCount(), analysis_->NumberValid());
    for (int i = 0; i < view->GetGraph()->GetDataSetCount(); ++i) {
        EXPECT_TRUE(analysis_->GetCycle(view->GetGraph()->GetData(i)->GetCycle()).Valid());
    }
    chewtest::SavePng(*view->GetBackBuffer(), "segmented_xy_view_analysed.png");
}

TEST_F(SegmentedXYViewTest, PlotsShowTheThreePhasesInTheirColours) {
    SegmentedProbe* view = Open();
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "segmented_xy_view.png");
    const TSegmentedXYDataSet& first = *view->GetGraph()->GetData(0);
    EXPECT_EQ(first.DataOffset(), static_cast<unsigned>(std::lround(chewing_.cycles[0].start)));
    for (int column = 0; column < 10; ++column) {
        SCOPED_TRACE(column);
        EXPECT_GT(Ink(*view, column, kOpening), 30);
        EXPECT_GT(Ink(*view, column, kClosing), 30);
    }
    // The occlusal phase rests at the closed position: a few points at the
    // plots' origins.
    EXPECT_GT(Ink(*view, 0, kOcclusal), 0);

    // Opening goes down from the frontal origin (the vertical baseline is
    // the recording's lowest position), not above it.
    const TPoint frontal = first.GetFrontalChannel()->Origin();
    const int deviceY = kHeight - frontal.y;
    EXPECT_GT(Count(*view, kOpening, QRect(0, deviceY + 2, 100, 120)), 10);
    EXPECT_EQ(Count(*view, kOpening, QRect(0, 20, 100, deviceY - 22)), 0);

    // The dotted guide lines run down the column's centre from the frontal
    // origin (the grid is on when nothing is stored).
    EXPECT_TRUE(view->IsGridShown());
    EXPECT_GT(Count(*view, kWhite, QRect(frontal.x, deviceY + 40, 1, 100)), 20);
}

TEST_F(SegmentedXYViewTest, AClickIsTakenInTheSameCoordinatesAsTheColumns) {
    SegmentedProbe* view = Open();
    ASSERT_NE(view, nullptr);
    // The view's logical space: y upward from the bottom edge.
    EXPECT_EQ(view->LogicalPoint(TPoint(10, kHeight - 5)), TPoint(10, 5));
    struct Case {
        QPoint at;
        int current;
        int framedColumn; // -1: no frame
    } cases[] = {
        // Near the bottom edge, inside column 3 (cycle 3): a click there
        // belongs to the column.
        {InColumn(2, 5), 3, 2},
        {InColumn(6, 300), 7, 6},
        // In the strip of cycle numbers above the columns: outside every
        // column, so the current cycle is cleared.
        {InColumn(4, kHeight - 5), 0, -1},
        // Nothing current and a click outside: nothing changes.
        {InColumn(4, kHeight - 5), 0, -1},
        {InColumn(9, 1), 10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        Click(*view, c.at);
        EXPECT_EQ(Current(), c.current);
        for (int column = 0; column < 10; ++column) {
            EXPECT_EQ(FrameInk(*view, column) > 40, column == c.framedColumn) << column;
        }
        const std::string title = c.current ? "Cycle " + std::to_string(c.current) : "";
        EXPECT_EQ(view->GetParentO()->GetCaption(), title);
    }
    EXPECT_FALSE(view->IsTracking());
    chewtest::SavePng(*view->GetBackBuffer(), "segmented_xy_view_framed.png");
}

TEST_F(SegmentedXYViewTest, DraggingMovesTheCurrentCycleAcrossTheColumns) {
    SegmentedProbe* view = Open();
    ASSERT_NE(view, nullptr);
    const QPoint start = InColumn(0, 200);
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, start.x(), start.y());
    EXPECT_TRUE(view->IsTracking());
    EXPECT_EQ(Current(), 1);
    for (int column : {1, 2, 3}) {
        const QPoint at = InColumn(column, 200);
        Mouse(*view, QEvent::MouseMove, Qt::LeftButton, at.x(), at.y());
        EXPECT_EQ(Current(), column + 1);
    }
    // Leaving the columns keeps the last one.
    const QPoint above = InColumn(5, kHeight - 3);
    Mouse(*view, QEvent::MouseMove, Qt::LeftButton, above.x(), above.y());
    EXPECT_EQ(Current(), 4);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, above.x(), above.y());
    EXPECT_FALSE(view->IsTracking());
    // Moving without the button changes nothing.
    const QPoint later = InColumn(7, 200);
    Mouse(*view, QEvent::MouseMove, Qt::NoButton, later.x(), later.y());
    EXPECT_EQ(Current(), 4);
}

TEST_F(SegmentedXYViewTest, ArrowKeysStepOverRejectedCyclesWithinTheColumns) {
    // Cycles 3 and 4 rejected: the columns show 1 2 5 6 ... 12.
    SegmentedProbe* view = Open({}, {3, 4});
    ASSERT_NE(view, nullptr);
    Click(*view, InColumn(1, 200));
    ASSERT_EQ(Current(), 2);
    struct Step {
        int key;
        int current;
    } steps[] = {
        {Qt::Key_Right, 5},
        {Qt::Key_Left, 2},
        {Qt::Key_Left, 1},
        {Qt::Key_Left, 1}, // the first accepted cycle
    };
    for (const Step& s : steps) {
        PressKey(*view, s.key);
        Repaint(*view);
        EXPECT_EQ(Current(), s.current);
    }
    EXPECT_GT(FrameInk(*view, 0), 40);
    // The last column holds cycle 12, the last cycle: the right arrow stays.
    Click(*view, InColumn(9, 200));
    ASSERT_EQ(Current(), 12);
    PressKey(*view, Qt::Key_Right);
    EXPECT_EQ(Current(), 12);
}

TEST_F(SegmentedXYViewTest, TheRightArrowStopsAtTheLastColumn) {
    SegmentedProbe* view = Open({}, {}, 5);
    ASSERT_NE(view, nullptr);
    Click(*view, InColumn(4, 200, 200));
    ASSERT_EQ(Current(), 5);
    // Cycle 6 exists and is accepted, but has no column.
    PressKey(*view, Qt::Key_Right);
    EXPECT_EQ(Current(), 5);
}

TEST_F(SegmentedXYViewTest, RejectingTheFramedCycleTakesItOutOfTheView) {
    SegmentedProbe* view = Open();
    ASSERT_NE(view, nullptr);
    // Without a frame nothing is rejected.
    Click(*view, InColumn(1, 200), Qt::RightButton);
    EXPECT_EQ(analysis_->NumberValid(), 12);

    Click(*view, InColumn(1, 200));
    ASSERT_EQ(Current(), 2);
    Click(*view, InColumn(1, 200), Qt::RightButton);
    EXPECT_FALSE(analysis_->GetCycle(2).Valid());
    ASSERT_NE(view->GetGraph(), nullptr);
    EXPECT_EQ(Columns(*view->GetGraph()), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(view->GetCursor(), nullptr);

    // F2 rejects the framed cycle too; the command the same.
    Click(*view, InColumn(3, 200));
    ASSERT_EQ(Current(), 5);
    PressKey(*view, Qt::Key_F2);
    Repaint(*view);
    EXPECT_FALSE(analysis_->GetCycle(5).Valid());
    Click(*view, InColumn(0, 200));
    view->SendMessage(WM_COMMAND, clychwvw::CM_SEGMENTED_XY_ACCEPT_REJECT, 0);
    Repaint(*view);
    EXPECT_FALSE(analysis_->GetCycle(1).Valid());
    EXPECT_EQ(Columns(*view->GetGraph()), (std::vector<int>{3, 4, 6, 7, 8, 9, 10, 11, 12}));
    chewtest::SavePng(*view->GetBackBuffer(), "segmented_xy_view_rejected.png");
}

// The picture on the clipboard, read back from its packed DIB.
QImage ClipboardPicture() {
    OWL::TClipboard clipboard(nullptr);
    auto dib = static_cast<HGLOBAL>(clipboard.GetClipboardData(CF_DIB));
    if (!dib) {
        return {};
    }
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    QImage image;
    if (header && header->biBitCount == 24) {
        const int width = header->biWidth;
        const int height = std::abs(header->biHeight);
        const auto* bits = reinterpret_cast<const unsigned char*>(header) + header->biSize;
        const int stride = (width * 3 + 3) & ~3;
        image = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const int row = header->biHeight > 0 ? height - 1 - y : y;
            const unsigned char* p = bits + static_cast<std::ptrdiff_t>(row) * stride;
            for (int x = 0; x < width; ++x) {
                image.setPixel(x, y, qRgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]));
            }
        }
    }
    GlobalUnlock(dib);
    return image;
}

TEST_F(SegmentedXYViewTest, CopyGivesTheColumnsWithoutTheFrame) {
    SegmentedProbe* view = Open();
    ASSERT_NE(view, nullptr);
    Click(*view, InColumn(2, 200));
    ASSERT_GT(FrameInk(*view, 2), 40);
    bool enabled = false;
    {
        OWL::TCommandEnabler ce(clydocvw::CM_EDITCOPY);
        view->EvCommandEnable(ce);
        enabled = ce.GetEnabled();
    }
    EXPECT_TRUE(enabled);
    view->SendMessage(WM_COMMAND, clydocvw::CM_EDITCOPY, 0);
    const QImage copied = ClipboardPicture();
    ASSERT_EQ(copied.size(), QSize(kWidth, kHeight));
    const int top = kHeight - view->GetGraph()->GetData(0)->GetSegmentRect().bottom;
    int frame = 0;
    int phases = 0;
    for (int x = 220; x < 280; ++x) {
        frame += copied.pixel(x, top) == qRgb(255, 255, 255) ? 1 : 0;
    }
    for (int y = 20; y < kHeight; ++y) {
        for (int x = 200; x < 300; ++x) {
            phases += copied.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        }
    }
    EXPECT_LT(frame, 10);
    EXPECT_GT(phases, 30);
}

TEST_F(SegmentedXYViewTest, TheGridChoiceIsKeptWhenTheViewCloses) {
    SegmentedProbe* view = Open();
    ASSERT_NE(view, nullptr);
    const TPoint frontal = view->GetGraph()->GetData(0)->GetFrontalChannel()->Origin();
    const QRect guide(frontal.x, kHeight - frontal.y + 40, 1, 100);
    EXPECT_GT(Count(*view, kWhite, guide), 20);
    view->SendMessage(WM_COMMAND, clychwvw::CM_SEGMENTED_XY_GRID, 0);
    Repaint(*view);
    EXPECT_FALSE(view->IsGridShown());
    EXPECT_EQ(Count(*view, kWhite, guide), 0);
    OWL::TCommandEnabler ce(clychwvw::CM_SEGMENTED_XY_GRID);
    view->EvCommandEnable(ce);
    EXPECT_EQ(ce.GetCheck(), OWL::TCommandEnabler::Unchecked);
    EXPECT_TRUE(view->CanClose());

    HKEY key = nullptr;
    const std::string path = RegistryRootKey + ViewsSubKey + "Segmented X-Y";
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    char buffer[20] = {};
    DWORD size = sizeof(buffer) - 1;
    EXPECT_EQ(
        RegQueryValueEx(key, "Grid", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_STREQ(buffer, "0");
}

TEST_F(SegmentedXYViewTest, AnteriorToTheRightMirrorsTheAnteroposteriorPlots) {
    SegmentedProbe* view = Open();
    ASSERT_NE(view, nullptr);
    const TPoint sagittal = view->GetGraph()->GetData(0)->GetSagittalChannel()->Origin();
    // The jaw moves forward while it opens: left of the sagittal origin
    // with anterior to the left, right of it otherwise.
    const int y = kHeight - sagittal.y;
    const QRect left(sagittal.x - 50, y, 45, 120);
    const QRect right(sagittal.x + 5, y, 45, 120);
    const int leftBefore = Count(*view, kOpening, left) + Count(*view, kClosing, left);
    const int rightBefore = Count(*view, kOpening, right) + Count(*view, kClosing, right);
    AnteriorToLeft(false);
    view->VnDataChanged(0);
    Repaint(*view);
    const int leftAfter = Count(*view, kOpening, left) + Count(*view, kClosing, left);
    const int rightAfter = Count(*view, kOpening, right) + Count(*view, kClosing, right);
    EXPECT_GT(std::max(leftBefore, rightBefore), 10);
    EXPECT_EQ(leftBefore > rightBefore, rightAfter > leftAfter);
    EXPECT_NEAR(leftBefore + rightBefore, leftAfter + rightAfter, 10);
}

TEST_F(SegmentedXYViewTest, ARecordingWithoutAJawChannelShowsEmptyColumns) {
    chewrec::ChewingOptions options;
    options.jawChannels = {1, 0};
    SegmentedProbe* view = Open(options);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetGraph(), nullptr);
    EXPECT_EQ(view->GetGraph()->GetDataSetCount(), 10);
    EXPECT_FALSE(view->GetGraph()->GetData(0)->HasJawChannels());
    for (int column = 0; column < 10; ++column) {
        EXPECT_EQ(Ink(*view, column, kOpening) + Ink(*view, column, kClosing), 0);
    }
    // The columns still pick cycles.
    Click(*view, InColumn(3, 200));
    EXPECT_EQ(Current(), 4);
}

TEST_F(SegmentedXYViewTest, CyclesOutsideTheRecordingDrawNothingAndReadNothingBeyondIt) {
    SegmentedProbe* view = Open();
    ASSERT_NE(view, nullptr);
    const unsigned frames = recording_->GetData()->SampleCount();
    // A stored analysis whose cycles lie past the recording's end, one
    // that runs over it, and one whose end lies before its start.
    analysis_->SetCycles({TCycle(frames + 100, frames + 400, frames + 200, 1, frames + 600, 0),
                          TCycle(frames - 300, frames + 200, frames - 100, 2, frames + 900, 0),
                          TCycle(2000, 1500, 1800, 3, 1000, 0)});
    view->VnDataChanged(0);
    Repaint(*view);
    ASSERT_NE(view->GetGraph(), nullptr);
    EXPECT_EQ(Columns(*view->GetGraph()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Ink(*view, 0, kOpening) + Ink(*view, 0, kClosing) + Ink(*view, 0, kOcclusal), 0);
    EXPECT_EQ(Ink(*view, 2, kOpening) + Ink(*view, 2, kClosing) + Ink(*view, 2, kOcclusal), 0);
    Click(*view, InColumn(1, 200));
    EXPECT_EQ(Current(), 2);
}

} // namespace
