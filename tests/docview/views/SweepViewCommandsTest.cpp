// The sweep view's commands and overlays: vertical scale, grid setting,
// slow redraw, copy, the mask and marker drawing of derived views, the
// limiting check, and the label bar over paused recordings.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/views/ViewTestSupport.h"

#include "docview/DataMarker.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/LabelBar.h"
#include "docview/SweepGraph.h"
#include "image/BitmapButton.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Controls.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>

using namespace viewtest;
using docviewtest::Canvas;
using docviewtest::RecordingOptions;
using OWL::TColor;

namespace {

using SweepCommandsTest = ViewTest;

// Restores the process-wide colours after a test changed them.
class ColorsScope {
public:
    // The constructor copies the whole colour table and the destructor writes it back, so a test
    // may set just the background and grid colours and still leave the others as they were.
    // Copying is deleted because a copy would restore the same colours again at the end of its own
    // life.
    ColorsScope() { GetColors(saved_); }
    ~ColorsScope() { SetColors(saved_); }
    ColorsScope(const ColorsScope&) = delete;
    ColorsScope& operator=(const ColorsScope&) = delete;

private:
    // Sized for the full table, because GetColors and SetColors are handed the bare array without
    // a length.
    TColor saved_[kGraphColorCount];
};

TEST_F(SweepCommandsTest, VerticalScaleChangesTheEmgScalesAndChecksItsItem) {
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    EventListener listener(Document());
    RawDataFile* recording = Document().GetData();
    // Scales are stored per slot, the place a channel has inside a frame, so a channel number has
    // to go through GetChannelOrder before it is used as an index.
    const int emgSlot = recording->GetChannelOrder(8);
    const int jawSlot = recording->GetChannelOrder(1);
    EXPECT_TRUE(view->IsCurrentScale(Document().Scale(emgSlot)));

    view->SendMessage(WM_COMMAND, clydocvw::CM_VERTICALSCALE2);
    EXPECT_DOUBLE_EQ(Document().Scale(emgSlot), 2.0);
    EXPECT_DOUBLE_EQ(Document().Scale(jawSlot), 2.0); // no vibration data: every slot
    EXPECT_EQ(view->Graph, nullptr); // rebuilt at the next paint
    // The repaint has to come before the enabler is asked: without a graph IsCurrentScale answers
    // false, and no scale item would get its check mark.
    Repaint(*view);
    ASSERT_NE(view->Graph, nullptr);
    // Each call makes a fresh enabler, so the check state of one menu item cannot carry over into
    // the answer for the next.
    auto check = [&](UINT id) {
        OWL::TCommandEnabler ce(id);
        view->DispatchCommandEnable(ce);
        return ce.GetCheck() == OWL::TCommandEnabler::Checked;
    };
    EXPECT_TRUE(check(clydocvw::CM_VERTICALSCALE2));
    EXPECT_FALSE(check(clydocvw::CM_VERTICALSCALE1));
    // Calling the handler directly takes the same path as the menu, with the command id choosing
    // the factor: here 0.5, which the last line of the test still expects after the unknown id.
    view->CmVerticalScale(clydocvw::CM_VERTICALSCALEPOINT5);
    Repaint(*view);
    EXPECT_TRUE(check(clydocvw::CM_VERTICALSCALEPOINT5));
    view->CmVerticalScale(12345); // not a scale command: nothing changes
    EXPECT_DOUBLE_EQ(Document().Scale(emgSlot), 0.5);
}

TEST_F(SweepCommandsTest, TheScaleCheckFollowsTheFirstFoundChannel) {
    // Jaw tracking only: channel 1 decides.
    RecordingOptions options;
    options.emg = false;
    SweepProbe* view = OpenSweep(options);
    ASSERT_NE(view, nullptr);
    const int slot = Document().GetData()->GetChannelOrder(1);
    // The scale is set on the document itself, not through a command, so the check mark has to
    // come from the stored value and not from the last menu choice.
    Document().Scale(slot, 5.0);
    // The comparison allows a small tolerance: 5.0005 is 0.0005 away from 5.0 and still matches,
    // while 5.002 is 0.002 away and does not.
    EXPECT_TRUE(view->IsCurrentScale(5.0005));
    EXPECT_FALSE(view->IsCurrentScale(5.002));
    // The notification drops the graph but leaves the stored scale at 5.0, so the false that
    // follows comes from the missing graph alone.
    view->VnScaleChanged(0);
    EXPECT_FALSE(view->IsCurrentScale(5.0)); // no graph: no check mark
}

TEST_F(SweepCommandsTest, TheGridSettingIsKeptPerViewName) {
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->GridOn); // nothing stored yet
    // QRect takes a width and a height where TRect takes edges: this area covers x 75 to 974 and y
    // 20 to 539, starting just right of the axis at x 70.
    const QRect graphArea(75, 20, 900, 520);
    // Counted before the grid is switched on, so pixels that already have the grid colour for
    // another reason are not taken for grid dots later.
    const int plain = Count(*view, GetGridColor(), graphArea);
    view->SendMessage(WM_COMMAND, clydocvw::CM_GRID);
    EXPECT_TRUE(view->GridOn);
    // The graph that already exists takes over the flag at once; it need not be rebuilt for the
    // grid to appear at the next paint.
    EXPECT_TRUE(view->Graph->Grid());
    Repaint(*view);
    docviewtest::SaveWindowPng(*view, "sweep_view_grid.png");
    EXPECT_GT(Count(*view, GetGridColor(), graphArea), plain + 500); // the grid's dots
    // Saves without closing the view, so that the stored form can be read back here; the end of
    // the test covers saving through CanClose.
    view->SaveGridSetting();

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra\\Views\\Combined Sweep", 0,
                           KEY_READ, &key),
              ERROR_SUCCESS);
    // Zero-filled because the value is stored without its terminating null: one byte is read, and
    // the remaining zeros make the buffer a proper string for the comparison below.
    char text[8] = {};
    DWORD size = sizeof(text);
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "Grid", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 1u);
    EXPECT_STREQ(text, "1");

    // The zoom view keeps its own value under "Zoomed View".
    ASSERT_TRUE(view->BeginZoom(true));
    ZoomProbe* zoom = Zoom(*view);
    // The sweep has its grid on and saved at this point, so a shared value would have switched the
    // zoom's grid on too.
    EXPECT_FALSE(zoom->GridOn);
    // A 7 switches the grid on, so the text is not merely compared with "1"; an x switches it off,
    // so it is not merely compared with "0" either. Each text is written with length 1, without a
    // terminator, just as the view stores it.
    for (const char* stored : {"7", "0", "x"}) {
        RegSetValueEx(key, "Grid", 0, REG_SZ, reinterpret_cast<const BYTE*>(stored), 1);
        view->GetGridSetting();
        EXPECT_EQ(view->GridOn, std::string(stored) == "7") << stored;
    }
    RegDeleteValue(key, "Grid");
    // Set to true first, so that the false afterwards shows that a missing value resets the flag
    // and does not just leave it alone.
    view->GridOn = true;
    view->GetGridSetting();
    EXPECT_FALSE(view->GridOn);
    RegCloseKey(key);

    // Closing saves it.
    view->GridOn = true;
    // The value was deleted above and GridOn is cleared again below, so the true that is read back
    // can only come from what CanClose stored.
    EXPECT_TRUE(view->CanClose());
    view->GridOn = false;
    view->GetGridSetting();
    EXPECT_TRUE(view->GridOn);
}

TEST_F(SweepCommandsTest, SlowRedrawIsArmedOnceOrRepeatingUntilEscape) {
    RecordingOptions options;
    options.frames = 200; // 0.2 s at 1000 Hz
    SweepProbe* view = OpenSweep(options);
    ASSERT_NE(view, nullptr);

    // The command only sets the flags and the divisor; the slow drawing itself starts with the
    // paint that UpdateWindow forces.
    view->SendMessage(WM_COMMAND, clydocvw::CM_SLOW2);
    EXPECT_TRUE(view->SlowRedraw);
    EXPECT_FALSE(view->SlowRepeat);
    EXPECT_EQ(view->SlowDivisor, 2);
    view->UpdateWindow();
    EXPECT_TRUE(view->SlowDrawing.IsRunning());
    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->SlowRedraw);
    // Escape clears the request, but this further paint is needed before the drawing is expected
    // to have stopped and the divisor to be back at 0.
    view->UpdateWindow();
    EXPECT_FALSE(view->SlowDrawing.IsRunning());
    EXPECT_EQ(view->SlowDivisor, 0);

    // With Control held the drawing repeats until Escape.
    HoldKey(*view, Qt::Key_Control, true);
    // Control matters only while the command is handled: the view remembers it in SlowRepeat, so
    // the key can be released before the first paint.
    view->SendMessage(WM_COMMAND, clydocvw::CM_SLOW1);
    HoldKey(*view, Qt::Key_Control, false);
    EXPECT_TRUE(view->SlowRepeat);
    view->UpdateWindow();
    // In repeat mode a paint leaves the request set; it takes Escape to clear both SlowRedraw and
    // SlowRepeat.
    EXPECT_TRUE(view->SlowRedraw);
    EXPECT_EQ(view->SlowDivisor, 1);
    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->SlowRedraw);
    EXPECT_FALSE(view->SlowRepeat);
    view->UpdateWindow();
    EXPECT_FALSE(view->SlowDrawing.IsRunning());
}

TEST_F(SweepCommandsTest, CopyPutsThePaintedViewOnTheClipboard) {
    SweepProbe* view = OpenSweep({}, 640, 360);
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_COMMAND, clydocvw::CM_EDITCOPY);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_BITMAP);
    ASSERT_NE(data, nullptr);
    // The handle belongs to the clipboard, so the wrapper must not delete it. All reading through
    // it is done before CloseClipboard, after which the handle may no longer be relied on.
    OWL::TBitmap bitmap(static_cast<HBITMAP>(data), OWL::NoAutoDelete);
    EXPECT_EQ(bitmap.Width(), 640);
    EXPECT_EQ(bitmap.Height(), 360);
    {
        // The copy shows the sweep: the background colour at the top right.
        OWL::TMemoryDC memory;
        memory.SelectObject(bitmap);
        EXPECT_EQ(memory.GetPixel(630, 30), Pixel(*view, 630, 30));
        // The bitmap is taken out of the memory DC before the DC goes away at the end of the
        // block, so it is not still selected when the clipboard is closed.
        memory.RestoreBitmap();
    }
    CloseClipboard();

    // Without a recording there is no graph and nothing to copy (the
    // document's attempts to open its missing file are refused with boxes).
    win::MessageBoxRecorder boxes;
    auto* empty = new TDataDocument(nullptr);
    auto* blank = dynamic_cast<SweepProbe*>(app_->GetDocManager()->CreateView(*empty, &sweepTemplate_));
    ASSERT_NE(blank, nullptr);
    OWL::TCommandEnabler ce(clydocvw::CM_EDITCOPY);
    blank->DispatchCommandEnable(ce);
    EXPECT_FALSE(ce.GetEnabled());
}

TEST_F(SweepCommandsTest, TheMaskShadesByTheBackground) {
    // Declared first and therefore destroyed last; the colours come back even when a failed ASSERT
    // leaves the test early.
    ColorsScope colors;
    SweepProbe* view = OpenSweep();
    ASSERT_NE(view, nullptr);
    struct Case {
        TColor background;
        TColor grid;
        TColor diagonal; // pixels with x % 8 == y % 8
        TColor other;
        TColor outline;  // the pen takes the same mix mode as the fill
    };
    // Merging ORs the pattern into the picture: white on black gives white diagonals and leaves
    // black between them. Masking ANDs it: black on white gives black diagonals and leaves white
    // between them. On white the outline leaves the picture white, so its expected colour differs
    // from that of the diagonals.
    const Case cases[] = {
        {TColor::Black, TColor::White, TColor::White, TColor::Black, TColor::White}, // merged lines
        {TColor::White, TColor::Black, TColor::Black, TColor::White, TColor::White}, // masked lines
    };
    for (const Case& c : cases) {
        SetBackgroundColor(c.background);
        SetGridColor(c.grid);
        Canvas canvas(64, 64, c.background);
        OWL::TRect box(8, 8, 56, 56);
        view->Draw_Mask(canvas.DC(), box);
        // Both coordinates of (20, 20) leave 4 when divided by 8, so it lies on a diagonal, while
        // (21, 20) leaves 5 and 4 and does not. (8, 30) is on the box's left edge but on no
        // diagonal, so only the outline can colour it. (60, 60) would be on a diagonal but lies
        // outside the box, which ends at 56.
        EXPECT_EQ(canvas.At(20, 20), c.diagonal);
        EXPECT_EQ(canvas.At(21, 20), c.other);
        EXPECT_EQ(canvas.At(8, 30), c.outline);
        EXPECT_EQ(canvas.At(60, 60), c.background);
    }
    // Any other background: a backward-diagonal hatch of the grid colour,
    // masked out of the picture (white lines clear it to black).
    SetBackgroundColor(TColor(0, 0, 128));
    SetGridColor(TColor::White);
    Canvas canvas(64, 64, TColor(0, 0, 128));
    OWL::TRect box(8, 8, 56, 56);
    view->Draw_Mask(canvas.DC(), box);
    canvas.SavePng("sweep_mask_hatched.png");
    // The inner area has 40 * 40 = 1600 pixels and stays clear of the outline. The limits are wide
    // because only the nature of the hatch matters: some lines, with more picture than line
    // between them.
    const int black = canvas.Count(TColor::Black, QRect(12, 12, 40, 40));
    EXPECT_GT(black, 100);
    EXPECT_LT(black, 1000);
    EXPECT_GT(canvas.Count(TColor(0, 0, 128), QRect(12, 12, 40, 40)), 600); // the gaps keep the picture
    EXPECT_EQ(canvas.At(60, 60), TColor(0, 0, 128));
}

TEST_F(SweepCommandsTest, AMarkerIsOutlinedInItsColourWithItsNumber) {
    SweepProbe* view = OpenSweep({}, 1000, 600);
    ASSERT_NE(view, nullptr);
    TDataMarker marker(1000, 1000, 3);
    marker.Number(3);
    marker.SetColor(TColor(255, 0, 255));
    {
        // The marker is drawn straight into the window, outside a paint, and the block gives the
        // DC back before the pixels are read.
        OWL::TClientDC dc(view->GetHandle());
        OWL::TRect client = view->GetClientRect();
        SetupDC(dc, client);
        view->Draw_Marker(dc, &marker);
        // A null marker has to be accepted and draws nothing.
        view->Draw_Marker(dc, nullptr);
    }
    docviewtest::SaveWindowPng(*view, "sweep_view_marker.png");
    // With 5000 samples over 930 pixels, sample 1000 lies at 186 + 70 = 256 and the marker is 186
    // pixels wide, so its right edge is at 442 and its centre at 349.
    const int left = static_cast<int>(view->CursorPositionFromSample(1000));
    const int right = left + static_cast<int>(view->CursorWidthFromSample(1000));
    const TColor magenta(255, 0, 255);
    // Left and right edges over the graph's height, 2 pixels wide.
    EXPECT_GE(Count(*view, magenta, QRect(left - 1, 20, 3, 540)), 540);
    EXPECT_GE(Count(*view, magenta, QRect(right - 1, 20, 3, 540)), 540);
    // The number ends at the centre, just above the x-axis (its glyph is
    // smoothed, so count the pixels that are mostly magenta).
    const int centre = (left + right) / 2;
    auto magentaish = [&](const QRect& area) {
        int count = 0;
        // QRect's bottom() and right() are the last pixels inside the area, hence the comparison
        // with <=.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const TColor c = Pixel(*view, x, y);
                count += c.Red() > 150 && c.Blue() > 150 && c.Green() < 120 ? 1 : 0;
            }
        }
        return count;
    };
    // The area covers x 335 to 348 and y 549 to 563, ending above the axis at 600 - 35 = 565. The
    // matching area right of the centre has to be empty, which shows that the number is aligned by
    // its right end and not centred.
    EXPECT_GT(magentaish(QRect(centre - 14, 600 - 35 - 16, 14, 15)), 12);
    EXPECT_EQ(magentaish(QRect(centre + 1, 600 - 35 - 16, 14, 15)), 0);
}

TEST_F(SweepCommandsTest, LimitingIsReportedForTheTestedChannels) {
    struct Case {
        std::vector<int> limited; // channel numbers forced to the converter's limits
        unsigned short groups;
        bool quickScan;
        std::vector<int> listed;
    };
    // Channel 0 appears at its limit under two group values: 0x10 reports it and 0x20 does not, so
    // the group value decides whether a channel is looked at. The last row forces nothing and
    // shows that an ordinary recording raises no warning.
    const std::vector<Case> cases = {
        {{0, 3}, 0x10, false, {0, 3}},
        {{1}, 0x10, true, {}},  // quick scan: channel 1 is not tested
        {{1}, 0x10, false, {1}},
        {{0, 5}, 0x20, false, {}},  // EMG channels are never tested
        {{}, 0x70, false, {}},
    };
    for (const Case& c : cases) {
        RecordingOptions options;
        options.quickScan = c.quickScan;
        SweepProbe* view = OpenSweep(options);
        ASSERT_NE(view, nullptr);
        RawDataFile* recording = Document().GetData();
        const unsigned channels = recording->NumberOfChannels();
        for (int number : c.limited) {
            const auto slot = static_cast<unsigned>(recording->GetChannelOrder(number));
            for (unsigned frame : {100u, 101u}) {
                // Samples are interleaved: a frame holds one value per slot, so a channel's value
                // in frame 100 is at 100 * channels + slot. Zero is the converter's lower limit.
                recording->write(frame * channels + slot, 0);
            }
        }
        // Made anew for each case, so the count starts at 0 and a box from an earlier case cannot
        // be mistaken for this one.
        win::MessageBoxRecorder boxes;
        view->CheckForLimiting(recording, c.groups);
        if (c.listed.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
            continue;
        }
        // Each label is preceded by a space and followed by a comma unless it is the last, so two
        // labels A and B give " A, B" after the line break.
        std::string expected = "Limiting occurred on the following channel(s):\n";
        for (std::size_t i = 0; i < c.listed.size(); ++i) {
            expected += std::string(" ") + recording->ChannelLabel(recording->GetChannelOrder(c.listed[i]));
            expected += i + 1 < c.listed.size() ? "," : "";
        }
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, expected);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Warning");
        // The type also carries the button bits, so the icon part is masked out before it is
        // compared.
        EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    }
    // No recording, no check.
    SweepProbe* view = OpenSweep();
    win::MessageBoxRecorder boxes;
    view->CheckForLimiting(nullptr, 0x70);
    EXPECT_EQ(boxes.Count(), 0u);
}

class LabelBarTest : public ViewTest {
protected:
    // One pause splits the recording into two sections, hence the two headers. The listener is
    // added after the view has opened, so it hears only the events that the test itself causes.
    SweepProbe* OpenPaused() {
        RecordingOptions options;
        options.pauses = {2500};
        options.sectionHeaders = {"Before", "After"};
        SweepProbe* view = OpenSweep(options, 1000, 600);
        listener_ = new EventListener(Document()); // the document deletes it
        return view;
    }
    // Goes through LabelBar, so it may be called only while the bar is open. The edits go with
    // their bar: after a resize they have to be fetched again.
    static OWL::TEdit* Edit(SweepProbe& view, int section) { return view.LabelBar->GetEdit(section); }
    RawDataFile& Recording() { return *Document().GetData(); }
    EventListener* listener_ = nullptr;
};

TEST_F(LabelBarTest, TheLabelButtonSitsAtTheTopRightAndOpensTheBar) {
    SweepProbe* view = OpenPaused();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->LabelButton, nullptr);
    EXPECT_EQ(view->LabelButton->GetId(), 330);
    // GetWindowRect gives screen coordinates, so the corner is converted to the view's client
    // area. It is expected at (980, 0), and with a width of 20 the button ends flush with the
    // right edge at 1000.
    OWL::TRect button = view->LabelButton->GetWindowRect();
    OWL::TPoint corner(button.left, button.top);
    view->ScreenToClient(corner);
    EXPECT_EQ(corner, OWL::TPoint(1000 - 20, 0));
    EXPECT_EQ(button.Width(), 20);

    view->SendMessage(WM_COMMAND, clydocvw::CM_LABELBUTTON);
    ASSERT_NE(view->LabelBar, nullptr);
    EXPECT_EQ(view->LabelBar->Sections(), 2);
    EXPECT_EQ(Edit(*view, 0)->GetText(), "Before");
    EXPECT_EQ(Edit(*view, 1)->GetText(), "After");
    EXPECT_EQ(Edit(*view, 1)->GetId(), 982);
    SaveScreenPng(*view, "sweep_view_label_bar.png");
    // The last edit ends left of the button.
    const OWL::TRect last = Edit(*view, 1)->GetWindowRect();
    // Both rectangles are in screen coordinates, so they can be compared without conversion.
    EXPECT_LE(last.right, button.left);
}

TEST_F(LabelBarTest, TheButtonAgainWritesTheTextsBack) {
    SweepProbe* view = OpenPaused();
    ASSERT_NE(view, nullptr);
    view->ShowLabelDialog();
    ASSERT_NE(view->LabelBar, nullptr);
    Edit(*view, 1)->SetText("After the clench");
    // Typing reaches LabelRec at once, but that is only a working copy: the recording's headers
    // change when the bar is closed with its texts confirmed.
    EXPECT_STREQ(view->LabelRec->Text[1], "After the clench");
    // The same command opens the bar when there is none and otherwise closes it and writes the
    // texts back. Both LabelBar and LabelRec are null afterwards.
    view->SendMessage(WM_COMMAND, clydocvw::CM_LABELBUTTON);
    EXPECT_EQ(view->LabelBar, nullptr);
    EXPECT_EQ(view->LabelRec, nullptr);
    EXPECT_STREQ(Recording().GetSectionHeader(1), "After the clench");
    EXPECT_STREQ(Recording().GetSectionHeader(0), "Before");
    EXPECT_TRUE(Document().IsDirty());
    // Closing the bar sends a single event for both sections, not one per text.
    EXPECT_EQ(listener_->Items(101), std::vector<LPARAM>{0});
}

TEST_F(LabelBarTest, ResizingKeepsWhatWasTyped) {
    SweepProbe* view = OpenPaused();
    ASSERT_NE(view, nullptr);
    view->ShowLabelDialog();
    Edit(*view, 0)->SetText("Resting");
    // A resize closes the bar, writes its texts to the recording and opens a new bar, which is
    // filled from the headers again. Without the write in between, the typed text would be lost.
    SizeClient(*view, 800, 500);
    ASSERT_NE(view->LabelBar, nullptr);
    EXPECT_STREQ(Recording().GetSectionHeader(0), "Resting");
    EXPECT_EQ(Edit(*view, 0)->GetText(), "Resting");
    // The reopened bar follows the new width: the first edit ends one pixel
    // before the pause line (the bar itself sits 2 pixels left of the view).
    const OWL::TRect first = Edit(*view, 0)->GetWindowRect();
    OWL::TPoint edge(first.right, first.top);
    view->ScreenToClient(edge);
    // At 800 pixels the graph is 730 wide, so sample 2500 lies at 365 + 70 = 435 and the edit has
    // to end at 432.
    EXPECT_EQ(edge.x, static_cast<int>(view->CursorPositionFromSample(2500)) - 1 - 2);
}

TEST_F(LabelBarTest, EscapeDiscardsAndEnterConfirms) {
    SweepProbe* view = OpenPaused();
    ASSERT_NE(view, nullptr);
    view->ShowLabelDialog();
    Edit(*view, 0)->SetText("Discarded");
    view->LabelBar->SendMessage(WM_COMMAND, IDCANCEL);
    docviewtest::ProcessEvents();
    // Cancelling only marks the bar; it stays in place until the label command closes it. That
    // close then skips the write, so the header, the dirty flag and the event list remain
    // untouched.
    EXPECT_TRUE(view->LabelBar->Cancelled());
    view->SendMessage(WM_COMMAND, clydocvw::CM_LABELBUTTON); // closes the cancelled bar
    EXPECT_EQ(view->LabelBar, nullptr);
    EXPECT_STREQ(Recording().GetSectionHeader(0), "Before");
    EXPECT_FALSE(Document().IsDirty());
    EXPECT_TRUE(listener_->Items(101).empty());

    // Enter: the bar tells the view, which writes the texts back; a text
    // longer than a header holds is cut to 99 characters.
    view->ShowLabelDialog();
    const std::string longText(150, 'x');
    Edit(*view, 0)->SetText(longText.c_str());
    // Unlike Escape, Enter needs no further label command: once the pending events have run, the
    // bar is gone and the text is stored.
    view->LabelBar->SendMessage(WM_COMMAND, IDOK);
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->LabelBar, nullptr);
    EXPECT_EQ(std::string(Recording().GetSectionHeader(0)), std::string(99, 'x'));
    EXPECT_TRUE(Document().IsDirty());
}

} // namespace
