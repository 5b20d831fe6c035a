/*
 * Runs the zoom and marking side of the EMG sweep. The constructor derives the allowed zoom widths
 * from sample count and rate; BeginZoom then picks a width, creates or reuses the summary document
 * and opens the surrounding views, from a saved layout when there is one. Afterwards cursor moves
 * reach the other views through MoveCursor and UpdateZoomWindow, while marks go through
 * MarkEMGWindow, which asks MayMarkAt first and may pass the new window to MarkAndNoisebust for
 * cleaning. These steps share SummaryDoc, ZoomWidth, the stored view pointers and the one-shot
 * flags MarkWithFFTs and MarkWithCutoff. The pointers to the summary, averaged, level and activity
 * views go through ViewAlive before they are reused.
 */
#include "views/emg/EMGSweepView.h"

#include "views/emg/EMGInfoDialog.h"
#include "views/emg/EMGNoiseRemoval.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSummaryView.h"
#include "views/emg/EMGViewModule.h"
#include "views/emg/EMGZoomView.h"
#include "views/emg/TScanSync.h"
#include "views/emg/TScanView.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EMGLevelView.h"
#include "docview/ScreenLayout.h"
#include "docview/SubViews.h"
#include "docview/SweepGraph.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Keyboard.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace clyemgvw;
using clydocvw::LoadAppString;

namespace {

// Passes the command id on to the handler, so one method serves all five scale commands.
OWL::TResponseTableEntry VerticalScale(UINT id) {
    return OWL::OnCommandWith(id, &TEMGSweepView::CmVerticalScale, id);
}

bool KeyHeld(int key) {
    // GetKeyState sets the high bit while a key is down, which makes the short negative. It tells
    // the state as of the message being handled, so a key released since then still counts.
    return GetKeyState(key) < 0;
}

// The channels 4 to 11 of the sweep; 8 and 11 carry joint vibrations in a
// recording with vibration data and are left out.
unsigned short EMGChannelMask(RawDataFile& recording) {
    // Bits 4 to 11. With vibration data bits 8 and 11 (0x0900) are cleared, which leaves 0x06F0.
    unsigned short mask = 0x0FF0;
    if (recording.VibrationData()) {
        mask &= static_cast<unsigned short>(~0x0900);
    }
    return mask;
}

} // namespace

// The table starts from the base view's table, so the entries here add to it. The mark command
// goes to EvMark and not straight to MarkWindow, because EvMark also notifies the other views.
const OWL::TResponseTable<TEMGSweepView> TEMGSweepView::ResponseTable{
    {&TSweepView::ResponseTable},
    {
        OWL::OnMessage(WM_OPENANALYSIS, &TEMGSweepView::EvOpenAnalysis),
        OWL::OnViewNotify(vnDataChanged, &TEMGSweepView::VnDataChanged),
        OWL::OnViewNotify(OWL::vnViewClosed, &TEMGSweepView::VnViewClosed),
        OWL::OnViewNotify(vnSwitchViewGroup, &TEMGSweepView::VnBringToFront),
        OWL::OnCommand(CM_EMGAVERAGE, &TEMGSweepView::CmEMGAverage),
        OWL::OnCommand(CM_MARKFFTS, &TEMGSweepView::CmMarkFFTs),
        OWL::OnCommand(CM_NOISETEST, &TEMGSweepView::CmNoiseTest),
        OWL::OnCommand(CM_MARKCUTOFF, &TEMGSweepView::CmMarkCutoff),
        OWL::OnCommand(CM_SETFREQUENCYCUTOFF, &TEMGSweepView::CmSetFrequencyCutoff),
        OWL::OnCommand(CM_CHANNELS, &TEMGSweepView::CmChannels),
        OWL::OnCommand(CM_MARKENTIREWINDOW, &TEMGSweepView::CmMarkEntireWindow),
        VerticalScale(clydocvw::CM_VERTICALSCALE1),
        VerticalScale(clydocvw::CM_VERTICALSCALE2),
        VerticalScale(clydocvw::CM_VERTICALSCALE5),
        VerticalScale(clydocvw::CM_VERTICALSCALE10),
        VerticalScale(clydocvw::CM_VERTICALSCALEPOINT5),
        OWL::OnCommand(clydocvw::CM_MARKWINDOW, &TEMGSweepView::EvMark),
        OWL::OnCommand(clydocvw::CM_ZOOMWIDTH, &TEMGSweepView::CmZoomWidth),
        OWL::OnCommand(CM_SAVESCREENLAYOUT, &TEMGSweepView::SaveScreenLayout),
        OWL::OnCommand(CM_DELETESCREENLAYOUT, &TEMGSweepView::DeleteScreenLayout),
        OWL::OnCommand(CM_TRIGGERTHRESHOLD, &TEMGSweepView::CmTriggerThreshold),
        OWL::OnCommand(CM_EMGACTIVITY, &TEMGSweepView::CmEMGActivity),
        OWL::OnCommand(CM_ANIMATEEMGACTIVITY, &TEMGSweepView::CmAnimateEMGActivity),
        OWL::OnCommand(CM_STOPANIMATEEMGACTIVITY, &TEMGSweepView::CmStopAnimateEMGActivity),
        OWL::OnCommand(CM_EMGAVERAGEACTIVITY, &TEMGSweepView::CmEMGAverageActivity),
        OWL::OnCommandEnable(CM_EMGACTIVITY, &TEMGSweepView::CmEMGActivityEnable),
        OWL::OnCommandEnable(CM_ANIMATEEMGACTIVITY, &TEMGSweepView::CmAnimateEMGActivityEnable),
        OWL::OnCommandEnable(CM_STOPANIMATEEMGACTIVITY,
                             &TEMGSweepView::CmStopAnimateEMGActivityEnable),
        OWL::OnCommandEnable(CM_EMGAVERAGE, &TEMGSweepView::ZoomViewEnable),
        OWL::OnCommandEnable(CM_EMGAVERAGEACTIVITY, &TEMGSweepView::CmEMGAverageActivityEnable),
        OWL::OnCommandEnable(CM_MARKFFTS, &TEMGSweepView::ZoomViewEnable),
        OWL::OnCommandEnable(CM_NOISETEST, &TEMGSweepView::CmNoiseTestEnable),
        OWL::OnCommandEnable(CM_MARKCUTOFF, &TEMGSweepView::ZoomViewEnable),
        OWL::OnCommandEnable(CM_SETFREQUENCYCUTOFF, &TEMGSweepView::AlwaysEnable),
        OWL::OnCommandEnable(CM_CHANNELS, &TEMGSweepView::AlwaysEnable),
        OWL::OnCommandEnable(CM_MARKENTIREWINDOW, &TEMGSweepView::ZoomViewEnable),
        OWL::OnCommandEnable(clydocvw::CM_MARKWINDOW, &TEMGSweepView::ZoomViewEnable),
        OWL::OnCommandEnable(clydocvw::CM_ZOOMWIDTH, &TEMGSweepView::CmZoomWidthEnable),
        OWL::OnCommandEnable(CM_SAVESCREENLAYOUT, &TEMGSweepView::AlwaysEnable),
        OWL::OnCommandEnable(CM_DELETESCREENLAYOUT, &TEMGSweepView::CmDeleteScreenLayoutEnable),
        OWL::OnCommandEnable(CM_TRIGGERTHRESHOLD, &TEMGSweepView::AlwaysEnable),
        OWL::OnCommand(CM_TSCANLAYOUT, &TEMGSweepView::CmTScanLayout),
        OWL::OnCommand(CM_TSCANFILTERWIDTH, &TEMGSweepView::CmTScanFilterWidth),
        OWL::OnCommand(CM_SWITCHDISPLAYMODE, &TEMGSweepView::CmSwitchDisplayMode),
        OWL::OnCommandEnable(CM_SWITCHDISPLAYMODE, &TEMGSweepView::CmSwitchDisplayModeEnable),
        OWL::OnCommandEnable(CM_TSCANFILTERWIDTH, &TEMGSweepView::AlwaysEnable),
    }};

// ---------------------------------------------------------------------------
// Construction

TEMGSweepView::TEMGSweepView(TDataDocument& doc, OWL::TWindow* parent) : TSweepView(doc, parent) {
    // The accelerators come from this module's own table, loaded in SetupWindow.
    LoadsViewAccelerators = false;
    SetViewMenu(new OWL::TMenuDescr(kEMGSweepViewMenu, 0, 0, 1, 0, 0, 0, &clyemgvw::Module()));
    RawDataFile* recording = Document->GetData();
    // Without a recording the view stays in its default state: Layout is null and the zoom widths
    // keep their initial values. Later methods therefore test both the recording and Layout.
    if (!recording) {
        return;
    }
    const unsigned count = recording->SampleCount();
    const double rate = recording->SampleRate();
    // The number of samples in 400 ms: 800 at 2000 samples a second.
    LevelWindow = static_cast<int>(recording->SampleRate() * 400u / 1000u);

    // Ends at the largest power of two that does not exceed the sample count. With 5000 samples it
    // climbs to 8192 and falls back to 4096; an empty recording brings it down to 0.
    MaxZoomWidth = 2048;
    while (MaxZoomWidth < count) {
        MaxZoomWidth *= 2;
    }
    while (MaxZoomWidth > count) {
        MaxZoomWidth /= 2;
    }
    // Without a sample rate every width counts as lasting for ever.
    auto seconds = [rate](unsigned width) { return rate > 0.0 ? width / rate : 1.0e9; };
    // Halves until the window lasts at most 0.51 s, but not below 128 samples. At 1000 samples a
    // second 512 still lasts 0.512 s, so the result is 256.
    MinZoomWidth = 8192;
    while (MinZoomWidth > 128 && seconds(MinZoomWidth) > 0.51) {
        MinZoomWidth /= 2;
    }
    // In a short recording the lower limit could lie above the upper one, and CmZoomWidth could
    // then not cycle between them.
    MinZoomWidth = std::min(MinZoomWidth, MaxZoomWidth);
    // A first width of at least 0.9 s where the data allow it: 1024 at 1000 samples a second, 2048
    // at 2000. The loop may stop one step above the sample count; BeginZoom chooses the width anew
    // before it opens a zoom.
    ZoomWidth = 1024;
    while (ZoomWidth <= count && seconds(ZoomWidth) < 0.9) {
        ZoomWidth *= 2;
    }
    ReadRecordingTimes();

    SetChannelMask(EMGChannelMask(*recording));
    double scale = 1.0;
    // Counts the EMG channels. The scale left after the loop is that of the last one, and it stays
    // 1.0 when there are none.
    for (const EMGChannelSlot& channel : EMGChannels(*recording)) {
        ++EMGChannelCount;
        scale = Document->Scale(channel.Slot);
    }
    const double maximum = recording->MaximumValue();
    // Two formulas, chosen by the channel scale. For a maximum of 2048, a scale of 10 gives 2048 *
    // 0.0015625 = 3.2, cut to 3, while a scale of 2 gives 512 / 2 = 256. A scale of zero or less
    // divides by 1.
    ActivityScale =
        scale >= 10.0
            ? static_cast<int>(maximum * 0.0015625)
            : static_cast<int>(static_cast<int>(maximum / 4) / (scale > 0.0 ? scale : 1.0));
    // Owned by the view and deleted in its destructor.
    Layout = new TScreenLayout("EMG", EMGLayoutsSubKey);
    TScanMode = TScanActive();
}

TEMGSweepView::~TEMGSweepView() {
    // Stops a running animation before the members it works with go away.
    CmStopAnimateEMGActivity();
    if (RepaintTimer != 0 && GetHandle()) {
        KillTimer(RepaintTimer);
    }
    // The T-Scan level view closes with the sweep.
    if (TScanViewAlive()) {
        OWL::TView* closing = TScanView;
        // Cleared before the window is deleted, so that code run by the closing finds no level
        // view here.
        TScanView = nullptr;
        delete closing->GetWindow();
    }
    delete Layout;
    Layout = nullptr;
}

void TEMGSweepView::SetupWindow() {
    TSweepView::SetupWindow();
    // Loaded after the base set-up.
    LoadAcceleratorTable(kEMGSweepViewAccelerators, clyemgvw::Module());
}

const char* TEMGSweepView::StaticName() {
    // Static, so the returned pointer stays valid after the call. At most 39 characters are copied
    // and the last byte keeps its initial zero, which ends even a longer text.
    static char name[40];
    const std::string text = LoadAppString(IDS_EMG_SWEEP);
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    return name;
}

const char* TEMGSweepView::GetViewName() {
    return StaticName();
}

// Puts the start time together from the two FILETIME halves, in units of 100 ns. The factor 10000
// turns milliseconds into such units, so a SamplePeriod() of 5000 places EndTime 5 s after
// StartTime. A StartTime of 0 is treated elsewhere as no start time.
void TEMGSweepView::ReadRecordingTimes() {
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return;
    }
    FILETIME time{};
    recording->GetTime(time);
    StartTime = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    EndTime = StartTime + static_cast<std::uint64_t>(recording->SamplePeriod()) * 10000u;
}

// ---------------------------------------------------------------------------
// Sub-views

bool TEMGSweepView::ViewAlive(OWL::TView* view) const {
    // A null view gives false, so callers need no null test of their own. The document is tested
    // before it is searched.
    return view && HasDocument() && clydocvw::HoldsView(*Document, view);
}

OWL::TWindow* TEMGSweepView::FrameOf(OWL::TView* view) {
    return clydocvw::FrameOfView(view);
}

OWL::TView* TEMGSweepView::OpenView(const char* key, OWL::TDocument& doc) {
    return clydocvw::OpenKeyedView(GetDocument(), key, doc);
}

OWL::TRect TEMGSweepView::ClientArea() const {
    // Parent is the sweep's MDI child frame, and the frame's own parent is the MDI client.
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    return client ? client->GetClientRect() : OWL::TRect(0, 0, 0, 0);
}

void TEMGSweepView::ActivateSweepFrame() {
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    if (client && Parent->GetHandle()) {
        // Sent, not posted, so the sweep frame is active again when this returns. The zoom code
        // calls it after opening or placing other views.
        client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(Parent->GetHandle()), 0);
    }
}

void TEMGSweepView::MakeSummaryDocument() {
    // Made once and kept: a later zoom finds the same summary with its marks.
    if (!SummaryDoc) {
        SummaryDoc = new TEMGSummaryDocument(Document);
    }
}

unsigned TEMGSweepView::CursorCentreSample() {
    if (!ZoomCursor) {
        return 0;
    }
    // The pixel position of the cursor plus half its width, turned into a sample: a cursor at 100
    // that is 40 wide gives the sample at pixel 120.
    return SampleNumberFromCursor(ZoomCursor->GetPosition() +
                                  static_cast<unsigned>(ZoomCursor->GetWidth()) / 2);
}

void TEMGSweepView::CreateZoomCursor() {
    // The graph is built before Origin and the pixel width of ZoomWidth are read.
    BuildGraph();
    const OWL::TRect client = GetClientRect();
    const int room = std::max(0, static_cast<int>(client.right) - Origin.x);
    // The cursor may not reach past the right edge. With a client width of 600 and an origin at 50
    // it is at most 550 pixels wide, and 0 when the origin lies beyond the edge.
    const int width = std::min(static_cast<int>(CursorWidthFromSample(ZoomWidth)), room);
    ReplaceZoomCursor(Origin.x, width, client.bottom);
}

// ---------------------------------------------------------------------------
// Zoom

bool TEMGSweepView::BeginZoom(bool minimizeOthers) {
    RawDataFile* recording = Document->GetData();
    if (ZoomView || !recording) {
        return false;
    }
    // Beside the scanner the zoom is the T-Scan layout, made by command 203
    // (a recording without start time has none).
    if (TScanMode && (StartTime >> 32) != 0) {
        PostMessage(WM_COMMAND, CM_TSCANLAYOUT, 0);
        return true;
    }
    delete ZoomCursor;
    ZoomCursor = nullptr;
    DestroyActivityView();

    const unsigned count = recording->SampleCount();
    const double rate = recording->SampleRate();
    unsigned width = 128;
    if (SummaryDoc && SummaryDoc->NumberOfMarkers() > 0) {
        // The cast selects the GetMark overload that takes an index; an unsigned argument means a
        // sample, as in UnMarkWindow.
        width = SummaryDoc->GetMark(static_cast<short>(0))->GetLength();
    } else {
        // Doubles until the window lasts a second or more: 1024 at 1000 samples a second, 2048 at
        // 2000. With only 1500 samples at 2000 a second the loop leaves at 2048, and the halving
        // below brings it back to 1024.
        while (width <= count && rate / width > 1.0) {
            width *= 2;
        }
    }
    if (width > count) {
        width /= 2;
    }
    width = std::min(width, MaxZoomWidth);
    // An empty recording arrives here with width 0, because the constructor brought MaxZoomWidth
    // down to 0.
    if (width > count || width == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        const std::string text = LoadAppString(IDS_NOT_ENOUGH_DATA);
        const std::string caption = LoadAppString(IDS_ZOOM_OPERATION);
        MessageBox(GetFocus(), text.c_str(), caption.c_str(), MB_OK | MB_ICONHAND);
        return false;
    }
    ZoomWidth = width;

    // HighRate decides later whether a marked window is cleaned without Ctrl being held.
    HighRate = recording->SampleRate() >= 1000;
    MakeSummaryDocument();
    LowGain = SummaryDoc->LowGain();
    // Runs before the display mode is chosen, since EMGFunction() is read again just below.
    if (LowGain && recording->EMGFunction() == 0) {
        CmEMGInfo();
    }
    if (recording->EMGFunction() == 3) {
        SummaryDoc->SetDisplayMode(EMGTypeNone);
    } else {
        SummaryDoc->SetDisplayMode(LowGain ? EMGTypeFunctional : EMGTypeResting);
    }
    // A saved layout replaces the standard arrangement below, except while T-Scan is active.
    if (!TScanActive() && Layout && Layout->LayoutExists()) {
        return BeginZoomFromLayout();
    }

    OWL::TWindow* frame = Parent;
    OWL::TWindow* client = frame ? frame->GetParentO() : nullptr;
    const OWL::TRect area = ClientArea();
    const int w = area.Width();
    const int h = area.Height();
    if (minimizeOthers && client) {
        // The sweep frame is restored right after the children were minimized, then takes the
        // upper left quarter.
        client->ForEach(DoMinimizeChildren, frame);
        frame->ShowWindow(SW_RESTORE);
        frame->SetWindowPos(nullptr, 0, 0, w / 2, h / 2, SWP_NOZORDER);
    }

    TZoomView* zoom = OpenZoomView("ZOOMEM");
    if (!zoom) {
        Hourglass(false);
        return false;
    }
    OWL::TWindow* zoomFrame = zoom->GetParentO();
    if (client && zoomFrame) {
        // Inserted behind the sweep frame in the Z order, so the sweep stays on top.
        zoomFrame->SetWindowPos(frame->GetHandle(), 0, h / 2, w / 2, h / 2,
                                SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
    CreateZoomCursor();
    ActivateSweepFrame();
    // Needs the cursor's origin and the open zoom view, so it comes after both; it tells the new
    // view which samples to show.
    UpdateZoomWindow(static_cast<unsigned>(Origin.x), ZoomWidth);
    Dragging = false;

    // A summary view left from an earlier zoom is shown again instead of opening a second one.
    if (ViewAlive(SummaryView)) {
        if (OWL::TWindow* f = FrameOf(SummaryView)) {
            f->ShowWindow(SW_SHOWNORMAL);
        }
    } else {
        SummaryView = OpenView("EMGSUM", *SummaryDoc);
    }
    if (OWL::TWindow* f = FrameOf(SummaryView); f && client) {
        f->SetWindowPos(nullptr, w / 2, 0, w / 2, h / 2,
                        SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
        ActivateSweepFrame();
    }
    if (auto* emgZoom = dynamic_cast<TEMGZoomView*>(zoom)) {
        emgZoom->SetSummaryDocument(SummaryDoc);
    }

    // Splits the lower half into three panes. For a client 1200 wide the level pane gets 200 and
    // the zoom pane 500, which leaves 500 for the averaged or activity view, starting at x = 700.
    LevelPaneWidth = w / 6;
    ZoomPaneWidth = (w - w / 6) / 2;
    if (client && zoomFrame) {
        zoomFrame->SetWindowPos(frame->GetHandle(), 0, h / 2, ZoomPaneWidth, h / 2, SWP_NOACTIVATE);
    }
    if (ViewAlive(AverageView)) {
        if (OWL::TWindow* f = FrameOf(AverageView)) {
            f->ShowWindow(SW_SHOWNORMAL);
        }
    } else {
        CmEMGAverage();
    }
    if (ViewAlive(LevelView)) {
        if (OWL::TWindow* f = FrameOf(LevelView)) {
            f->ShowWindow(SW_SHOWNORMAL);
        }
    } else {
        LevelView = OpenView("EMGHILO", *Document);
    }
    if (OWL::TWindow* f = FrameOf(LevelView); f && client) {
        f->SetWindowPos(nullptr, ZoomPaneWidth, h / 2, LevelPaneWidth, h / 2,
                        SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // The activity picture, when it can be shown, takes the averaged view's place.
    if (ViewAlive(AverageView)) {
        // Tried while the averaged view is still open. That view is closed only once the activity
        // view is known to live, so a picture that cannot be shown leaves the averaged view in its
        // place.
        CmEMGActivity();
        if (ViewAlive(ActivityView)) {
            if (OWL::TWindow* f = FrameOf(ActivityView); f && client) {
                const int x = ZoomPaneWidth + LevelPaneWidth;
                f->SetWindowPos(nullptr, x, h / 2, w - x, h / 2,
                                SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
            }
            // Deleting the window closes the view, so the pointer is cleared at once.
            delete AverageView->GetWindow();
            AverageView = nullptr;
        }
    }
    ActivateSweepFrame();
    return true;
}

// Arranges the zoom group by the positions saved in Layout. A view with a saved place is opened if
// need be and put there; one that is open but has no saved place is minimized. The caller has
// already set ZoomWidth and made SummaryDoc.
bool TEMGSweepView::BeginZoomFromLayout() {
    Hourglass(true);
    OWL::TWindow* frame = Parent;
    OWL::TWindow* client = frame ? frame->GetParentO() : nullptr;
    // Returns false when there is no frame or no saved place, and the caller decides what happens
    // then. The saved rectangle holds a position and a size: right and bottom are passed on as
    // width and height. With `behind` the frame goes below the sweep frame, otherwise its Z order
    // is kept.
    auto place = [this](OWL::TWindow* f, const char* name, bool behind) {
        OWL::TRect r;
        if (!f || !Layout->GetViewPosition(name, r)) {
            return false;
        }
        f->SetWindowPos(
            behind && Parent ? Parent->GetHandle() : nullptr, r.left, r.top, r.right, r.bottom,
            SWP_SHOWWINDOW | SWP_NOACTIVATE | (behind ? 0u : static_cast<UINT>(SWP_NOZORDER)));
        return true;
    };
    if (client) {
        client->ForEach(DoMinimizeChildren, frame);
        frame->ShowWindow(SW_RESTORE);
        OWL::TRect r;
        if (Layout->GetViewPosition("Sweep", r)) {
            frame->SetWindowPos(nullptr, r.left, r.top, r.right, r.bottom, SWP_NOZORDER);
        }
    }
    TZoomView* zoom = OpenZoomView("ZOOMEM");
    if (!zoom) {
        Hourglass(false);
        return false;
    }
    if (place(zoom->GetParentO(), "Zoom", true)) {
        if (auto* emgZoom = dynamic_cast<TEMGZoomView*>(zoom)) {
            emgZoom->SetSummaryDocument(SummaryDoc);
        }
    } else if (OWL::TWindow* f = zoom->GetParentO()) {
        f->ShowWindow(SW_MINIMIZE);
    }
    // The cursor comes first, then the request to the zoom view, as in the standard arrangement.
    CreateZoomCursor();
    UpdateZoomWindow(static_cast<unsigned>(Origin.x), ZoomWidth);
    Dragging = false;
    ActivateSweepFrame();

    if (ViewAlive(SummaryView)) {
        if (OWL::TWindow* f = FrameOf(SummaryView)) {
            f->ShowWindow(SW_SHOWNORMAL);
        }
    } else {
        SummaryView = OpenView("EMGSUM", *SummaryDoc);
    }
    if (!SummaryView) {
        Hourglass(false);
        return false;
    }
    if (OWL::TWindow* f = FrameOf(SummaryView)) {
        if (place(f, "Summary", false)) {
            f->ShowWindow(SW_RESTORE);
        } else {
            f->ShowWindow(SW_MINIMIZE);
        }
    }
    OWL::TRect unused;
    // Asked only to learn whether the layout has such a place; the rectangle itself is read again
    // by `place`.
    if (Layout->GetViewPosition("Average", unused)) {
        if (!ViewAlive(AverageView)) {
            CmEMGAverage();
        }
        place(FrameOf(AverageView), "Average", true);
    } else if (OWL::TWindow* f = ViewAlive(AverageView) ? FrameOf(AverageView) : nullptr) {
        f->ShowWindow(SW_MINIMIZE);
    }
    if (Layout->GetViewPosition("Bargraph", unused)) {
        if (!ViewAlive(LevelView)) {
            LevelView = OpenView("EMGHILO", *Document);
        }
        place(FrameOf(LevelView), "Bargraph", true);
    } else if (OWL::TWindow* f = ViewAlive(LevelView) ? FrameOf(LevelView) : nullptr) {
        f->ShowWindow(SW_MINIMIZE);
    }
    if (Layout->GetViewPosition("Narrative", unused)) {
        // A narrative that is already open is shown where it is. A closed one is opened only when
        // the summary holds a text for it.
        if (OWL::TWindow* f = FrameOf(ShownNarrativeView())) {
            f->ShowWindow(SW_SHOWNORMAL);
        } else if (!SummaryDoc->NarrativeText().empty()) {
            PlaceNarrativeFromLayout();
        }
    }
    Hourglass(false);
    ActivateSweepFrame();
    return true;
}

// Reaches the narrative through the summary view and checks both for being alive, so a closed
// summary view also means null.
OWL::TView* TEMGSweepView::ShownNarrativeView() const {
    auto* summary = ViewAlive(SummaryView) ? dynamic_cast<TEMGSummaryView*>(SummaryView) : nullptr;
    OWL::TView* narrative = summary ? summary->GetNarrativeView() : nullptr;
    return ViewAlive(narrative) ? narrative : nullptr;
}

void TEMGSweepView::PlaceNarrativeFromLayout() {
    auto* summary = ViewAlive(SummaryView) ? dynamic_cast<TEMGSummaryView*>(SummaryView) : nullptr;
    OWL::TRect r;
    // The saved place is looked up before the command runs, so without one no narrative view is
    // opened.
    if (!summary || !Layout || !Layout->GetViewPosition("Narrative", r)) {
        return;
    }
    summary->CmNarrative();
    if (OWL::TWindow* f = FrameOf(ShownNarrativeView())) {
        f->SetWindowPos(Parent ? Parent->GetHandle() : nullptr, r.left, r.top, r.right, r.bottom,
                        SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
}

// Steps through the widths in a circle, up by doubling or, with Shift, down by halving. With
// limits of 256 and 4096, going up from 4096 lands on 256, and going down from 256 lands on 4096.
void TEMGSweepView::CmZoomWidth() {
    RawDataFile* recording = Document->GetData();
    if (!ZoomView || !recording) {
        return;
    }
    // The marks go first, because they were made at the old width and the summary keeps one width
    // for all.
    UnMarkAll();
    unsigned width = ZoomWidth;
    if (KeyHeld(VK_SHIFT)) {
        width /= 2;
        if (width < MinZoomWidth) {
            width = MaxZoomWidth;
        }
    } else {
        width *= 2;
        if (width > MaxZoomWidth || width > recording->SampleCount()) {
            width = MinZoomWidth;
        }
    }
    ChangeZoomWidth(width);
}

void TEMGSweepView::CmZoomWidthEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(ZoomView && ZoomCursor);
}

// The messages are posted with the address of the member ZoomRequest, so it must outlive this
// call; a local would be gone when they are handled. When several moves are posted before one is
// handled, the receivers read the latest values.
void TEMGSweepView::UpdateZoomWindow(unsigned x, unsigned width) {
    ZoomRequest.FirstSample = SampleNumberFromCursor(x);
    ZoomRequest.Width = width;
    if (!ZoomView) {
        return;
    }
    ZoomView->PostMessage(clydocvw::WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&ZoomRequest));
    if (ViewAlive(AverageView) && AverageView->GetWindow()) {
        AverageView->GetWindow()->PostMessage(clydocvw::WM_MOVEZOOM, 0,
                                              reinterpret_cast<LPARAM>(&ZoomRequest));
    }
}

void TEMGSweepView::MoveCursor(unsigned x) {
    // The base moves the cursor first, since everything below reads its new position.
    TSweepView::MoveCursor(x);
    if (!ZoomCursor) {
        return;
    }
    if (ViewAlive(ActivityView)) {
        UpdateIndicators();
    }
    // The level view follows the samples under the cursor's centre.
    if (auto* levels = ViewAlive(LevelView) ? dynamic_cast<TEMGLevelView*>(LevelView) : nullptr) {
        levels->UpdateDisplay(CursorCentreSample(), nullptr);
    }
    // With a start time the scanner program follows the sample under the
    // zoom window, and the T-Scan level view the sample the scanner's
    // offset away from it.
    if (StartTime > 0) {
        const unsigned centre = CursorCentreSample();
        SendTScanSyncMessage(centre);
        RawDataFile* recording = Document->GetData();
        if (TScanViewAlive() && recording) {
            TScanView->UpdateDisplay(ShiftedFrame(centre, TScanOffset, recording->SampleCount()), nullptr);
        }
    }
}

// ---------------------------------------------------------------------------
// Marking

void TEMGSweepView::EvMark() {
    if (ZoomView) {
        // Goes through the virtual MarkWindow, so a derived view marks in its own way. The
        // notification follows even when the mark was removed or the user declined.
        MarkWindow();
        GetDocument().NotifyViews(vnWindowMarked, 0, this);
    }
}

void TEMGSweepView::MarkWindow() {
    // Drops the result; code that must know of a No calls MarkEMGWindow itself.
    MarkEMGWindow();
}

// Marks the window under the zoom cursor, or unmarks it when it is already marked. False means
// only that the user answered No to MayMarkAt; having nothing to mark also returns true.
bool TEMGSweepView::MarkEMGWindow() {
    RawDataFile* recording = Document->GetData();
    if (!SummaryDoc || !ZoomCursor || !recording) {
        return true;
    }
    const unsigned count = recording->SampleCount();
    const unsigned width = ZoomWidth;
    if (width == 0 || width > count) {
        return true;
    }
    unsigned start = SampleNumberFromCursor(ZoomCursor->GetPosition());
    // Shifts a window that would run past the end back so that it ends with the last sample: for
    // 5000 samples and a width of 1024, a start at 4200 becomes 3976. This comes before the lookup
    // below, so the start compared is the one that would be marked.
    if (start + width >= count) {
        start = count - width;
    }
    if (TDataMarker* marked = SummaryDoc->GetMark(start, width)) {
        SummaryDoc->UnMark(marked);
        Invalidate(false);
        return true;
    }
    if (!MayMarkAt(width, "Mark Window", "mark this window")) {
        // After a No the requests of the menu commands end here, so they do not carry over into
        // the next mark.
        MarkWithFFTs = false;
        MarkWithCutoff = false;
        return false;
    }
    TEMGRecord* record = SummaryDoc->MarkWindow(start, width);
    if (!record) {
        return true;
    }
    // The spectra are made before the cleaning step below marks the window again.
    if (MarkWithFFTs || KeyHeld(VK_SHIFT)) {
        DisplayFFTGraphs(start, static_cast<int>(width));
    }
    // The same condition as in CleaningOfMark, which foretells this choice for MayMarkAt. The two
    // must change together.
    if (!HighRate && !KeyHeld(VK_CONTROL)) {
        Invalidate(false);
        return true;
    }
    // The uncleaned mark just made is replaced by a cleaned one.
    MarkAndNoisebust(record);
    Invalidate(false);
    return true;
}

TEMGCleaning TEMGSweepView::NoiseBustCleaning(unsigned width) const {
    const int frequency = Noisebust_Frequency();
    // A window no wider than its two faded ends leaves nothing to mark.
    if (frequency <= 0 || width <= 2u * kNoiseBustMargin) {
        return {};
    }
    return MarkWithCutoff ? TEMGCleaning::BelowCutoff(TEMGCutoffSettings::Read(false))
                          : TEMGCleaning::Mains(frequency);
}

TEMGCleaning TEMGSweepView::CleaningOfMark(unsigned width) const {
    return HighRate || KeyHeld(VK_CONTROL) ? NoiseBustCleaning(width) : TEMGCleaning{};
}

TEMGRecord* TEMGSweepView::MarkAndNoisebust(TDataMarker* marker) {
    if (!marker) {
        return nullptr;
    }
    // Worked out while MarkWithCutoff is still set; the flag is cleared at the end of this method.
    const TEMGCleaning cleaning = NoiseBustCleaning(ZoomWidth);
    TEMGRecord* record = nullptr;
    if (cleaning.Cleans() && Document->GetData() && SummaryDoc) {
        // Read before UnMark, as the marker is not to be used afterwards.
        const unsigned start = marker->GetStart();
        SummaryDoc->UnMark(marker);
        record = SummaryDoc->MarkWindow(start, ZoomWidth, cleaning);
        if (ViewAlive(AverageView)) {
            // The averaged view is closed and opened again after the re-marking. With a saved
            // layout it returns to its saved place, or is closed for good when the layout has none
            // for it.
            delete AverageView->GetWindow();
            AverageView = nullptr;
            CmEMGAverage();
            OWL::TRect r;
            if (Layout && Layout->LayoutExists() && AverageView) {
                if (Layout->GetViewPosition("Average", r)) {
                    if (OWL::TWindow* f = FrameOf(AverageView)) {
                        f->SetWindowPos(Parent ? Parent->GetHandle() : nullptr, r.left, r.top,
                                        r.right, r.bottom, SWP_SHOWWINDOW | SWP_NOACTIVATE);
                    }
                } else {
                    delete AverageView->GetWindow();
                    AverageView = nullptr;
                }
            }
        }
        const std::string spectra = LoadAppString(IDS_EMG_FREQUENCY_SPECTRA);
        // The spectra views are recognised by their view name among the views of the child
        // documents, as this method holds no pointers to them.
        for (OWL::TDocument* child : Document->GetChildDocs()) {
            for (OWL::TView* v = child->GetViewList(); v; v = child->NextView(v)) {
                if (spectra == v->GetViewName()) {
                    BringToFront(FrameOf(v));
                }
            }
        }
    }
    // Both requests hold for one mark. They are cleared here even when nothing was cleaned.
    MarkWithFFTs = false;
    MarkWithCutoff = false;
    return record;
}

void TEMGSweepView::CmMarkFFTs() {
    if (ZoomView) {
        // Set before MarkWindow, which reaches MarkEMGWindow and reads the flag there.
        MarkWithFFTs = true;
        MarkWindow();
    }
}

void TEMGSweepView::CmMarkCutoff() {
    if (ZoomView) {
        MarkWithCutoff = true;
        MarkWindow();
    }
}

void TEMGSweepView::CmMarkEntireWindow() {
    RawDataFile* recording = Document->GetData();
    if (!ZoomView || !recording) {
        return;
    }
    // Doubles past the sample count and takes one step back. For 5000 samples that is 4096, so 904
    // samples stay outside the window.
    unsigned width = 1024;
    while (width <= recording->SampleCount()) {
        width *= 2;
    }
    width /= 2;
    // Asked before the zoom width changes: No leaves everything as it was.
    if (!MayMarkAt(width, "Mark Entire Trace", "mark the entire trace")) {
        return;
    }
    // MarkWindow works with ZoomWidth, so the width changes first. Its own question does not come
    // up again, since the summary's marks now match or are gone.
    ChangeZoomWidth(width);
    MarkWindow();
}

// Compares the mark about to be made with each TEMGRecord in the summary. Without a summary or
// without marks there is no conflict and the answer is true.
bool TEMGSweepView::MayMarkAt(unsigned width, const char* caption, const char* action) {
    const TEMGCleaning cleaning = CleaningOfMark(width);
    // Cleaned windows are stored without their faded ends, so that shorter length is the one to
    // compare: with a margin of 32 a zoom width of 1024 is stored as 960.
    const unsigned length = cleaning.Cleans() ? width - 2u * kNoiseBustMargin : width;
    bool otherWidth = false;
    bool otherCleaning = false;
    for (int i = 0; SummaryDoc && i < SummaryDoc->NumberOfMarkers(); ++i) {
        const auto* record = dynamic_cast<const TEMGRecord*>(SummaryDoc->GetMark(static_cast<short>(i)));
        if (!record) {
            continue;
        }
        otherWidth = otherWidth || record->GetLength() != length;
        otherCleaning = otherCleaning || !(record->Cleaning() == cleaning);
    }
    if (!otherWidth && !otherCleaning) {
        return true;
    }
    // When both width and cleaning differ, only the width is named.
    const std::string text =
        std::string(otherWidth ? "The summary holds windows marked at another width, and a "
                                 "summary keeps one width for all its windows."
                               : "The summary holds windows cleaned of noise in another way, and "
                                 "a summary keeps one cleaning for all its windows.") +
        " Unmark them and " + action + "?";
    // No is the default button, so a hasty Enter keeps the marks. Any result other than Yes, a
    // failed message box included, counts as No.
    if (::MessageBox(GetHandle(), text.c_str(), caption,
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        return false;
    }
    // The view's unmarking (in the combined view the jaw-tracking windows go
    // with them); without a zoom view it leaves them, and the summary's own
    // does it.
    UnMarkAll();
    if (SummaryDoc && SummaryDoc->NumberOfMarkers() > 0) {
        SummaryDoc->UnMarkAll();
        Invalidate(false);
    }
    return true;
}

void TEMGSweepView::UnMarkWindow() {
    if (!ZoomCursor || !ZoomView || !SummaryDoc) {
        return;
    }
    // Looks up by the sample under the cursor's centre, so the cursor need not stand exactly at
    // the mark's start.
    if (TDataMarker* marker = SummaryDoc->GetMark(CursorCentreSample())) {
        SummaryDoc->UnMark(marker);
        Invalidate(false);
    }
}

void TEMGSweepView::UnMarkAll() {
    // Does nothing without an open zoom view; MayMarkAt therefore empties the summary itself in
    // that case.
    if (ZoomView && SummaryDoc) {
        SummaryDoc->UnMarkAll();
        Invalidate(false);
    }
}

int TEMGSweepView::NumberOfMarkers() {
    return SummaryDoc ? SummaryDoc->NumberOfMarkers() : 0;
}

void TEMGSweepView::JumpToMarker(short n) {
    // Markers share no number; should two, the last one counts.
    TDataMarker* marker = NumberedMarker(SummaryDoc, n, true);
    if (!marker) {
        return;
    }
    const unsigned start = marker->GetStart();
    // Places the zoom window one margin before the mark, so a window stored without its faded ends
    // sits between them again. With a margin of 32 a start at 1000 gives 968; a start below the
    // margin gives 0 instead of wrapping round.
    const unsigned before =
        start >= static_cast<unsigned>(kNoiseBustMargin) ? start - kNoiseBustMargin : 0;
    MoveZoom(CursorPositionFromSample(before));
    // Written after MoveZoom, so that posted messages pointing to ZoomRequest find the mark's
    // exact start and length and not values that went through a pixel position.
    ZoomRequest.FirstSample = start;
    ZoomRequest.Width = marker->GetLength();
}

// ---------------------------------------------------------------------------
// Painting

void TEMGSweepView::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
    // The base draws the sweep first, and the lines and marks are laid over it.
    TSweepView::Paint(dc, erase, rect);
    if ((Parent && Parent->IsIconic()) || !SummaryDoc) {
        return;
    }
    // Drawn before the marks, so the marks lie on top where they meet.
    PaintTScanLines(dc);
    for (int i = 0; i < SummaryDoc->NumberOfMarkers(); ++i) {
        Draw_Marker(dc, SummaryDoc->GetMark(static_cast<short>(i)));
    }
    // The silent periods need the graph, which maps their channel to a position on the screen.
    if (!Graph || SummaryDoc->SilentPeriods().empty()) {
        return;
    }
    OWL::TPen pen(OWL::TColor(255, 220, 20), 1, PS_DOT);
    dc.SelectObject(pen);
    // In opaque mode GDI would fill the gaps of the dotted pen with the background colour and
    // cover the curve beneath.
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    for (const EMGSilentPeriod& period : SummaryDoc->SilentPeriods()) {
        TDataChannel* channel = Graph->GetDataChannel(period.Channel);
        // A period whose channel the graph does not hold is left out.
        if (!channel) {
            continue;
        }
        const int y = channel->Origin().y;
        for (const std::int32_t sample : {period.Start, period.End}) {
            // A negative sample is raised to 0 before the conversion to unsigned; -5 would
            // otherwise become a huge sample number.
            const int x = static_cast<int>(
                CursorPositionFromSample(static_cast<unsigned>(std::max(0, sample))));
            // A short vertical tick about the channel's origin, from 10 pixels below it to 10
            // above.
            dc.MoveTo(x, y + 10);
            dc.LineTo(x, y - 10);
        }
    }
    // The device context gets its old mode and pen back; the pen must no longer be selected when
    // it is destroyed at the end of this method.
    dc.SetBkMode(oldBkMode);
    dc.RestorePen();
}
