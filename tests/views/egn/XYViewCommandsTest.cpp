// The X-Y view's protractor fans and golden triangle, its X-Y summary
// opened beside it, the stored analysis it is asked to open, the window
// arrangement, the recording-type dialog and the frames export.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/egn/XYViewSettings.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Dialog.h"
#include "platform/win/MessageBox.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/GoldenTriangle.h"
#include "views/egn/MandibleMeasurements.h"
#include "views/egn/RecordingTypeDialog.h"
#include "views/egn/XYGraph.h"
#include "views/egn/XYSummaryDocument.h"
#include "views/egn/XYSummaryView.h"
#include "views/egn/XYView.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using viewtest::OpenView;
using OWL::TColor;
using OWL::TPoint;
using namespace clyegnvw;

// Drives a real X-Y view with key presses, mouse events and command messages, and checks what
// comes out in painted pixels, the recording and the summary. Every test starts with the fixture's
// Open, which puts a generated recording into a document and shows it in a 900 by 600 view.
// Commands that raise a dialog are answered by a driver that has to be installed before the
// command is sent. Pictures taken before and after a repaint are then compared pixel by pixel. The
// derived view only widens access to four members that the tests read.
class XYCommandProbe : public TXYView {
public:
    explicit XYCommandProbe(TDataDocument& doc, OWL::TWindow* parent = nullptr) : TXYView(doc, parent) {}
    using TXYView::Horizontal;
    using TXYView::SlowArmed;
    using TXYView::SlowDrawing;
    using TXYView::Velocity;
};

// Documents are given a pointer to the X-Y template, so the templates are members and outlast the
// body of a test.
class XYViewCommandsTest : public viewtest::ViewTest {
protected:
    // The base step comes first because the document manager is reached through the inherited
    // app_.
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        egntest::UseXYTestSettings(false);
        app_->GetDocManager()->AttachTemplate(xyTemplate_);
        app_->GetDocManager()->AttachTemplate(summaryTemplate_);
    }
    void TearDown() override {
        OWL::SetDialogDriver(previousDriver_);
        viewtest::ViewTest::TearDown();
    }

    // Function 0 stands for a recording whose type is not chosen yet, which makes the summary
    // command ask for it. The document takes the recording over through release(). Clearing the
    // dirty flag last lets a test attribute a later dirty state to its own command.
    XYCommandProbe* Open(EGNFunctionType function = 4, unsigned frames = 2000) {
        auto* document = new TDataDocument(nullptr);
        document->SetTemplate(&xyTemplate_);
        auto recording = docviewtest::MakeRecording(egntest::JawOptions(frames));
        recording->EGNFunction(function);
        document->AttachData(recording.release());
        document->SetDirty(false);
        return OpenView<XYCommandProbe>(*app_, *document, xyTemplate_, 900, 600);
    }

    // Casting to a reference throws std::bad_cast for another kind of document instead of yielding
    // null. The result refers to the view's own recording, so changes made through it are seen by
    // the view.
    static RawDataFile& Recording(XYCommandProbe& view) {
        return *dynamic_cast<TDataDocument&>(view.GetDocument()).GetData();
    }
    // Returned by value: QImage shares its pixels until one side is written to, so a picture kept
    // from before a repaint still shows the old state. The window must have painted once, as the
    // back buffer is dereferenced.
    static QImage Picture(const OWL::TWindow& window) { return *window.GetBackBuffer(); }

    // Pixels that differ between two pictures inside a device rectangle.
    static int Differences(const QImage& a, const QImage& b, const QRect& area) {
        // QRect's bottom and right are the last row and column inside it, hence the inclusive
        // loops: a rectangle at y 581 with height 19 covers rows 581 to 599. The area must lie
        // within both images.
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            }
        }
        return count;
    }

    // The recording-type dialog answers with this button (0: Cancel).
    void AnswerRecordingType(int button) {
        // The button is captured by value because the driver runs later, when the dialog opens,
        // after this method has returned.
        previousDriver_ = OWL::SetDialogDriver([button](OWL::TDialog& dialog) {
            if (button == 0) {
                dialog.CloseWindow(IDCANCEL);
                return;
            }
            // If the id names no check box or radio button, the cast gives null and the dialog is
            // accepted with the choice it already shows.
            if (auto* radio = dynamic_cast<OWL::TCheckBox*>(dialog.GetDlgItemWindow(button))) {
                radio->Check();
            }
            dialog.CloseWindow(IDOK);
        });
    }

    using XYTemplate = OWL::TDocTemplateT<TDataDocument, XYCommandProbe>;
    using SummaryTemplate = OWL::TDocTemplateT<TXYSummaryDocument, TXYSummaryView>;
    // Typed with the derived view, so that a view made through this template also exposes the
    // members the tests read.
    XYTemplate xyTemplate_{"X-Y", "XY", nullptr, nullptr, 0};
    SummaryTemplate summaryTemplate_{"X-Y Summary", "XYSUM", nullptr, nullptr, OWL::dtHidden};
    OWL::TDialogDriver previousDriver_;
};

// The rows build on each other, since they act on one view: P turns the protractor on, G the
// triangle, then P and G turn them off again. Rows without a key show that one overlay's check
// mark does not follow the other's.
TEST_F(XYViewCommandsTest, EnablersFollowTheOverlaysAndTheSummaryIsAlwaysOffered) {
    XYCommandProbe* view = Open();
    ASSERT_NE(view, nullptr);
    struct Case {
        int key;       // pressed before the enablers are asked (0: none)
        UINT id;
        bool checked;
    } cases[] = {
        {0, CM_XY_PROTRACTOR, false},        {0, CM_XY_GOLDENTRIANGLE, false},
        {0, CM_XY_XYSUMMARY, false},         {Qt::Key_P, CM_XY_PROTRACTOR, true},
        {0, CM_XY_GOLDENTRIANGLE, false},    {Qt::Key_G, CM_XY_GOLDENTRIANGLE, true},
        {Qt::Key_P, CM_XY_PROTRACTOR, false}, {Qt::Key_G, CM_XY_GOLDENTRIANGLE, false},
    };
    for (const Case& c : cases) {
        if (c.key) {
            PressKey(*view, c.key);
        }
        // A new enabler for each row keeps the handled, enabled and check states of the previous
        // row out of the result.
        OWL::TCommandEnabler ce(c.id);
        view->EvCommandEnable(ce);
        EXPECT_TRUE(ce.GetHandled()) << c.id;
        EXPECT_TRUE(ce.GetEnabled()) << c.id;
        EXPECT_EQ(ce.GetCheck() == OWL::TCommandEnabler::Checked, c.checked) << c.id << " key " << c.key;
    }
}

TEST_F(XYViewCommandsTest, TheProtractorKeyDrawsTheFansOverThePlots) {
    XYCommandProbe* view = Open();
    ASSERT_NE(view, nullptr);
    const QImage before = Picture(*view);
    PressKey(*view, Qt::Key_P);
    Repaint(*view);
    EXPECT_TRUE(view->GetGraph()->GetProtractor());
    const QImage after = Picture(*view);
    egntest::SavePng(after, "xyview-protractor.png");
    TDataChannel* frontal = view->GetGraph()->FrontalChannel();
    TDataChannel* sagittal = view->GetGraph()->SagittalChannel();
    ASSERT_NE(frontal, nullptr);
    ASSERT_NE(sagittal, nullptr);
    // Around each plot's origin, below it (y down in the picture), lines appear.
    for (TDataChannel* plot : {frontal, sagittal}) {
        const TPoint o = plot->Origin();
        const int r = plot->Extent().y / 4;
        // Logical y grows upwards and picture rows grow downwards, so the origin's row is 600
        // minus its y. An origin at y 400, for instance, gives an area starting at row 200 and
        // reaching r rows down.
        const QRect area(o.x - r, 600 - o.y, 2 * r, r);
        // Clipping to the picture keeps the pixel reads in range when a plot's origin lies near an
        // edge.
        EXPECT_GT(Differences(before, after, area.intersected(before.rect())), 50) << o.x;
    }
    // The time line is untouched.
    EXPECT_EQ(Differences(before, after, QRect(0, 581, 900, 19)), 0);
    // The second press has to restore the first picture exactly, with no pixel of the fans left
    // behind.
    PressKey(*view, Qt::Key_P);
    Repaint(*view);
    EXPECT_EQ(Differences(before, Picture(*view), before.rect()), 0);
}

TEST_F(XYViewCommandsTest, TheGoldenTriangleSitsAtItsMillimetresAndIsDragged) {
    XYCommandProbe* view = Open();
    ASSERT_NE(view, nullptr);
    const TPoint expectedCorner = view->MMToPoint(-1.0, 4.0);
    // Sampled before the triangle exists, so that the background can be recognised once the
    // triangle has been dragged away.
    const TColor under = LogicalPixel(*view, expectedCorner.x + 1, expectedCorner.y + 1);
    PressKey(*view, Qt::Key_G);
    Repaint(*view);
    TDataChannel* sagittal = view->GetGraph()->SagittalChannel();
    ASSERT_NE(sagittal, nullptr);
    GoldenTriangle* triangle = view->GetGraph()->GetGoldenTriangle();
    ASSERT_NE(triangle, nullptr);
    // Four millimetres of height divided by the golden ratio, cut to whole pixels. With a vertical
    // scale of 20 this is 80 / 1.618 = 49.4, so 49; the check allows one pixel for rounding.
    const int width = static_cast<int>(static_cast<long double>(sagittal->VerticalScale()) * 4.0L / 1.618L);
    EXPECT_NEAR(view->GetTriangleWidth(), width, 1);
    EXPECT_EQ(triangle->Position(), view->MMToPoint(-1.0, 4.0));
    egntest::SavePng(Picture(*view), "xyview-golden-triangle.png");
    // Inside the triangle the picture turned gold-ish; outside it did not change.
    const TPoint corner = triangle->Position();
    const TColor inside = LogicalPixel(*view, corner.x + 3, corner.y + 3);
    EXPECT_GT(inside.Red(), 100);
    EXPECT_GT(inside.Green(), 80);
    EXPECT_LT(inside.Blue(), 60);

    // Drag it by 30 right and 20 up.
    const TPoint grab(corner.x + 4, 600 - (corner.y + 4));
    // Mouse positions count y downwards, so moving by -20 raises the triangle by 20 in logical
    // units. A corner at (300, 350) is grabbed at (304, 246), released at (334, 226) and ends at
    // (330, 370): the offset of the grab from the corner must not shift it.
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, grab.x, grab.y);
    Mouse(*view, QEvent::MouseMove, Qt::LeftButton, grab.x + 30, grab.y - 20);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, grab.x + 30, grab.y - 20);
    const TPoint moved = view->GetGraph()->GoldenTrianglePosition();
    EXPECT_EQ(moved, TPoint(corner.x + 30, corner.y + 20));
    EXPECT_EQ(view->GetTriangleCorner(), moved);
    // Where it was, the drag put the background back, and the triangle shows at its new place.
    egntest::SavePng(Picture(*view), "xyview-golden-triangle-dragged.png");
    // One pixel lies just inside the moved corner and the other just below it, so equal colours
    // would mean that no triangle was drawn there.
    EXPECT_NE(LogicalPixel(*view, moved.x + 3, moved.y + 3), LogicalPixel(*view, moved.x + 3, moved.y - 3));
    EXPECT_EQ(LogicalPixel(*view, corner.x + 1, corner.y + 1), under);

    // A rebuilt graph of another size keeps the millimetre position.
    double ap = 0;
    double vertical = 0;
    // The millimetres must be read before the resize, because the conversion depends on the scale
    // of the graph then shown. Afterwards the same millimetres map to a different pixel.
    view->PointToMM(moved, ap, vertical);
    SizeClient(*view, 800, 520);
    Repaint(*view);
    ASSERT_NE(view->GetGraph()->GetGoldenTriangle(), nullptr);
    EXPECT_EQ(view->GetGraph()->GoldenTrianglePosition(), view->MMToPoint(ap, vertical));
}

// Cancel must leave both the type and the dirty flag alone; only an accepted choice is stored and
// marks the document as changed.
TEST_F(XYViewCommandsTest, SelectTypeStoresTheChosenTypeInTheRecording) {
    XYCommandProbe* view = Open(0);
    ASSERT_NE(view, nullptr);
    AnswerRecordingType(0);
    view->SendMessage(WM_COMMAND, CM_XY_SELECTTYPE, 0);
    EXPECT_EQ(Recording(*view).EGNFunction(), 0);
    EXPECT_FALSE(view->GetDocument().IsDirty());
    AnswerRecordingType(TEGNInfoDialog::RangeOfMotionId);
    view->SendMessage(WM_COMMAND, CM_XY_SELECTTYPE, 0);
    EXPECT_EQ(Recording(*view).EGNFunction(), 1);
    EXPECT_TRUE(view->GetDocument().IsDirty());
}

TEST_F(XYViewCommandsTest, TheSummaryAsksForTheTypeFirstAndOpensBesideTheView) {
    XYCommandProbe* view = Open(0);
    ASSERT_NE(view, nullptr);
    // Cancelled: nothing opens.
    AnswerRecordingType(0);
    view->SendMessage(WM_COMMAND, CM_XY_XYSUMMARY, 0);
    EXPECT_EQ(view->GetXYSummary(), nullptr);
    ASSERT_NE(view->GetGraph(), nullptr);

    // Choosing velocity stores type 5 and sets the view's plots and the narrative to match:
    // velocity on, horizontal and lateral off.
    AnswerRecordingType(TEGNInfoDialog::VelocityId);
    view->SendMessage(WM_COMMAND, CM_XY_XYSUMMARY, 0);
    EXPECT_EQ(Recording(*view).EGNFunction(), 5);
    EXPECT_TRUE(view->Velocity);
    EXPECT_FALSE(view->Horizontal);
    EXPECT_EQ(view->GetGraph(), nullptr); // rebuilt at the next paint
    TXYSummaryDocument* summary = view->GetXYSummary();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->VelocitySentence);
    EXPECT_FALSE(summary->LateralSentence);
    ASSERT_NE(view->GetXYSummaryView(), nullptr);
    // The velocity command turns the narrative's velocity sentence off too.
    view->SendMessage(WM_COMMAND, CM_XY_VELOCITY, 0);
    EXPECT_FALSE(summary->VelocitySentence);
    // The view and its summary share the client: two thirds and one third.
    const OWL::TRect viewFrame = view->GetParentO()->GetWindowRect();
    const OWL::TRect summaryFrame = view->GetXYSummaryView()->GetWindow()->GetParentO()->GetWindowRect();
    // The summary starts where the view's frame ends, so the distance between their left edges
    // equals the view's width. In a client 900 wide that would be 600 for the view and 300 for the
    // summary; the tolerances absorb rounding and borders.
    EXPECT_NEAR(summaryFrame.left - viewFrame.left, viewFrame.Width(), 2);
    EXPECT_NEAR(viewFrame.Width(), 2 * summaryFrame.Width(), 4);

    // Arrangement 5 is this view's; others are not.
    EXPECT_TRUE(view->VnBringToFront(3));
    // The view answers false to arrangement 5 only while it has a summary view; after that view is
    // closed, 5 gets true like the others.
    EXPECT_FALSE(view->VnBringToFront(5));
    // Once its view closes the summary view is forgotten.
    EXPECT_FALSE(view->VnViewClosed(reinterpret_cast<LPARAM>(view->GetXYSummaryView())));
    EXPECT_EQ(view->GetXYSummaryView(), nullptr);
    EXPECT_TRUE(view->VnBringToFront(5));
}

TEST_F(XYViewCommandsTest, OpeningAStoredAnalysisNeedsTheRecordingsDatabase) {
    XYCommandProbe* view = Open(1);
    ASSERT_NE(view, nullptr);
    // The recorder has to exist before the message is sent, so that it catches the box raised
    // while the analysis is being opened.
    win::MessageBoxRecorder boxes;
    view->SendMessage(WM_OPENANALYSIS, 42, 0);
    ASSERT_NE(view->GetXYSummary(), nullptr);
    // The recording came from no database: the summary says so and stays empty.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Could not start database transaction.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Database Error");
    // Analysis 42 was asked for, yet the number stays 0: the summary document is created but takes
    // on no number when loading fails.
    EXPECT_EQ(view->GetXYSummary()->GetAnalysisNumber(), 0);
}

TEST_F(XYViewCommandsTest, AFramesExportThatCannotBeWrittenSaysSoAndLeavesNoFile) {
    XYCommandProbe* view = Open(1);
    ASSERT_NE(view, nullptr);
    const std::filesystem::path folder = docviewtest::ScratchFolder("xy-frames");
    const std::filesystem::path missing = folder / "no-such-folder" / "frames.txt";
    const std::filesystem::path good = folder / "frames.txt";
    std::filesystem::path target = missing;
    // The target is captured by reference, so assigning another path later redirects this same
    // driver without installing it again.
    previousDriver_ = OWL::SetDialogDriver([&target](OWL::TDialog& dialog) {
        dialog.SetDlgItemText(TEGN3DDialog::FileLocationId, target.c_str());
        dialog.CloseWindow(IDOK);
    });
    win::MessageBoxRecorder boxes;
    view->SendMessage(WM_COMMAND, CM_XY_EXPORTFRAMES, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Frames Export");
    EXPECT_NE(boxes.Boxes()[0].text.find("could not be written"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // An empty folder shows that neither the missing subfolder was created nor a partial file left
    // elsewhere in it.
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    target = good;
    view->SendMessage(WM_COMMAND, CM_XY_EXPORTFRAMES, 0);
    // The count is still the one from the failed export, so the successful one raised no box.
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(std::filesystem::exists(good));
}

TEST_F(XYViewCommandsTest, MarkersPastTheEndOfTheRecordingDrawAndToggleWithoutFault) {
    XYCommandProbe* view = Open(1, 500);
    ASSERT_NE(view, nullptr);
    RawDataFile& recording = Recording(*view);
    // A stored position marker beyond the last frame, as a damaged file may hold.
    recording.SavePositionMarker(recording.SampleCount() + 1000);
    // Both overlays are switched on so that the next repaint draws them together with the marker
    // that lies out of range.
    view->SendMessage(WM_COMMAND, CM_XY_PROTRACTOR, 0);
    view->SendMessage(WM_COMMAND, CM_XY_GOLDENTRIANGLE, 0);
    view->VnDataChanged(0);
    Repaint(*view);
    ASSERT_NE(view->GetGraph(), nullptr);
    // The time cursor dragged past the end marks the last frame.
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, 899, 590);
    // x 2000 is far to the right of the 900 pixel client, which asks for a time after the last
    // frame.
    Mouse(*view, QEvent::MouseMove, Qt::LeftButton, 2000, 590);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, 2000, 590);
    const int before = recording.GetNumberOfPositionMarkers();
    PressKey(*view, Qt::Key_M);
    EXPECT_EQ(recording.GetNumberOfPositionMarkers(), before + 1);
    // The new marker is the last in the list, and its frame must be a valid index even though the
    // cursor was dragged too far.
    EXPECT_LT(recording.GetPositionMarker(recording.GetNumberOfPositionMarkers() - 1), recording.SampleCount());
    Repaint(*view);
}

// The sagittal path's opening colour.
const TColor kOpening(0, 255, 0);

TEST_F(XYViewCommandsTest, ASlowRedrawGrowsFromTheTimerAndEscapeEndsItAtOnce) {
    XYCommandProbe* view = Open(4, 2000);
    ASSERT_NE(view, nullptr);
    const QRect all(0, 0, 900, 600);
    const int whole = Count(*view, kOpening, all);
    // Guarantees that the later bound, whole - 100, is above zero. With 400 green pixels in the
    // full picture, for example, the first step must show fewer than 300.
    ASSERT_GT(whole, 100);

    view->SendMessage(WM_COMMAND, clydocvw::CM_SLOW8);
    // Paints at once instead of waiting for the event loop, so the count that follows sees only
    // what the paint itself drew.
    view->UpdateWindow();
    // The paint has returned; the path goes on from the timer.
    EXPECT_TRUE(view->SlowDrawing.IsRunning());
    const int first = Count(*view, kOpening, all);
    EXPECT_LT(first, whole - 100) << "the paint draws the first step only";
    ASSERT_TRUE(viewtest::WaitFor([&] { return Count(*view, kOpening, all) > first; }));
    bool handled = false;
    // A zero timer fires only from the event loop, so its flag proves that control returns there
    // between drawing steps.
    QTimer::singleShot(0, [&] { handled = true; });
    ASSERT_TRUE(viewtest::WaitFor([&] { return handled; }));
    EXPECT_TRUE(view->SlowDrawing.IsRunning()) << "other events run beside the drawing";

    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->SlowDrawing.IsRunning());
    EXPECT_FALSE(view->SlowArmed);
    // Escape also clears the armed flag; were it still set, this repaint would start another slow
    // drawing instead of showing the full path.
    Repaint(*view);
    EXPECT_FALSE(view->SlowDrawing.IsRunning());
    EXPECT_EQ(Count(*view, kOpening, all), whole);
}

TEST_F(XYViewCommandsTest, ASlowRedrawRunsToTheSamePictureAndClosingEndsIt) {
    XYCommandProbe* view = Open(4, 300); // 0.3 s
    ASSERT_NE(view, nullptr);
    const QImage atOnce = Picture(*view);
    view->SendMessage(WM_COMMAND, clydocvw::CM_SLOW1);
    view->UpdateWindow();
    ASSERT_TRUE(view->SlowDrawing.IsRunning());
    ASSERT_TRUE(viewtest::WaitFor([&] { return !view->SlowDrawing.IsRunning(); }));
    EXPECT_FALSE(view->SlowArmed);
    // Only rows 0 to 559 are compared, which leaves out the bottom strip holding the time line.
    EXPECT_EQ(Differences(Picture(*view), atOnce, QRect(0, 0, 900, 560)), 0);

    // Closed during a slow redraw: nothing draws on it afterwards.
    view->SendMessage(WM_COMMAND, clydocvw::CM_SLOW8);
    view->UpdateWindow();
    ASSERT_TRUE(view->SlowDrawing.IsRunning());
    // QPointer turns null when the widget is destroyed, so the wait can watch for that without
    // touching a dead object. The view pointer must not be used after the close.
    QPointer<QWidget> widget = view->GetWidget();
    view->GetParentO()->SendMessage(WM_CLOSE);
    ASSERT_TRUE(viewtest::WaitFor([&] { return widget.isNull(); }));
    bool later = false;
    // Keeps the event loop running for another 100 ms, so that a timer step outliving the view
    // would run here, within the test.
    QTimer::singleShot(100, [&] { later = true; });
    EXPECT_TRUE(viewtest::WaitFor([&] { return later; }));
}

} // namespace
