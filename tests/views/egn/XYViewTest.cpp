// The X-Y and dual X-Y views opened on generated recordings: what they
// show, the time-cursor drag, tags, keys, commands and the second
// recording of the dual view.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/egn/XYViewSettings.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "image/TagWindow.h"
#include "platform/owl/Window.h"
#include "views/egn/DualXYView.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/TimeLine.h"
#include "views/egn/XYGraph.h"
#include "views/egn/XYView.h"

#include <gtest/gtest.h>

namespace {

using viewtest::OpenView;
using OWL::TColor;
using OWL::TPoint;
using namespace clyegnvw;

// Opens the X-Y and dual X-Y views on generated recordings and judges them by the pixels of their
// back buffer, by the graph they build and by the events a second view of the document receives.
// The probes only make some inherited members public, and the fixture's templates create them, so
// the document manager opens them as it would the plain views. A test makes a document, opens a
// view on it, sends mouse, key or command messages, and repaints where a command has dropped the
// graph. The display settings are set afresh before each test, but the second recording's colour
// table is static and has to be put back by the test that changes it.
class XYProbe : public TXYView {
public:
    // The document template constructs a view from the document alone, so a probe must keep a
    // constructor with this one argument.
    explicit XYProbe(TDataDocument& doc) : TXYView(doc) {}
    using TXYView::Dragging;
    using TXYView::GridShown;
    using TXYView::Horizontal;
    using TXYView::Tag;
    using TXYView::Velocity;
};

class DualProbe : public TXYDualView {
public:
    explicit DualProbe(TDataDocument& doc) : TXYDualView(doc) {}
    using TXYView::SlowDrawing;
};

class XYViewTest : public viewtest::ViewTest {
protected:
    // The settings are made before any view opens. Rotations are asked for because the first test
    // expects a frontal rotation channel.
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        egntest::UseXYTestSettings(true);
        app_->GetDocManager()->AttachTemplate(xyTemplate_);
        app_->GetDocManager()->AttachTemplate(dualTemplate_);
        app_->GetDocManager()->AttachTemplate(listenerTemplate_);
    }

    // A function of 0 leaves the choice of plots to the display settings; other values let the
    // recording type choose them.
    TDataDocument* NewDocument(const docviewtest::RecordingOptions& options,
                               EGNFunctionType function = 0) {
        auto* document = new TDataDocument(nullptr);
        document->SetTemplate(&xyTemplate_);
        auto recording = docviewtest::MakeRecording(options);
        recording->EGNFunction(function);
        // The unique_ptr gives up the recording here, so nothing in the test may delete it
        // afterwards.
        document->AttachData(recording.release());
        // Clearing the flag last means that a dirty document later in a test is the work of the
        // step under test, not of this preparation.
        document->SetDirty(false);
        return document;
    }

    // The default client of 900 x 600 fixes the areas the tests count colours in: the sagittal
    // plot lies in columns 300 to 599, the frontal plot in 600 to 899. Another size needs other
    // rectangles.
    XYProbe* OpenXY(TDataDocument* document, int width = 900, int height = 600) {
        return OpenView<XYProbe>(*app_, *document, xyTemplate_, width, height);
    }

    // The listener is opened as a further view of the same document, so it receives what the X-Y
    // view tells the document's views. The result is null if the created view is of another type.
    viewtest::EventListener* Listen(TDataDocument* document) {
        return dynamic_cast<viewtest::EventListener*>(
            app_->GetDocManager()->CreateView(*document, &listenerTemplate_));
    }

    // Returned by value, so that a picture taken early can be compared with a later one, as the
    // slow redraw test does.
    static QImage Picture(const OWL::TWindow& window) { return *window.GetBackBuffer(); }

    using XYTemplate = OWL::TDocTemplateT<TDataDocument, XYProbe>;
    using DualTemplate = OWL::TDocTemplateT<TDataDocument, DualProbe>;
    // Supplies the static name and the constructor from a document that the template needs to
    // create the listener.
    struct ListenerView : viewtest::EventListener {
        explicit ListenerView(TDataDocument& doc) : viewtest::EventListener(doc) {}
        static const char* StaticName() { return "Listener"; }
    };
    using ListenerTemplate = OWL::TDocTemplateT<TDataDocument, ListenerView>;
    XYTemplate xyTemplate_{"X-Y", "XY", nullptr, nullptr, 0};
    DualTemplate dualTemplate_{"Dual X-Y View", "DUALXY", nullptr, nullptr, 0};
    // The hidden flag keeps this template out of the choices offered to a user.
    ListenerTemplate listenerTemplate_{"Listener", "LISTEN", nullptr, nullptr, OWL::dtHidden};
};

TEST_F(XYViewTest, OpensOnARecordingAndDrawsItsPaths) {
    XYProbe* view = OpenXY(NewDocument(egntest::JawOptions(5000, true)));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetGraph(), nullptr);
    egntest::SavePng(Picture(*view), "xyview.png");
    EXPECT_STREQ(view->GetViewName(), "X-Y");
    EXPECT_GT(Count(*view, TColor(0, 255, 0), QRect(300, 0, 300, 600)), 100); // sagittal path
    EXPECT_GT(Count(*view, TColor(255, 0, 0), QRect(600, 0, 300, 600)), 100); // frontal path
    // Present because SetUp switched the rotations on.
    EXPECT_NE(view->GetGraph()->FrontalRotationChannel(), nullptr);
    EXPECT_TRUE(view->GridShown);
}

TEST_F(XYViewTest, TheRecordingTypeChoosesTheVelocityAndHorizontalPlots) {
    struct Case {
        EGNFunctionType function;
        bool quickScan;
        bool velocity;
        bool horizontal;
    } cases[] = {
        {1, false, false, true}, // range of motion
        {5, false, true, false}, // velocity
        {3, true, true, false},  // a quick scan always shows the velocity
        {0, false, true, true},  // not set: the settings
    };
    for (const Case& c : cases) {
        auto options = egntest::JawOptions(1000);
        // The quick scan flag outranks the function: the third row has function 3 and still
        // expects the velocity plot.
        options.quickScan = c.quickScan;
        XYProbe* view = OpenXY(NewDocument(options, c.function));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Velocity, c.velocity) << c.function;
        EXPECT_EQ(view->Horizontal, c.horizontal) << c.function;
        ASSERT_NE(view->GetGraph(), nullptr);
        // A plot that is not shown has no channel at all, so code using the velocity channel must
        // allow for null.
        EXPECT_EQ(view->GetGraph()->VelocityChannel() != nullptr, c.velocity) << c.function;
    }
}

TEST_F(XYViewTest, DraggingTheTimeCursorMovesTheOtherViewsToItsSample) {
    TDataDocument* document = NewDocument(egntest::JawOptions(5000));
    XYProbe* view = OpenXY(document);
    ASSERT_NE(view, nullptr);
    viewtest::EventListener* listener = Listen(document);
    ASSERT_NE(listener, nullptr);
    // A press in the bottom band (the time line and the graph's offset).
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, 450, 590);
    EXPECT_TRUE(view->Dragging);
    TTimeLine* ruler = view->GetGraph()->GetTimeLine();
    EXPECT_EQ(ruler->CursorX(), 450);
    ASSERT_EQ(listener->Items(106).size(), 1u);
    // The two factors cancel but for rounding, and the cast drops the fraction: a time of 2250.7
    // would give the value 2250.
    EXPECT_EQ(listener->Items(106)[0], static_cast<LPARAM>(ruler->TimeAt(450) * 1000 * 0.001));
    // Beyond the right edge the cursor stops at the last column.
    Mouse(*view, QEvent::MouseMove, Qt::LeftButton, 1200, 590);
    EXPECT_EQ(ruler->CursorX(), 899);
    // Left of the window x is negative and the cursor is held at column 0. The release out there
    // must still end the drag.
    Mouse(*view, QEvent::MouseMove, Qt::LeftButton, -30, 590);
    EXPECT_EQ(ruler->CursorX(), 0);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, -30, 590);
    EXPECT_FALSE(view->Dragging);
    egntest::SavePng(Picture(*view), "xyview_drag.png");
}

TEST_F(XYViewTest, ARepaintLeavesNoStrayCursorsBehind) {
    XYProbe* view = OpenXY(NewDocument(egntest::JawOptions(5000)));
    ASSERT_NE(view, nullptr);
    const TColor magenta(255, 0, 255);
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, 300, 590);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, 300, 590);
    // The area is 3 columns by 12 rows around the cursor, so a line one pixel wide running through
    // it gives 12 magenta pixels, enough to pass the limit of 10.
    EXPECT_GT(Count(*view, magenta, QRect(299, 584, 3, 12)), 10);
    // The full repaint between the two drags is the point of the test: the cursor must then move
    // from column 300 to 600 without leaving or restoring its old picture at 300.
    view->Invalidate(true);
    Repaint(*view);
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, 600, 590);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, 600, 590);
    egntest::SavePng(Picture(*view), "xyview_redrag.png");
    EXPECT_EQ(Count(*view, magenta, QRect(299, 584, 3, 12)), 0);
    EXPECT_GT(Count(*view, magenta, QRect(599, 584, 3, 12)), 10);
    // One set of X-Y cursors: the sagittal cursor's picture is where the
    // data set says, and nowhere at the first sample's place.
    EXPECT_FALSE(view->GetGraph()->GetDataSet()->AreCursorsHidden());
}

TEST_F(XYViewTest, AClickInAPlotShowsItsValuesAndAMoveClosesTheTag) {
    XYProbe* view = OpenXY(NewDocument(egntest::JawOptions(2000)));
    ASSERT_NE(view, nullptr);
    const TPoint origin = view->GetGraph()->SagittalChannel()->Origin();
    // 30 pixels below the sagittal origin (client y grows downward).
    const int x = origin.x - 1;
    // The origin's y counts up from the bottom of the 600-pixel client. With an origin at 200, its
    // row is 600 - 200 = 400 and the click lands on row 430.
    const int y = 600 - origin.y + 30;
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, x, y);
    ASSERT_NE(view->Tag, nullptr);
    // The scale is in pixels per millimetre: at 5 pixels per mm, 30 pixels read as 6.0 mm. The
    // horizontal reading is expected to be 0.0.
    const double vertical = 30.0 / view->GetGraph()->SagittalChannel()->VerticalScale();
    char expected[64];
    std::snprintf(expected, sizeof expected, "  Vert %4.1f mm, AP %4.1f mm", vertical, 0.0);
    EXPECT_EQ(view->Tag->GetText(), expected);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, x, y);
    // The button is already up, so it is the plain move, 8 pixels to the side, that closes the
    // tag.
    Mouse(*view, QEvent::MouseMove, Qt::NoButton, x + 8, y);
    EXPECT_EQ(view->Tag, nullptr);
    // Outside every plot: no tag.
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, 5, 5);
    EXPECT_EQ(view->Tag, nullptr);
}

TEST_F(XYViewTest, ScaleCommandsRebuildTheGraphAndCheckTheCurrentScale) {
    TDataDocument* document = NewDocument(egntest::JawOptions(1000));
    XYProbe* view = OpenXY(document);
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_COMMAND, clydocvw::CM_VERTICALSCALEPOINT5, 0);
    // The command only discards the graph; the next paint builds it at the new scale. Between the
    // two, GetGraph returns null and callers must expect that.
    EXPECT_EQ(view->GetGraph(), nullptr);
    EXPECT_TRUE(view->IsCurrentScale(0.5));
    EXPECT_FALSE(view->IsCurrentScale(1.0));
    Repaint(*view);
    ASSERT_NE(view->GetGraph(), nullptr);
}

TEST_F(XYViewTest, MarkKeyStoresAPositionMarkerAndTellsTheViews) {
    TDataDocument* document = NewDocument(egntest::JawOptions(2000));
    XYProbe* view = OpenXY(document);
    ASSERT_NE(view, nullptr);
    viewtest::EventListener* listener = Listen(document);
    // The click puts the time cursor at column 200 first, which gives the M key a position to
    // mark.
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, 200, 590);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, 200, 590);
    PressKey(*view, Qt::Key_M);
    EXPECT_EQ(document->GetData()->GetNumberOfPositionMarkers(), 1);
    EXPECT_TRUE(document->IsDirty());
    // One key press sends event 101 exactly once.
    EXPECT_EQ(listener->Items(101).size(), 1u);
    Repaint(*view);
    egntest::SavePng(Picture(*view), "xyview_marker.png");
    // The marker's blue dot in the sagittal plot.
    EXPECT_GT(Count(*view, TColor(0, 128, 255), QRect(300, 0, 300, 600)), 50);
}

TEST_F(XYViewTest, OrientationAndFacesSettingsRebuildAtTheNextPaint) {
    XYProbe* view = OpenXY(NewDocument(egntest::JawOptions(1000)));
    ASSERT_NE(view, nullptr);
    // The old pointer is kept to tell whether a paint rebuilt the graph: an unchanged address
    // after the first repaint means that it did not.
    TXYGraph* before = view->GetGraph();
    DisplayXYHorizontal(false); // not watched by the X-Y view
    view->Invalidate(false);
    Repaint(*view);
    EXPECT_EQ(view->GetGraph(), before);
    // The command toggles the setting, which SetUp made true, so it must now read false.
    view->SendMessage(WM_COMMAND, CM_XY_INVERTAP, 0);
    EXPECT_FALSE(AnteriorToLeft());
    Repaint(*view);
    Repaint(*view);
    // Checked after two paints, so the test does not demand that the first one already leaves a
    // new graph.
    ASSERT_NE(view->GetGraph(), nullptr);
    // A negative horizontal scale mirrors the sagittal plot, which is how the orientation shows in
    // the graph.
    EXPECT_LT(view->GetGraph()->SagittalChannel()->HorizontalScale(), 0.0);
    AnteriorToLeft(true);
}

TEST_F(XYViewTest, DualViewDrawsTheSecondRecordingInItsOwnColours) {
    TDataDocument* first = NewDocument(egntest::JawOptions(3000));
    auto* view =
        dynamic_cast<DualProbe*>(app_->GetDocManager()->CreateView(*first, &dualTemplate_));
    ASSERT_NE(view, nullptr);
    SizeClient(*view, 900, 600);
    Repaint(*view);
    // Until a second recording arrives through WM_SECONDTRACE the view works with the first graph
    // alone.
    EXPECT_EQ(view->GetSecondGraph(), nullptr);
    EXPECT_STREQ(view->GetViewName(), "Dual X-Y View");

    auto* second = new TDataDocument(nullptr);
    auto options = egntest::JawOptions(3000);
    // At 500 samples a second the 3000 samples last 6 s. Were the two paths identical, one would
    // cover the other and the colour counts below would fail.
    options.rate = 500; // a different path
    second->AttachData(docviewtest::MakeRecording(options).release());
    // The second document travels as a pointer in the LPARAM. The view takes charge of it, so the
    // test deletes only the first document.
    view->SendMessage(WM_SECONDTRACE, 0, reinterpret_cast<LPARAM>(second));
    Repaint(*view);
    egntest::SavePng(Picture(*view), "dualxyview.png");
    ASSERT_NE(view->GetSecondGraph(), nullptr);
    ASSERT_NE(view->GetGraph(), nullptr);
    // On black the second recording's opening paths are white.
    EXPECT_GT(Count(*view, TColor::White, QRect(300, 100, 300, 400)), 100);
    EXPECT_GT(Count(*view, TColor(0, 255, 0), QRect(300, 100, 300, 400)), 100);
    EXPECT_EQ(TXYDualView::SecondRecordingColors[17], TColor::White);
    // The first document's end takes the view and, with it, the second recording.
    delete first;
    EXPECT_TRUE(app_->GetDocManager()->GetDocList().empty());
}

TEST_F(XYViewTest, ADualSlowRedrawDrawsTheSecondRecordingAndThenTheFirst) {
    TDataDocument* first = NewDocument(egntest::JawOptions(300));
    auto* view =
        dynamic_cast<DualProbe*>(app_->GetDocManager()->CreateView(*first, &dualTemplate_));
    ASSERT_NE(view, nullptr);
    SizeClient(*view, 900, 600);
    auto* second = new TDataDocument(nullptr);
    auto options = egntest::JawOptions(300);
    options.rate = 500; // 0.6 s, a different path
    second->AttachData(docviewtest::MakeRecording(options).release());
    view->SendMessage(WM_SECONDTRACE, 0, reinterpret_cast<LPARAM>(second));
    Repaint(*view);
    // The bottom 40 rows, where the time line lies, are left out of the comparison.
    const QRect plots(0, 0, 900, 560);
    // The picture drawn in one go is the reference that the finished slow drawing has to match.
    const QImage atOnce = Picture(*view);
    const int white = Count(*view, TColor::White, plots);
    ASSERT_GT(white, 50);

    view->SendMessage(WM_COMMAND, clydocvw::CM_SLOW1);
    // Forces the paint now, so that the drawing is caught after its first step and still running.
    view->UpdateWindow();
    ASSERT_TRUE(view->SlowDrawing.IsRunning());
    EXPECT_LT(Count(*view, TColor::White, plots), white) << "the paint draws one step";
    // The second recording's path is drawn first; the first recording's
    // drawing follows it, still slowed.
    ASSERT_TRUE(viewtest::WaitFor([&] {
        // Both conditions together prove the order: all the white of the second recording is there
        // while the drawing still has work to do.
        return Count(*view, TColor::White, plots) >= white && view->SlowDrawing.IsRunning();
    }));
    ASSERT_TRUE(viewtest::WaitFor([&] { return !view->SlowDrawing.IsRunning(); }));
    int differences = 0;
    const QImage paced = Picture(*view);
    // QRect's bottom and right are the last row and column inside it, 559 and 899, hence the
    // inclusive limits.
    for (int y = plots.top(); y <= plots.bottom(); ++y) {
        for (int x = plots.left(); x <= plots.right(); ++x) {
            differences += paced.pixel(x, y) != atOnce.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differences, 0);
    delete first;
}

TEST_F(XYViewTest, DualViewOnWhiteTurnsTheSecondPathsBlackForGood) {
    // Set before the view is created, because opening the view is what turns the colour entries 17
    // to 20 black.
    SetBackgroundColor(TColor::White);
    TDataDocument* first = NewDocument(egntest::JawOptions(1000));
    auto* view =
        dynamic_cast<DualProbe*>(app_->GetDocManager()->CreateView(*first, &dualTemplate_));
    ASSERT_NE(view, nullptr);
    for (int i = 17; i <= 20; ++i) {
        EXPECT_EQ(TXYDualView::SecondRecordingColors[i], TColor::Black) << i;
    }
    EXPECT_EQ(TXYDualView::SecondRecordingColors[16], TColor::White);
    EXPECT_EQ(TXYDualView::SecondRecordingColors[14], TColor(170, 170, 170));
    // Going back to black does not bring the old colours back, so the entries are written by hand
    // below. Left black, entry 17 would fail the dual view test that expects white.
    SetBackgroundColor(TColor::Black);
    // Restored for the other tests of this process.
    for (int i = 17; i <= 19; ++i) {
        TXYDualView::SecondRecordingColors[i] = TColor::White;
    }
    TXYDualView::SecondRecordingColors[20] = TColor::Black;
}

TEST_F(XYViewTest, DualViewClosesWhenNoSecondRecordingIsChosen) {
    TDataDocument* first = NewDocument(egntest::JawOptions(1000));
    auto* view =
        dynamic_cast<DualProbe*>(app_->GetDocManager()->CreateView(*first, &dualTemplate_));
    ASSERT_NE(view, nullptr);
    // A null document stands for a choice that was cancelled.
    view->SendMessage(WM_SECONDTRACE, 0, 0);
    // The view is gone only once the pending events have run, so the view count is read after
    // them.
    docviewtest::ProcessEvents();
    // The view's frame closed, and with it the document's only view.
    EXPECT_EQ(first->GetViewCount(), 0);
}

} // namespace
