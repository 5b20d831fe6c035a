// TEMGSweepView beside the occlusion scanner program: the time of the
// sample under the zoom window goes to the main frame (0x800F), a time the
// scanner reports centres the zoom window, the scanner's A to D lines of
// up to four bites are stored in the EMG summary and drawn, the areas
// between C and D measured, and the T-Scan layout puts the sweep above the
// T-Scan level view.

#include "views/emg/EMGSweepView.h"

#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGViewModule.h"
#include "views/emg/TScanSync.h"
#include "views/emg/TScanView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "docview/InputDialogs.h"
#include "docview/SweepGraph.h"
#include "platform/owl/DC.h"
#include "platform/owl/Frame.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace clyemgvw;

namespace {

// TScanRepaintTimer recognises its own ticks by this id, so another timer on the same window needs
// a different one.
constexpr UINT_PTR kRepaintTimerId = 2;
// Lines that arrive within this half second of the first are drawn by one repaint.
constexpr UINT kRepaintDelayMs = 500;
// Half a second before the start still counts as the start.
constexpr std::uint64_t kSyncLeadTicks = 5000000;

constexpr WORD kInactive = 0; // WA_INACTIVE of an activation message

// Where a label stands against its line: ending at it, starting just after it, or straddling it.
enum Placement { PlaceLeft, PlaceRight, PlaceCentred };

} // namespace

// ---------------------------------------------------------------------------
// Times

unsigned TEMGSweepView::TScanSampleOfTime(std::uint64_t time) {
    // The counterpart of SendTScanSyncMessage: both conversions use StartTime, the sample rate and
    // TScanOffset, so a change to one must be matched in the other or the two programs drift
    // apart.
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return 0;
    }
    return FrameOfTime(time, StartTime, recording->SampleRate(), TScanOffset, recording->SampleCount());
}

void TEMGSweepView::SendTScanSyncMessage(unsigned sample) {
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return;
    }
    PostTimeToMainFrame(Parent, WM_TSCANSYNC, TimeOfFrame(StartTime, sample, TScanOffset, recording->SampleRate()));
}

// The level view's window can be closed while this pointer is still set, so a null test alone is
// not enough.
bool TEMGSweepView::TScanViewAlive() const {
    return TScanView && ViewAlive(TScanView);
}

// The scanner's messages are answered here and do not reach the base class; the rest go to it
// first.
LRESULT TEMGSweepView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (const int index = TScanMessageIndex(msg); index >= 0) {
        if (index == 0) {
            return EvTScanSynchRecording(wParam, lParam);
        }
        return EvTScanLine((index - 1) % 4, (index - 1) / 4 + 1, wParam, lParam);
    }
    if (msg == WM_TSCANLAYOUT) {
        return EvTScanLayout(wParam, lParam);
    }
    const LRESULT result = TSweepView::WindowProc(msg, wParam, lParam);
    // Activated: the scanner follows to the sample under the zoom window.
    if (msg == WM_ACTIVATE && LOWORD(wParam) != kInactive && StartTime > 0) {
        SendTScanSyncMessage(CursorCentreSample());
    }
    return result;
}

// Returns 1 once the zoom window has been moved to the reported time, and 0 when there is no
// recording, the time lies outside it or no zoom cursor could be had.
LRESULT TEMGSweepView::EvTScanSynchRecording(WPARAM low, LPARAM high) {
    RawDataFile* recording = Document->GetData();
    const std::uint64_t time = TimeFromParams(low, high);
    // The lead is added to the time rather than taken from StartTime, which could wrap below zero
    // in unsigned arithmetic. With StartTime at 100000000, a time of 95000000 is accepted and
    // 94999999 is not. The end has no such margin.
    if (!recording || time + kSyncLeadTicks < StartTime || time > EndTime) {
        return 0;
    }
    if (!ZoomCursor) {
        CmTScanLayout();
    }
    if (!ZoomCursor) {
        return 0; // no layout could be made (no T-Scan template)
    }
    const unsigned sample = TScanSampleOfTime(time);
    const int x = static_cast<int>(CursorPositionFromSample(sample));
    // Half the cursor's width is taken off so that its middle, not its left edge, lands on the
    // sample. Near the start this can go negative, as 30 - 50 = -20, and is held at 0 below before
    // the cast to unsigned.
    const int half = static_cast<int>(CursorWidthFromSample(ZoomWidth)) / 2;

    // The sweep's frame comes to the top of the client, restored.
    const bool raised = Parent != nullptr;
    if (Parent) {
        BringToFront(Parent);
    }
    StartDrag();
    // The base's move: this view's own would send the time straight back.
    TSweepView::MoveCursor(static_cast<unsigned>(std::max(0, x - half)));
    EndDrag();

    if (TScanViewAlive()) {
        // The level view's frame is raised after the sweep's, and then shows the same sample.
        if (OWL::TWindow* frame = FrameOf(TScanView)) {
            frame->ShowWindow(SW_RESTORE);
            if (raised) {
                BringToFront(frame);
            }
        }
        TScanView->UpdateDisplay(sample, nullptr);
    }
    return 1;
}

// Answers 1 even when MarkTScanLine ignores the line.
LRESULT TEMGSweepView::EvTScanLine(int line, int bite, WPARAM low, LPARAM high) {
    MarkTScanLine(TimeFromParams(low, high), line, bite);
    return 1;
}

void TEMGSweepView::MarkTScanLine(std::uint64_t time, int line, int bite) {
    RawDataFile* recording = Document->GetData();
    if (!recording || time < StartTime || time > EndTime || line < 0 || line > 3 || bite < 1 || bite > 4) {
        return;
    }
    // The layout also makes the summary document, which holds the line table.
    if (!ZoomCursor) {
        CmTScanLayout();
    }
    // Without a summary (a zoom cursor but no summary yet) there is no
    // line table to write to: the line is ignored.
    if (!SummaryDoc) {
        return;
    }
    const unsigned sample = TScanSampleOfTime(time);
    SummaryDoc->TScanLines()[static_cast<std::size_t>(bite - 1)][static_cast<std::size_t>(line)] =
        static_cast<int>(sample);
    // The first line of a later bite switches the display to numbered labels and clears the areas.
    if (bite > 1 && !MultiBite) {
        MultiBite = true;
        CalculateTScanAreas(); // a single bite's areas no longer apply
    }
    // The areas depend on C and D of the first bite alone, so A and B need no recalculation.
    if (bite == 1 && line >= 2) {
        CalculateTScanAreas();
    }
    StartRepaintTimer();
}

// Sets each channel's area between C and D of the first bite to its level times the length in
// seconds, or to zero when several bites are marked.
void TEMGSweepView::CalculateTScanAreas() {
    RawDataFile* recording = Document->GetData();
    if (!SummaryDoc || !recording) {
        return;
    }
    auto& areas = SummaryDoc->TScanAreas();
    if (MultiBite) {
        areas.fill(0.0);
        return;
    }
    const int c = SummaryDoc->TScanLines()[0][2];
    const int d = SummaryDoc->TScanLines()[0][3];
    // A negative entry is a line not yet marked; the areas stay as they are until both C and D are
    // in.
    if (c < 0 || d < 0) {
        return;
    }
    const double rate = recording->SampleRate();
    if (d <= c || rate <= 0.0) {
        areas.fill(0.0); // D before C: no stretch to measure
    } else {
        const unsigned width = static_cast<unsigned>(d - c);
        for (int i = 0; i < SummaryDoc->NumberOfChannels() && i < static_cast<int>(areas.size()); ++i) {
            // Width over rate is the time in seconds: with C at 1000, D at 1500, 1000 samples a
            // second and a level of 80, the area is 80 * 500 / 1000 = 40.
            areas[static_cast<std::size_t>(i)] = SummaryDoc->WindowLevel(static_cast<unsigned>(c), width, i) * width / rate;
        }
    }
    if (TScanViewAlive()) {
        TScanView->Invalidate(true);
    }
}

void TEMGSweepView::StartRepaintTimer() {
    // A running timer is not restarted, so a steady stream of lines cannot keep postponing the
    // repaint. If SetTimer returns 0, the next line tries again.
    if (RepaintTimer == 0 && GetHandle()) {
        RepaintTimer = SetTimer(kRepaintTimerId, kRepaintDelayMs);
    }
}

// Returns false for a tick that is not its own, so the caller can pass it on.
bool TEMGSweepView::TScanRepaintTimer(UINT timerId) {
    if (timerId != kRepaintTimerId || RepaintTimer == 0) {
        return false;
    }
    // Windows timers repeat until killed. Clearing RepaintTimer as well lets the next line start a
    // new one.
    KillTimer(kRepaintTimerId);
    RepaintTimer = 0;
    Invalidate(true);
    return true;
}

// ---------------------------------------------------------------------------
// Layout

void TEMGSweepView::CmTScanLayout() {
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    if (client) {
        client->ForEach(DoMinimizeChildren, Parent);
    }
    const OWL::TRect area = ClientArea();
    TScanLayout(area.Width(), area.Height());
}

// The size comes from the sender, and unlike CmTScanLayout this path does not minimize the other
// windows.
LRESULT TEMGSweepView::EvTScanLayout(WPARAM cx, LPARAM cy) {
    TScanLayout(static_cast<int>(cx), static_cast<int>(cy));
    return 1;
}

void TEMGSweepView::TScanLayout(int cx, int cy) {
    RawDataFile* recording = Document->GetData();
    if (!recording || !Parent) {
        return;
    }
    Parent->SetWindowPos(nullptr, 0, 0, 1, 1, SWP_NOZORDER);
    for (OWL::TView** view : {&SummaryView, &AverageView, &LevelView}) {
        if (ViewAlive(*view)) {
            // The member is cleared before the window is deleted, so code that runs during the
            // deletion does not find a dying view through it.
            OWL::TView* closing = *view;
            *view = nullptr;
            delete closing->GetWindow();
        }
        *view = nullptr;
    }
    // With a zoom view open, this pass ends the zoom, posts the layout command to itself and
    // stops. The layout is then made from the message queue, so a caller cannot count on it being
    // finished on return.
    if (ZoomView) {
        EndZoom();
        PostMessage(WM_COMMAND, CM_TSCANLAYOUT, 0);
        return;
    }
    // Both frames get this height; an odd client height of 701 gives 350 each and leaves one row
    // free.
    const int h = cy / 2;
    Parent->SetWindowPos(nullptr, 0, 0, cx, h, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Has to come before the level view is handed SummaryDoc below.
    MakeSummaryDocument();

    if (TScanViewAlive()) {
        if (OWL::TWindow* frame = FrameOf(TScanView)) {
            frame->ShowWindow(SW_SHOWNORMAL);
        }
    } else {
        // If no level view can be opened, the function leaves before TScanMode is set.
        TScanView = dynamic_cast<TTScanView*>(OpenView("TSCAN", *Document));
        if (!TScanView) {
            return;
        }
    }
    TScanView->SetSummaryDocument(SummaryDoc);
    TScanMode = true;
    Parent->ShowWindow(SW_RESTORE);
    if (OWL::TWindow* frame = FrameOf(TScanView)) {
        frame->SetWindowPos(nullptr, 0, h, cx, h, SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }

    TScanFilterMs = ReadTScanSetting("Filter", 32);
    // SetTScanFilter does nothing without a live level view, so it has to follow the opening
    // above.
    SetTScanFilter(TScanFilterMs);
    // The zoom window is made as wide as the averaging filter: 32 ms at 2000 samples a second is
    // 64 samples. The lower limit of 1 keeps a very low rate from giving an empty window.
    ZoomWidth = std::max(1u, static_cast<unsigned>(recording->SampleRate() * TScanFilterMs * 0.001));
    SetTScanOffset(ReadTScanSetting("Offset(ms)", 0));

    // The frame has just changed size, so the graph is rebuilt before the cursor is placed in it.
    BuildGraph();
    const OWL::TRect client = GetClientRect();
    const int left = static_cast<int>(CursorPositionFromSample(ZoomRequest.FirstSample));
    const int width = std::max(1, static_cast<int>(CursorWidthFromSample(ZoomWidth)));
    const int room = std::max(1, static_cast<int>(client.right) - Origin.x);
    const int w = std::min(width, room);
    // Keeps the whole cursor between the graph's origin and the right edge: with the origin at 40,
    // the edge at 640 and a width of 50, a left of 620 becomes 590. The inner max keeps the upper
    // bound from falling below the lower, which std::clamp does not allow.
    ReplaceZoomCursor(std::clamp(left, Origin.x, std::max(Origin.x, static_cast<int>(client.right) - w)), w,
                      client.bottom);
    Dragging = false;

    if (auto* frame = dynamic_cast<OWL::TFrameWindow*>(Parent)) {
        // The 1 is the number of popups the menu resource adds to that menu group; it must change
        // if kTScanLayoutMenu gains another.
        const OWL::TMenuDescr menu(kTScanLayoutMenu, 0, 0, 1, 0, 0, 0, &clyemgvw::Module());
        frame->SetMenuDescr(menu);
        OWL::TWindow* mdiClient = Parent->GetParentO();
        if (auto* main = dynamic_cast<OWL::TFrameWindow*>(mdiClient ? mdiClient->GetParentO() : nullptr)) {
            main->MergeMenu(menu);
        }
    }
    // Comes last, since opening or showing the level view may have taken the activation.
    ActivateSweepFrame();
    Invalidate(true);
}

// ---------------------------------------------------------------------------
// Settings and commands

void TEMGSweepView::SetTScanFilter(int milliseconds) {
    RawDataFile* recording = Document->GetData();
    if (!recording || !TScanViewAlive()) {
        return;
    }
    // Converts to samples: 32 ms at 1000 samples a second is a width of 32.
    TScanView->SetAveragingWidth(milliseconds * recording->SampleRate() / 1000);
    TScanView->Invalidate(false);
}

// Keeps the offset in milliseconds and, derived from it, in samples; the time conversions use the
// second. Without a recording there is no rate, so the sample offset is 0.
void TEMGSweepView::SetTScanOffset(int milliseconds) {
    RawDataFile* recording = Document->GetData();
    TScanOffsetMs = milliseconds;
    TScanOffset = recording ? milliseconds * recording->SampleRate() / 1000 : 0;
}

void TEMGSweepView::CmTScanFilterWidth() {
    NumberStruct buffer;
    std::snprintf(buffer.text, sizeof buffer.text, "%d", TScanFilterMs);
    // Held in a local string because the dialog is given a pointer into it.
    std::string prompt = clyemgvw::Module().LoadString(IDS_TSCAN_FILTER_PROMPT);
    TIntegerDialog dialog(this, clyemgvw::kNumberDialog, prompt.data(), 1, 999, &buffer);
    dialog.SetModule(&clyemgvw::Module());
    if (dialog.Execute() != IDOK) {
        return;
    }
    // atoi gives 0 for text that is not a number, which the range test then rejects.
    const int value = std::atoi(buffer.text);
    if (value < 1 || value > 999) {
        return;
    }
    TScanFilterMs = value;
    WriteTScanSetting("Filter", value);
    SetTScanFilter(value);
}

void TEMGSweepView::CmSwitchDisplayMode() {
    // The mode is flipped first, so EndZoom and BeginZoom both run under the new one. Leaving
    // T-Scan mode also closes the level view.
    TScanMode = !TScanMode;
    EndZoom();
    if (!TScanMode && TScanViewAlive()) {
        OWL::TView* closing = TScanView;
        TScanView = nullptr;
        delete closing->GetWindow();
    }
    BeginZoom(true);
}

void TEMGSweepView::CmSwitchDisplayModeEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(TScanActive());
}

// ---------------------------------------------------------------------------
// Drawing

void TEMGSweepView::PaintTScanLines(OWL::TDC& dc) {
    if (!TScanMode || !SummaryDoc || !Graph) {
        return;
    }
    const auto& lines = SummaryDoc->TScanLines();
    for (int bite = 0; bite < 4; ++bite) {
        for (int line = 0; line < 4; ++line) {
            const int sample = lines[static_cast<std::size_t>(bite)][static_cast<std::size_t>(line)];
            // A negative sample means this line has not been marked.
            if (sample < 0) {
                continue;
            }
            char label[8];
            const char letter = static_cast<char>('A' + line);
            if (MultiBite) {
                std::snprintf(label, sizeof label, "%c%d", letter, bite + 1);
            } else {
                std::snprintf(label, sizeof label, "%c", letter);
            }
            // With several bites, the labels of A and C go left and those of B and D right, so
            // they stand outside the stretch their pair encloses. A single bite has its labels
            // centred.
            const int placement = !MultiBite ? PlaceCentred : (line == 0 || line == 2) ? PlaceLeft : PlaceRight;
            DrawTScanLine(dc, sample, label, placement);
        }
        const auto& row = lines[static_cast<std::size_t>(bite)];
        // A bar needs both of its ends: A to B is drawn blue, C to D orange.
        if (row[0] >= 0 && row[1] >= 0) {
            DrawTScanBar(dc, row[0], row[1], OWL::TColor(0, 0, 255));
        }
        if (row[2] >= 0 && row[3] >= 0) {
            DrawTScanBar(dc, row[2], row[3], OWL::TColor(255, 128, 0));
        }
    }
    if (SummaryDoc->TScanCursor() >= 0) {
        DrawTScanLine(dc, SummaryDoc->TScanCursor(), "E", PlaceLeft);
    }
}

void TEMGSweepView::DrawTScanLine(OWL::TDC& dc, int sample, const char* label, int placement) {
    const bool printer = IsPrinter(dc);
    OWL::TColor colour = GetGridColor();
    // A white grid colour would not show on paper.
    if (printer && colour == OWL::TColor::White) {
        colour = OWL::TColor::Black;
    }
    const int x = static_cast<int>(CursorPositionFromSample(static_cast<unsigned>(sample)));
    const int bottom = Origin.y;
    const int top = Graph ? Graph->Height() : static_cast<int>(GetClientRect().bottom);
    // GDI draws dotted pens at a width of 1; a wider one would come out solid.
    OWL::TPen pen(colour, 1, PS_DOT);
    dc.SelectObject(pen);
    dc.MoveTo(x, bottom);
    dc.LineTo(x, top);
    // The pen must be out of the device context before it is destroyed at the end of the function;
    // the same holds for the font below.
    dc.RestorePen();

    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FontStyle());
    dc.SelectObject(font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const OWL::TColor oldText = dc.SetTextColor(colour);
    const OWL::TSize size = dc.GetTextExtent(label);
    // For a line at 200 and a label 10 wide, the text starts at 190, 201 or 195 for left, right
    // and centred.
    int left = placement == PlaceLeft ? x - size.cx : placement == PlaceRight ? x + 1 : x - size.cx / 2;
    const int right = Graph ? Graph->Width() : static_cast<int>(GetClientRect().right);
    if (left + size.cx > right) {
        left = right - size.cx;
    }
    // The text's top edge one text height above the graph's bottom (y up).
    dc.TextOut(left, bottom + size.cy, label);
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
    dc.RestoreFont();
}

void TEMGSweepView::DrawTScanBar(OWL::TDC& dc, int first, int last, const OWL::TColor& colour) {
    const int x0 = static_cast<int>(CursorPositionFromSample(static_cast<unsigned>(first)));
    // LineTo leaves out its end point, so the extra 1 brings in the last sample's column and gives
    // a bar of equal ends one pixel.
    const int x1 = static_cast<int>(CursorPositionFromSample(static_cast<unsigned>(last))) + 1;
    // Four rows just inside the graph's top edge, where they can be seen.
    const int top = Graph ? Graph->Height() : static_cast<int>(GetClientRect().bottom);
    OWL::TPen pen(colour, 1, PS_SOLID);
    dc.SelectObject(pen);
    for (int k = 2; k <= 5; ++k) {
        dc.MoveTo(x0, top - k);
        dc.LineTo(x1, top - k);
    }
    dc.RestorePen();
}
