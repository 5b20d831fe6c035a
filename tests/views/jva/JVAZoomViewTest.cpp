// The JVA zoom view: masked areas edited with the summary, the onset ticks
// of the first marked vibration, and the measuring cursor.

#include "views/jva/JVAZoomView.h"

#include "tests/views/jva/JVATestSupport.h"
#include "tests/views/jva/ZoomTestSupport.h"

#include "views/jva/FaceView.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVASuperSweepView.h"
#include "views/jva/JVAViewModule.h"

#include "docview/DataChannel.h"
#include "docview/DocViewModule.h"
#include "docview/SweepGraph.h"
#include "platform/win/MessageBox.h"

#include <QImage>

namespace {

using jvazoomtest::Burst;
using jvazoomtest::JVARecordingOptions;

// The using declarations make these inherited members public, which lets the fixture switch the
// grid off.
class ZoomAccess : public TJVAZoomView {
public:
    using TJVAZoomView::TJVAZoomView;
    using TSweepView::GridOn;
    using TZoomView::CursorX;
};

// Opens a zoom view on a fixed section of a recording, samples 1000 to 2023, with or without a
// summary. summary_ is a plain pointer to a child of the open document, so it must not be used
// once that document is deleted; OpenZoom sets a new one when it makes a summary.
class JVAZoomViewTest : public jvazoomtest::JVAViewTest {
protected:
    static constexpr unsigned kFirst = 1000;
    static constexpr unsigned kWidth = 1024;
    static constexpr int kClientWidth = 900; // graph from 70 to 900: centre 485
    static constexpr int kClientHeight = 500;

    ZoomAccess* OpenZoom(const JVARecordingOptions& options, bool withSummary = true) {
        TDataDocument& document = OpenDocument(options);
        if (withSummary) {
            summary_ = new TJVASummaryDocument(&document);
        }
        auto* view = new ZoomAccess(document);
        ShowView(*view, "JVA Zoom", kClientWidth, kClientHeight);
        // Switched off before the repaint, so that no grid is in the pictures the tests compare.
        view->GridOn = false;
        view->SetSummary(summary_);
        // The request lives on the stack and travels as a pointer. That works because SendMessage
        // returns after the message is handled; a posted message would find the pointer dangling.
        TSweepView::TZoomRequest request{kFirst, kWidth};
        view->SendMessage(clydocvw::WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&request));
        Repaint(*view);
        return view;
    }
    // The deep copy keeps a picture as it was when later repaints draw into the same back buffer.
    static QImage Grab(const OWL::TWindow& view) { return view.GetBackBuffer()->copy(); }
    // Pixels that differ between two pictures inside a device rectangle.
    static int Changed(const QImage& a, const QImage& b, const QRect& area) {
        int count = 0;
        // QRect's bottom and right are the last row and column inside it, hence the inclusive
        // loops. The area has to lie within both pictures.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            }
        }
        return count;
    }
    // Masks of the summary as (start, length).
    std::vector<std::pair<unsigned, unsigned>> Masks() const {
        // Needs a summary; the tests that open the view without one don't call it.
        std::vector<std::pair<unsigned, unsigned>> masks;
        for (short i = 0; i < summary_->NumberOfMasks(); ++i) {
            masks.emplace_back(summary_->GetMask(i)->GetStart(), summary_->GetMask(i)->GetLength());
        }
        return masks;
    }
    using Masked = std::vector<std::pair<unsigned, unsigned>>;

    TJVASummaryDocument* summary_ = nullptr;
    win::MessageBoxRecorder boxes_;
};

TEST_F(JVAZoomViewTest, TwoMasksPressesMaskTheSpanBetweenThemWhicheverComesFirst) {
    ZoomAccess* view = OpenZoom(JVARecordingOptions{});
    EXPECT_EQ(view->GetViewName(), std::string("Zoomed View"));
    const QImage before = Grab(*view);
    view->MoveCursor(600);
    // Cursor sample numbers count from the start of the zoomed section, while masks count from the
    // start of the recording. That is why kFirst is added in the expected mask below.
    const unsigned right = view->SampleNumberFromCursor(600);
    view->CmMask();
    EXPECT_TRUE(view->MaskPending());
    EXPECT_EQ(view->PendingStart(), right);
    EXPECT_TRUE(Masks().empty());
    // The second press left of the first.
    view->MoveCursor(300);
    const unsigned left = view->SampleNumberFromCursor(300);
    view->CmMask();
    EXPECT_FALSE(view->MaskPending());
    EXPECT_EQ(Masks(), (Masked{{kFirst + left, right - left}}));

    Repaint(*view);
    const QImage after = Grab(*view);
    jvazoomtest::SaveJVAPng(*view, "zoom-masked.png");
    // The masked columns are shaded over the graph's height; the rest is as it was.
    EXPECT_GT(Changed(before, after, QRect(320, 20, 260, 400)), 260 * 400 / 10);
    // Columns 620 to 869 here and 72 to 271 below lie at least 20 pixels outside the masked span
    // of 300 to 600, so neither the shading nor a cursor line at its ends reaches them.
    EXPECT_EQ(Changed(before, after, QRect(620, 20, 250, 400)), 0);
    EXPECT_EQ(Changed(before, after, QRect(72, 20, 200, 400)), 0);
}

TEST_F(JVAZoomViewTest, MaskToEdgeEndsExactlyAtTheWindowsEdge) {
    // The graph's centre column, 485, still masks towards the left edge; 486 is the first to mask
    // towards the right. The other two cases lie well inside each half.
    struct Case {
        int cursor;
        bool fromLeft;
    } cases[] = {{700, false}, {485, true}, {486, false}, {200, true}};
    for (const Case& c : cases) {
        ZoomAccess* view = OpenZoom(JVARecordingOptions{});
        ASSERT_EQ(view->GraphLeft(), 70);
        ASSERT_EQ(view->GraphRight(), kClientWidth);
        view->MoveCursor(static_cast<unsigned>(c.cursor));
        view->CmMaskToEdge();
        // For a mask to the right, a start of 1000 + s and a length of 1024 - s end just before
        // sample 2024, whatever s is.
        const unsigned s = view->SampleNumberFromCursor(static_cast<unsigned>(c.cursor));
        if (c.fromLeft) {
            EXPECT_EQ(Masks(), (Masked{{kFirst, view->SampleNumberFromCursorWidth(
                                                    static_cast<unsigned>(c.cursor - 70))}}))
                << c.cursor;
        } else {
            // The last masked sample is the window's last: first + width - 1.
            EXPECT_EQ(Masks(), (Masked{{kFirst + s, kWidth - s}})) << c.cursor;
        }
        Repaint(*view);
        if (c.cursor == 700) {
            jvazoomtest::SaveJVAPng(*view, "zoom-mask-to-edge.png");
        }
        // Each case gets a fresh document, because masks left from the case before would show up
        // in Masks(). The pointer is cleared so that the fixture doesn't hold a deleted document.
        delete document_;
        document_ = nullptr;
    }
}

TEST_F(JVAZoomViewTest, UnmaskRemovesTheMaskUnderTheCursorAndAPendingStart) {
    ZoomAccess* view = OpenZoom(JVARecordingOptions{});
    view->MoveCursor(300);
    view->CmMask();
    view->MoveCursor(400);
    view->CmMask();
    ASSERT_EQ(Masks().size(), 1u);
    // Where no mask is: a pending start goes, the mask stays.
    view->MoveCursor(700);
    view->CmMask();
    ASSERT_TRUE(view->MaskPending());
    view->CmUnmask();
    EXPECT_FALSE(view->MaskPending());
    EXPECT_EQ(Masks().size(), 1u);
    view->MoveCursor(350);
    view->CmUnmask();
    EXPECT_TRUE(Masks().empty());
}

TEST_F(JVAZoomViewTest, TheKeysMaskAndUnmask) {
    ZoomAccess* view = OpenZoom(JVARecordingOptions{});
    view->SetFocus();
    view->MoveCursor(300);
    PressKey(*view, Qt::Key_F2);
    EXPECT_TRUE(view->MaskPending());
    // Each press moves the cursor one pixel, from 300 to 305, which gives the mask a width before
    // F3 closes it.
    for (int i = 0; i < 5; ++i) {
        PressKey(*view, Qt::Key_Right);
    }
    EXPECT_EQ(view->CursorLine(), 305);
    PressKey(*view, Qt::Key_F3); // the end of the mask while one is pending
    EXPECT_FALSE(view->MaskPending());
    ASSERT_EQ(Masks().size(), 1u);
    // 302 lies between the mask's ends at 300 and 305, so F4 finds it under the cursor.
    view->MoveCursor(302);
    PressKey(*view, Qt::Key_F4);
    EXPECT_TRUE(Masks().empty());
    // F3 with no mask pending: Mask To Edge.
    view->MoveCursor(700);
    // The same key closed a mask above; with nothing pending it masks to the edge instead. 700 is
    // right of the centre, so the mask runs to the section's end.
    PressKey(*view, Qt::Key_F3);
    const unsigned s = view->SampleNumberFromCursor(700);
    EXPECT_EQ(Masks(), (Masked{{kFirst + s, kWidth - s}}));
}

TEST_F(JVAZoomViewTest, WithoutASummaryTheMaskCommandsDoNothing) {
    ZoomAccess* view = OpenZoom(JVARecordingOptions{}, false);
    view->MoveCursor(300);
    // Pressed twice to go through both the press that would start a mask and the one that would
    // end it.
    view->CmMask();
    view->CmMask();
    view->CmMaskToEdge();
    view->CmUnmask();
    EXPECT_FALSE(view->MaskPending());
    // A right click on the graph must not leave a mask pending either.
    view->EvRButtonUp(0, OWL::TPoint(400, 100));
    EXPECT_FALSE(view->MaskPending());
    Repaint(*view);
}

TEST_F(JVAZoomViewTest, TheFirstMarkedVibrationShowsItsOnsetOnItsSideOnly) {
    JVARecordingOptions options;
    // A left-joint burst only: the right side has no onset.
    options.bursts = {Burst{11, 1500, 400, 250.0, 0.3, false}};
    ZoomAccess* view = OpenZoom(options);
    // The marked window, 1280 to 1791, lies wholly inside the zoomed section, so its onset can be
    // drawn.
    ASSERT_NE(summary_->MarkWindow(1280, 512), nullptr);
    TJVARecord* record = summary_->GetRecord(0);
    ASSERT_NE(record, nullptr);
    const int onset = record->GetOnset(JVALeftSide);
    ASSERT_NE(onset, TJVARecord::kNoOnset);
    EXPECT_EQ(record->GetOnset(JVARightSide), TJVARecord::kNoOnset);

    // The view is drawn first without and then with the summary, all else being equal, so the
    // pictures differ just by what the summary adds.
    view->SetSummary(nullptr);
    view->Invalidate(true);
    Repaint(*view);
    const QImage plain = Grab(*view);
    view->SetSummary(summary_);
    view->Invalidate(true);
    Repaint(*view);
    const QImage ticked = Grab(*view);
    jvazoomtest::SaveJVAPng(*view, "zoom-onset.png");

    // The onset counts from the start of the recording, the cursor position from the start of the
    // section.
    const int x =
        static_cast<int>(view->CursorPositionFromSample(static_cast<unsigned>(onset) - kFirst));
    TDataChannel* left = view->GetGraph()->GetDataChannel(11);
    TDataChannel* right = view->GetGraph()->GetDataChannel(8);
    // Half the height of the band searched for a tick: an eighth of the distance between the
    // channel's baseline and its extent.
    const int reach = std::abs(left->Extent().y - left->Origin().y) / 8;
    // Three columns around the onset, to allow for a pixel of rounding, and reach rows above and
    // below the baseline.
    auto band = [&](TDataChannel* channel) {
        const int y = kClientHeight - channel->Origin().y; // device row of the baseline
        return QRect(x - 1, y - reach, 3, 2 * reach + 1);
    };
    EXPECT_GT(Changed(plain, ticked, band(left)), reach / 2);
    // The same columns at the right joint's baseline must stay untouched, since that side has no
    // onset.
    EXPECT_EQ(Changed(plain, ticked, band(right)), 0);
    // Nothing else changed (no masks yet).
    EXPECT_EQ(Changed(plain, ticked, QRect(72, 0, x - 80, kClientHeight - 40)), 0);
}

TEST_F(JVAZoomViewTest, ASectionWithoutAMarkedVibrationShowsNoTicks) {
    JVARecordingOptions options;
    options.bursts = {Burst{11, 5500, 400, 250.0, 0.3, false}};
    ZoomAccess* view = OpenZoom(options);
    // This window starts at 5376, far beyond the section's last sample, 2023. The vibration is
    // marked, but taking the summary away must not change the picture.
    ASSERT_NE(summary_->MarkWindow(5376, 512), nullptr);
    const QImage marked = Grab(*view);
    view->SetSummary(nullptr);
    view->Invalidate(true);
    Repaint(*view);
    EXPECT_EQ(Changed(marked, Grab(*view), QRect(0, 0, kClientWidth, kClientHeight)), 0);
}

// Positions outside the graph are held at its edges, so 10 becomes 70 and 5000 becomes 900, while
// 400 is kept.
TEST_F(JVAZoomViewTest, TheCursorStaysOnTheGraph) {
    ZoomAccess* view = OpenZoom(JVARecordingOptions{});
    view->MoveCursor(10);
    EXPECT_EQ(view->CursorLine(), 70);
    view->MoveCursor(5000);
    EXPECT_EQ(view->CursorLine(), kClientWidth);
    view->MoveCursor(400);
    EXPECT_EQ(view->CursorLine(), 400);
}

} // namespace

namespace {

// Recordings that lack one or both joints: every view draws, every command
// runs, nothing reads a channel that is not there.
class MissingJointsTest : public jvazoomtest::JVAViewTest {};

TEST_F(MissingJointsTest, TheViewsDrawAndTheCommandsRunWithoutTheJoints) {
    const std::vector<int> channelSets[] = {{1, 0, 3, 11}, {1, 0, 3, 8}, {1, 0, 3}};
    for (const std::vector<int>& channels : channelSets) {
        SCOPED_TRACE(channels.size());
        jvatest::JVARecordingOptions options;
        options.Channels = channels;
        options.Frames = 4096;
        // The burst goes on the last channel listed: 11, 8, then 3. SampleOf puts tones on the
        // joints alone, so the third recording holds no vibration at all.
        options.Bursts = {jvatest::Burst{channels.back(), 1000, 256, 250.0, 8000.0}};
        win::MessageBoxRecorder boxes;
        TDataDocument& document = OpenDocument(jvatest::MakeJVARecording(options));
        auto* summary = new TJVASummaryDocument(&document);

        auto* zoom = new TJVAZoomView(document);
        ShowView(*zoom, "JVA Zoom", 600, 400);
        zoom->SetSummary(summary);
        // Samples 900 to 1411 take in the whole burst, 1000 to 1255.
        TSweepView::TZoomRequest request{900, 512};
        zoom->SendMessage(clydocvw::WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&request));
        Repaint(*zoom);
        // Names both joints although each recording lacks at least one of them.
        zoom->EnterMirrorMode(11, 8);
        Repaint(*zoom);
        zoom->ScaleToVibration();
        zoom->LeaveMirrorMode();
        zoom->MoveCursor(200);
        zoom->CmMask();
        zoom->MoveCursor(300);
        zoom->CmMask();
        // The two presses before have completed a mask from 200 to 300, so this adds a second one
        // from the same cursor, and the unmask after it has something to remove.
        zoom->CmMaskToEdge();
        zoom->CmUnmask();
        Repaint(*zoom);

        auto* face = new TFaceView(document);
        ShowView(*face, "Animation", 300, 360);
        // Sample 1100 falls within the burst, so a joint that is present is vibrating at that
        // moment. The amplitudes are checked for their range, not for a value.
        face->UpdateDisplay(1100);
        Repaint(*face);
        EXPECT_GE(face->LeftAmplitude(), 0.0);
        EXPECT_LE(face->LeftAmplitude(), 1.0);
        EXPECT_GE(face->RightAmplitude(), 0.0);

        // The result isn't asserted, unlike in the tests above, because the last recording has no
        // joint to mark.
        summary->MarkWindow(1024, 256);
        // This view is built on the summary, the two before it on the trace document.
        auto* super = new TJVASuperSweepView(*summary);
        ShowView(*super, "Superimposed", 600, 400);
        Repaint(*super);

        delete document_;
        document_ = nullptr;
    }
}

} // namespace
