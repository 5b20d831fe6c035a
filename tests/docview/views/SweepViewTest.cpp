// The base sweep view: drawing the recording with its pause lines and
// section headers, conversions between window x and samples, opening and
// closing the zoom, moving the zoom cursor with mouse and keys, the events
// it exchanges with the other views of the document, and its enablers.

#include "tests/docview/views/ViewTestSupport.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/LabelBar.h"
#include "docview/SweepGraph.h"
#include "image/BitmapButton.h"
#include "platform/owl/Menu.h"

#include <QImage>
#include <QShortcut>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

using namespace viewtest;
using docviewtest::RecordingOptions;
using OWL::TColor;

namespace {

using SweepViewTest = ViewTest;

// Two pauses make three sections, so three headers are given. At 1000 pixels the pauses at samples
// 2000 and 3500 fall on x 442 and 721.
TEST_F(SweepViewTest, DrawsTheRecordingWithPauseLinesAndSectionHeaders) {
    RecordingOptions options;
    options.pauses = {2000, 3500};
    options.sectionHeaders = {"Rest", "Clench", "Open wide"};
    SweepProbe* view = OpenSweep(options, 1000, 600);
    ASSERT_NE(view, nullptr);
    docviewtest::SaveWindowPng(*view, "sweep_view_pauses.png");
    ASSERT_NE(view->Graph, nullptr);
    EXPECT_EQ(view->ClientRect, OWL::TRect(0, 0, 1000, 600));

    const TColor grid = GetGridColor();
    for (int pause : options.pauses) {
        const int x = static_cast<int>(view->CursorPositionFromSample(static_cast<unsigned>(pause)));
        // A 2-pixel line over the whole height of the graph.
        EXPECT_GE(Count(*view, grid, QRect(x - 1, 30, 3, 520)), 520) << "pause at " << pause;
    }
    // Each header starts just right of its section's start, along the top edge.
    const int starts[] = {view->Graph->XOrigin(),
                          static_cast<int>(view->CursorPositionFromSample(2000)),
                          static_cast<int>(view->CursorPositionFromSample(3500))};
    for (int x : starts) {
        // The area begins 3 pixels right of the section's start, which keeps the 2-pixel pause
        // line itself out of the count: only the text can supply these pixels.
        EXPECT_GT(Count(*view, grid, QRect(x + 3, 1, 30, 15)), 10) << "header at " << x;
    }
    // Without pauses there are neither lines nor a label button.
    EXPECT_NE(view->LabelButton, nullptr);
    SweepProbe* plain = OpenSweep({}, 1000, 600);
    EXPECT_EQ(plain->LabelButton, nullptr);
    const int x = static_cast<int>(plain->CursorPositionFromSample(2000));
    // A limit of 100 and not 0, since other parts of the drawing may touch the strip in the grid
    // colour; a pause line would give at least 520.
    EXPECT_LT(Count(*plain, grid, QRect(x - 1, 30, 3, 520)), 100);
}

TEST_F(SweepViewTest, ConvertsBetweenWindowPositionsAndSamples) {
    SweepProbe* view = OpenSweep({}, 1000, 600); // 5000 samples over 930 pixels
    ASSERT_NE(view, nullptr);
    const double f = view->Graph->DataFactor();
    EXPECT_DOUBLE_EQ(f, 5000.0 / 930.0);
    struct Case {
        unsigned x;
        unsigned sample;
    };
    // Left of the axis the result is held at 0: an unsigned x - 70 would otherwise wrap to a huge
    // number. One pixel right of it gives 5.38, cut to 5; x 535 gives 465 * 5000 / 930 = 2500; the
    // right edge gives 5000, one past the last sample.
    for (const Case& c : {Case{0, 0}, Case{70, 0}, Case{71, 5}, Case{535, 2500}, Case{1000, 5000}}) {
        EXPECT_EQ(view->SampleNumberFromCursor(c.x), c.sample) << "x " << c.x;
    }
    EXPECT_EQ(view->CursorPositionFromSample(0), 70u);
    EXPECT_EQ(view->CursorPositionFromSample(2500), 535u);  // 465.0 + 70
    EXPECT_EQ(view->CursorPositionFromSample(5000), 1000u);
    EXPECT_EQ(view->CursorWidthFromSample(256), 48u);       // 47.6 rounded
    // Widths do not survive the way there and back: 256 samples become 48 pixels, and 48 pixels
    // become 258 samples. Whoever needs the exact width has to keep it in samples.
    EXPECT_EQ(view->SampleNumberFromCursorWidth(48), 258u); // 258.06 truncated

    // Without a graph every conversion is 0.
    view->VnScaleChanged(0);
    EXPECT_EQ(view->Graph, nullptr);
    // Even the axis offset of 70 is left out, so a position of 0 cannot be confused with sample 0.
    EXPECT_EQ(view->CursorPositionFromSample(2500), 0u);
    EXPECT_EQ(view->SampleNumberFromCursor(500), 0u);
}

TEST_F(SweepViewTest, ZoomOpensBesideTheSweepAndFollowsTheCursor) {
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    PressKey(*view, Qt::Key_F6);
    docviewtest::ProcessEvents();
    ZoomProbe* zoom = Zoom(*view);
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(view->ZoomCursor, nullptr);
    EXPECT_EQ(Document().GetViewCount(), 2);

    // The sweep in the top half of the MDI client, the zoom below it.
    OWL::TMDIClient* client = frame_->GetClientWindow();
    const OWL::TRect area = client->GetClientRect();
    // Turns a window's screen rectangle into coordinates of the MDI client, in which the expected
    // places below are given.
    auto placeOf = [&](OWL::TWindow* window) {
        const OWL::TRect r = window->GetWindowRect();
        OWL::TPoint corner(r.left, r.top);
        client->ScreenToClient(corner);
        return OWL::TRect(corner.x, corner.y, corner.x + r.Width(), corner.y + r.Height());
    };
    EXPECT_EQ(placeOf(view->GetParentO()), OWL::TRect(0, 0, area.right / 2, area.bottom / 2));
    // The halves are whole numbers, so twice the half can be one less than the height: 601 gives
    // 300 and 600, not 601.
    EXPECT_EQ(placeOf(zoom->GetParentO()), OWL::TRect(0, area.bottom / 2, area.right / 2, area.bottom / 2 * 2));
    // Opening the zoom leaves the sweep's frame active, although the zoom's frame is the newer
    // one.
    EXPECT_EQ(client->GetActiveMDIChild(), view->GetParentO());

    // The cursor spans 256 samples from the graph's start; the zoom shows them.
    EXPECT_EQ(view->ZoomCursor->GetPosition(), 70u);
    EXPECT_EQ(static_cast<unsigned>(view->ZoomCursor->GetWidth()), view->CursorWidthFromSample(256));
    EXPECT_EQ(view->ZoomCursor->GetRect().top, 35);
    EXPECT_EQ(zoom->ShownFirstSample, 0u);
    EXPECT_EQ(zoom->ShownWidth, 256u);
    ASSERT_NE(zoom->Graph, nullptr);
    Repaint(*zoom);
    // The zoom stretches its 256 samples over its own client width, less the 70 pixels left of the
    // axis.
    EXPECT_DOUBLE_EQ(zoom->Graph->DataFactor(), 256.0 / (zoom->ClientRect.right - 70));
    docviewtest::SaveWindowPng(*view, "sweep_view_zooming.png");
    docviewtest::SaveWindowPng(*zoom, "zoom_view.png");

    // F6 again does not open a second zoom; F9 closes it.
    PressKey(*view, Qt::Key_F6);
    // Comparing the pointers shows more than a view count would: the zoom from before is still
    // there and was not replaced by a new one.
    EXPECT_EQ(Zoom(*view), zoom);
    PressKey(*view, Qt::Key_F9);
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->ZoomView, nullptr);
    EXPECT_EQ(view->ZoomCursor, nullptr);
    EXPECT_EQ(Document().GetViewCount(), 1);
}

TEST_F(SweepViewTest, ZoomWidthFitsShortRecordingsAndCyclesWithF5) {
    struct Case {
        unsigned frames;
        unsigned opened;
        std::vector<unsigned> cycle; // widths after each F5
    };
    // F5 doubles the width while the recording is long enough and otherwise goes back to 128. With
    // 5000 frames that happens after 2048; with 1500 after 1024, since 2048 would not fit; with
    // 300 after 256, since 512 would not fit. A recording of 100 frames is too short for 256 and
    // opens at 64.
    const std::vector<Case> cases = {
        {5000, 256, {512, 1024, 2048, 128, 256}},
        {1500, 256, {512, 1024, 128}},
        {300, 256, {128, 256}},
        {100, 64, {128}},
    };
    for (const Case& c : cases) {
        RecordingOptions options;
        options.frames = c.frames;
        SweepProbe* view = OpenSweep(options);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->BeginZoom(true));
        EXPECT_EQ(view->ZoomWidth, c.opened) << c.frames << " frames";
        for (unsigned width : c.cycle) {
            PressKey(*view, Qt::Key_F5);
            EXPECT_EQ(view->ZoomWidth, width) << c.frames << " frames";
            // The cursor on the sweep has to follow each new width, converted to pixels by the
            // same rounding as everywhere else.
            EXPECT_EQ(static_cast<unsigned>(view->ZoomCursor->GetWidth()), view->CursorWidthFromSample(width));
        }
        // Each change of width also runs the removal of all marks, which the probe counts, so the
        // number has to equal the number of key presses.
        EXPECT_EQ(view->UnMarkAlls, static_cast<int>(c.cycle.size()));
        // The new width is read from the zoom view only after the pending events have run.
        docviewtest::ProcessEvents();
        EXPECT_EQ(Zoom(*view)->ShownWidth, view->ZoomWidth);
        view->EndZoom();
    }
}

// The shortcuts of a view's own window, by key.
std::map<int, QShortcut*> ViewShortcuts(OWL::TWindow& view) {
    std::map<int, QShortcut*> keys;
    // Searching direct children only leaves out shortcuts that belong to windows nested inside the
    // view.
    for (QShortcut* shortcut : view.GetWidget()->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
        // The first key of the sequence with its modifiers packed into one int: a lookup by a bare
        // Qt::Key_F6 therefore finds only the unmodified key. The pointers stay owned by the
        // view's widget.
        keys[shortcut->key()[0].toCombined()] = shortcut;
    }
    return keys;
}

TEST_F(SweepViewTest, TheViewMenusKeysAreLoadedAsAccelerators) {
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    const auto keys = ViewShortcuts(*view);
    for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9}) {
        EXPECT_EQ(keys.count(key), 1u) << key;
    }
    ASSERT_EQ(keys.count(Qt::Key_F6), 1u);
    // The signal is emitted directly, so the test does not depend on which window has the keyboard
    // focus.
    keys.at(Qt::Key_F6)->activated(); // F6: zoom
    ASSERT_NE(view->ZoomView, nullptr);
    docviewtest::ProcessEvents();
    EXPECT_TRUE(ViewShortcuts(*Zoom(*view)).empty()) << "the zoom view's keys are its own";
    // Uses the map taken before the zoom was opened, so the sweep's shortcuts have to survive the
    // opening.
    keys.at(Qt::Key_F9)->activated(); // F9: end zoom
    EXPECT_EQ(view->ZoomView, nullptr);
}

TEST_F(SweepViewTest, ARecordingWithoutSamplesOpensNoZoom) {
    RecordingOptions options;
    // Zero frames leave no width that would fit, so BeginZoom has to refuse and must not leave a
    // half-made zoom behind.
    options.frames = 0;
    SweepProbe* view = OpenSweep(options);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->BeginZoom(true));
    EXPECT_EQ(view->ZoomView, nullptr);
    // Nothing is compared after these calls; they run the key handling and the painting without a
    // zoom cursor or samples, which must not crash.
    PressKey(*view, Qt::Key_F5);
    PressKey(*view, Qt::Key_Right);
    Repaint(*view);
}

TEST_F(SweepViewTest, DraggingMovesTheCursorXorAndTellsEveryView) {
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    EventListener listener(Document());
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    Repaint(*view);
    // A press centres the cursor on the pointer, so its left edge lands half a width, 128 samples
    // in pixels, to the left of the press.
    const int half = static_cast<int>(view->CursorWidthFromSample(128));
    const int width = view->ZoomCursor->GetWidth();
    const int right = view->GetClientRect().right;
    const int probeY = view->GetClientRect().bottom / 2;
    const int pressX = 200;
    // Taken before the press, because the XOR check and the later check of the restored picture
    // both need the untouched pixel.
    const TColor before = Pixel(*view, pressX - half, probeY);

    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, pressX, probeY);
    EXPECT_TRUE(view->Dragging);
    EXPECT_NE(view->DragDC, nullptr);
    EXPECT_EQ(static_cast<int>(view->ZoomCursor->GetPosition()), pressX - half);
    // The cursor's left edge is drawn in XOR with white.
    EXPECT_EQ(Pixel(*view, pressX - half, probeY).GetValue(), before.GetValue() ^ 0xFFFFFFu);
    ASSERT_EQ(listener.Items(106).size(), 1u);
    // The event carries the sample under the pointer, which is the cursor's centre and not its
    // left edge.
    EXPECT_EQ(listener.Items(106)[0], static_cast<LPARAM>(view->SampleNumberFromCursor(pressX)));

    // Past the right end the cursor stops at the edge; its old place is restored.
    Mouse(*view, QEvent::MouseMove, Qt::LeftButton, right + 300, probeY);
    // The left edge stops one cursor width before the client's right side, so the whole cursor
    // stays visible however far the pointer goes.
    EXPECT_EQ(static_cast<int>(view->ZoomCursor->GetPosition()), right - width);
    EXPECT_EQ(Pixel(*view, pressX - half, probeY), before);
    EXPECT_EQ(listener.Items(106).size(), 2u);
    // The release ends the drag and frees the DC that was kept from the press on.
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, right + 300, probeY);
    EXPECT_FALSE(view->Dragging);
    EXPECT_EQ(view->DragDC, nullptr);

    docviewtest::ProcessEvents();
    // The zoom starts at the sample under the cursor's left edge, and it is read only after the
    // queued events have run. Stopping at the right end does not shorten the requested width of
    // 256.
    EXPECT_EQ(Zoom(*view)->ShownFirstSample, view->SampleNumberFromCursor(static_cast<unsigned>(right - width)));
    EXPECT_EQ(view->ZoomRequest.Width, 256u);
    // A move without the button pressed does nothing.
    Mouse(*view, QEvent::MouseMove, Qt::NoButton, 300, probeY);
    EXPECT_EQ(static_cast<int>(view->ZoomCursor->GetPosition()), right - width);
}

TEST_F(SweepViewTest, AClickInTheLabelBarsBandStartsNoDrag) {
    RecordingOptions options;
    options.pauses = {2500};
    SweepProbe* view = OpenSweep(options);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(false));
    docviewtest::ProcessEvents();
    view->ShowLabelDialog();
    ASSERT_NE(view->LabelBar, nullptr);
    // Both presses use x 300, so only the height decides: y 5 belongs to the open label bar and y
    // 200 to the graph.
    view->EvLButtonDown(0, OWL::TPoint(300, 5));
    EXPECT_FALSE(view->Dragging);
    view->EvLButtonDown(0, OWL::TPoint(300, 200));
    EXPECT_TRUE(view->Dragging);
    // Ends the drag that the second press began, so the test does not finish with the drag DC
    // still held.
    view->EvLButtonUp(0, OWL::TPoint(300, 200));
}

TEST_F(SweepViewTest, KeysMoveTheZoomAndAnnounceItsCentre) {
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    EventListener listener(Document());
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    const int width = view->ZoomCursor->GetWidth();
    const int right = view->GetClientRect().right;
    // Reads the position anew at each call, as an int so that it can be compared with the signed
    // pixel sums below.
    auto left = [&] { return static_cast<int>(view->ZoomCursor->GetPosition()); };

    PressKey(*view, Qt::Key_End);
    EXPECT_EQ(left(), right - width);
    PressKey(*view, Qt::Key_Home);
    EXPECT_EQ(left(), 70);
    // At the left edge Left stays there (the step does not wrap round).
    PressKey(*view, Qt::Key_Left);
    EXPECT_EQ(left(), 70);
    PressKey(*view, Qt::Key_Right);
    // A plain step is the cursor's width plus one pixel, so the new place does not overlap the old
    // one.
    EXPECT_EQ(left(), 70 + width + 1);
    HoldKey(*view, Qt::Key_Shift, true);
    // Shift is given both as a held key and as the event's modifier. The step then shrinks to 2
    // pixels, from 70 + width + 1 to 70 + width + 3, and back again with Left.
    PressKey(*view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(left(), 70 + width + 3);
    PressKey(*view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(left(), 70 + width + 1);
    HoldKey(*view, Qt::Key_Shift, false);

    // Each key announced the sample at the cursor's centre (also when it did not move).
    const std::vector<LPARAM> items = listener.Items(106);
    // One event per press: End, Home, Left, Right and the two with Shift. Left at the edge is
    // among them although the cursor stayed where it was.
    ASSERT_EQ(items.size(), 6u);
    // The centre is worked out in samples, as the sample at the left edge plus half of 256, and
    // not from the middle pixel, which rounding could shift.
    EXPECT_EQ(items.back(), static_cast<LPARAM>(view->SampleNumberFromCursor(static_cast<unsigned>(left())) + 128));
    EXPECT_EQ(items[1], static_cast<LPARAM>(128)); // Home: sample 0 at the left edge

    // Escape turns slow redraw off.
    view->SlowRedraw = view->SlowRepeat = true;
    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->SlowRedraw);
    EXPECT_FALSE(view->SlowRepeat);
}

TEST_F(SweepViewTest, AnotherViewsSampleMovesTheCursorWithoutEcho) {
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    EventListener listener(Document());
    // Without a zoom nothing moves.
    EXPECT_TRUE(view->VnSyncSample(3000));
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    // Opening the zoom may have sent events of its own; the list is emptied so that the check
    // below sees the sync alone.
    listener.Events.clear();
    Document().NotifyViews(vnSyncSample, 3000);
    // The announced sample becomes the cursor's centre: its position less the width of 128 samples
    // gives the left edge.
    const int expected = static_cast<int>(view->CursorPositionFromSample(3000)) -
                         static_cast<int>(view->CursorWidthFromSample(128));
    EXPECT_EQ(static_cast<int>(view->ZoomCursor->GetPosition()), expected);
    // Only the notification itself reached the listener: the view did not send another.
    EXPECT_EQ(listener.Items(106), std::vector<LPARAM>{3000});
    // Moving the cursor for another view must not leave a drag DC behind, since no mouse release
    // would follow to free it.
    EXPECT_EQ(view->DragDC, nullptr);
    docviewtest::ProcessEvents();
    EXPECT_EQ(Zoom(*view)->ShownFirstSample, view->SampleNumberFromCursor(static_cast<unsigned>(expected)));
}

TEST_F(SweepViewTest, ClosingTheZoomFrameEndsTheZoom) {
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    OWL::TWindow* zoomFrame = Zoom(*view)->GetParentO();
    ASSERT_NE(zoomFrame, nullptr);
    // Here the zoom goes away from outside and not through F9, so the sweep has to learn of it and
    // clear ZoomView and ZoomCursor; otherwise both would outlive what they point to. The frame
    // pointer must not be used after this either.
    zoomFrame->SendMessage(WM_CLOSE);
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->ZoomView, nullptr);
    EXPECT_EQ(view->ZoomCursor, nullptr);
    EXPECT_EQ(Document().GetViewCount(), 1);
    // The sweep can zoom again.
    EXPECT_TRUE(view->BeginZoom(true));
}

TEST_F(SweepViewTest, TheCombinedSweepGroupMinimisesTheOtherChildren) {
    SweepProbe* other = OpenSweep();
    TDataDocument& otherDoc = Document();
    SweepProbe* view = OpenSweep();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(false));
    docviewtest::ProcessEvents();
    // A group number that is not the sweep's own is passed over: NotifyViews reports true, as no
    // view answered false, and nothing is minimised.
    EXPECT_TRUE(Document().NotifyViews(vnSwitchViewGroup, 3));
    EXPECT_FALSE(other->GetParentO()->IsIconic());
    // For its own group the sweep answers false, which makes NotifyViews return false. It then
    // minimises the other sweep's frame but spares its own and that of its zoom.
    EXPECT_FALSE(Document().NotifyViews(vnSwitchViewGroup, clydocvw::kCombinedSweepGroup));
    docviewtest::ProcessEvents();
    EXPECT_TRUE(other->GetParentO()->IsIconic());
    EXPECT_FALSE(view->GetParentO()->IsIconic());
    EXPECT_FALSE(Zoom(*view)->GetParentO()->IsIconic());
    // The zoom view takes no part in the group switch.
    EXPECT_TRUE(Zoom(*view)->VnViewGroup(clydocvw::kCombinedSweepGroup));
    static_cast<void>(otherDoc);
}

TEST_F(SweepViewTest, ARightClickMarksWhileZoomingAndAsksForAViewOtherwise) {
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    EventListener listener(Document());
    // The same click has two meanings. Without a zoom it asks the application for another view,
    // which AddViews counts.
    Mouse(*view, QEvent::MouseButtonRelease, Qt::RightButton, 300, 200);
    EXPECT_EQ(app_->AddViews, 1);
    EXPECT_EQ(view->Marks, 0);
    ASSERT_TRUE(view->BeginZoom(true));
    Mouse(*view, QEvent::MouseButtonRelease, Qt::RightButton, 300, 200);
    // F7 takes the same path as a right click while zooming, so two marks and two 107 events are
    // expected and AddViews stays at 1.
    PressKey(*view, Qt::Key_F7);
    EXPECT_EQ(view->Marks, 2);
    EXPECT_EQ(listener.Items(107), (std::vector<LPARAM>{0, 0}));
    EXPECT_EQ(app_->AddViews, 1);
}

TEST_F(SweepViewTest, EnablersFollowTheZoomState) {
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    // Returns the enabled state and the check mark together and fails with the command's id if the
    // view has no enabler for it.
    auto ask = [&](UINT id) {
        OWL::TCommandEnabler ce(id);
        EXPECT_TRUE(view->DispatchCommandEnable(ce)) << id;
        return std::make_pair(ce.GetEnabled(), ce.GetCheck());
    };
    using clydocvw::CM_ENDZOOM;
    using clydocvw::CM_MARKWINDOW;
    using clydocvw::CM_UNMARKALL;
    using clydocvw::CM_UNMARKWINDOW;
    using clydocvw::CM_ZOOM;
    using clydocvw::CM_ZOOMWIDTH;
    EXPECT_TRUE(ask(CM_ZOOM).first);
    EXPECT_FALSE(ask(CM_ENDZOOM).first);
    EXPECT_FALSE(ask(CM_UNMARKWINDOW).first);
    EXPECT_FALSE(ask(CM_ZOOMWIDTH).first);
    EXPECT_FALSE(ask(CM_MARKWINDOW).first);
    EXPECT_TRUE(ask(clydocvw::CM_VERTICALSCALEMENU).first);
    EXPECT_TRUE(ask(clydocvw::CM_EDITCOPY).first);
    // Enabled but not checked, because the multiplier starts at its larger value.
    EXPECT_EQ(ask(clydocvw::CM_REDUCEAMPLITUDE), std::make_pair(true, 0));
    EXPECT_EQ(ask(clydocvw::CM_GRID).second, view->GridOn ? 1 : 0);

    ASSERT_TRUE(view->BeginZoom(true));
    EXPECT_FALSE(ask(CM_ZOOM).first);
    EXPECT_TRUE(ask(CM_ENDZOOM).first);
    EXPECT_FALSE(ask(CM_UNMARKALL).first); // no markers yet
    // Set directly, so the enablers can be tested without marking any windows: removing marks
    // needs both a zoom and at least one marker, while the width is not offered with markers
    // present.
    view->Markers = 2;
    EXPECT_TRUE(ask(CM_UNMARKWINDOW).first);
    EXPECT_TRUE(ask(CM_UNMARKALL).first);
    EXPECT_FALSE(ask(CM_ZOOMWIDTH).first);

    // Switches between 4.0 and 1.0, starting from 4.0; the menu item is checked while the
    // multiplier is 1.0.
    view->EvChangeMultiplier();
    EXPECT_DOUBLE_EQ(view->Multiplier, 1.0);
    EXPECT_EQ(ask(clydocvw::CM_REDUCEAMPLITUDE).second, 1);
    view->EvChangeMultiplier();
    EXPECT_DOUBLE_EQ(view->Multiplier, 4.0);

    // The zoom view: 4X checks itself, and it never offers to zoom.
    ZoomProbe* zoom = Zoom(*view);
    OWL::TCommandEnabler zoomItem(CM_ZOOM);
    ASSERT_TRUE(zoom->DispatchCommandEnable(zoomItem));
    EXPECT_FALSE(zoomItem.GetEnabled());
}

TEST_F(SweepViewTest, TheContextMenuKeyShowsTheOptionsPopup) {
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    OWL::TPopupMenuRecorder menus;
    // The recorder answers the popup with this command in place of a user, so the test does not
    // wait for a choice.
    menus.QueueChoice(clydocvw::CM_GRID);
    // The start value is remembered because it comes from a stored setting; the test only requires
    // that it flips.
    const bool grid = view->GridOn;
    PressKey(*view, Qt::Key_Menu);
    ASSERT_EQ(menus.Count(), 1u);
    const OWL::TPopupMenuRequest request = menus.Menus()[0];
    ASSERT_EQ(request.Items.size(), 11u);
    EXPECT_EQ(request.Items[0].Text, "&Comments...");
    EXPECT_EQ(request.Items[6].Text, "&Zoom\tF6");
    EXPECT_TRUE(request.Items[6].Enabled);
    EXPECT_FALSE(request.Items[10].Enabled); // "&End Zoom\tF9"
    OWL::TPoint origin(0, 0);
    view->ClientToScreen(origin);
    // A key press has no mouse position, so the popup is placed at the view's top left corner in
    // screen coordinates.
    EXPECT_EQ(request.ScreenPoint, origin);
    EXPECT_EQ(request.Flags & TPM_RIGHTBUTTON, TPM_RIGHTBUTTON);
    // The chosen command reached the view; the view menu is still there.
    docviewtest::ProcessEvents();
    EXPECT_NE(view->GridOn, grid);
    EXPECT_NE(view->GetViewMenu()->GetHandle(), nullptr);
}

TEST_F(SweepViewTest, ResizingRebuildsTheGraphAndKeepsTheZoomWindow) {
    SweepProbe* view = OpenSweep({}, 1000, 600);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(false));
    docviewtest::ProcessEvents();
    view->MoveZoom(400);
    // The sample is kept and not the pixel, because the resize changes how many samples a pixel
    // stands for.
    const unsigned first = view->ZoomRequest.FirstSample;
    SizeClient(*view, 700, 400);
    EXPECT_EQ(view->ClientRect, OWL::TRect(0, 0, 700, 400));
    ASSERT_NE(view->Graph, nullptr);
    EXPECT_DOUBLE_EQ(view->Graph->DataFactor(), 5000.0 / 630.0);
    // The cursor is placed again from the stored sample, so the zoom goes on showing the same
    // stretch although its pixel position differs. The graph is now 700 - 70 = 630 pixels wide.
    EXPECT_EQ(view->ZoomCursor->GetPosition(), view->CursorPositionFromSample(first));
    EXPECT_EQ(static_cast<unsigned>(view->ZoomCursor->GetWidth()), view->CursorWidthFromSample(256));
    EXPECT_EQ(view->ZoomCursor->GetRect().bottom, 400);
    // A minimised frame is left alone.
    view->EvSize(SIZE_MINIMIZED, OWL::TSize(0, 0));
    EXPECT_EQ(view->ClientRect, OWL::TRect(0, 0, 700, 400));
}

TEST(ZoomCursorTest, StaysWithinItsRange) {
    // The rectangle is 120 - 70 = 50 wide and may lie between 70 and 500, so the left edge can go
    // no further than 500 - 50 = 450.
    TZoomCursor cursor(OWL::TRect(70, 35, 120, 300), 70, 500);
    EXPECT_EQ(cursor.GetWidth(), 50);
    struct Case {
        unsigned from;
        unsigned to;
        bool moves;
        unsigned left;
    };
    // From 200 a move to 600 is cut to 450 and counts as a move; from 450 the same target is cut
    // to 450 again, which is where the cursor already is, so CanMove says no. The lower end works
    // alike: 20 becomes 70, and from 70 a target of 0 is no move.
    for (const Case& c : {Case{70, 200, true, 200}, Case{200, 600, true, 450}, Case{450, 600, false, 450},
                          Case{450, 20, true, 70}, Case{70, 0, false, 70}, Case{70, 450, true, 450}}) {
        cursor.Move(c.from);
        unsigned x = c.to;
        EXPECT_EQ(cursor.CanMove(x), c.moves) << c.from << " -> " << c.to;
        // Move is called only after CanMove has agreed, with the same x that CanMove was given.
        if (c.moves) {
            cursor.Move(x);
        }
        EXPECT_EQ(cursor.GetPosition(), c.left) << c.from << " -> " << c.to;
        EXPECT_EQ(cursor.GetRect().right, static_cast<int>(c.left) + 50);
    }
    // The cursor now covers x 100 to 149 and y 35 to 299. Its left and top edges belong to it, its
    // right and bottom edges do not: x 150 and y 300 are both outside.
    cursor.Move(100);
    EXPECT_TRUE(cursor.HitTest(OWL::TPoint(100, 35)));
    EXPECT_FALSE(cursor.HitTest(OWL::TPoint(150, 35)));
    EXPECT_FALSE(cursor.HitTest(OWL::TPoint(120, 300)));
}

} // namespace
