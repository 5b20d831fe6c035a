/*
 * Shows a recording as a sweep graph and arranges the panes that work with it: summary, zoom,
 * level bars, XY, 3-D and skull. BeginZoom creates the summary document and lays out the panes;
 * after that MoveCursor carries the zoom cursor's sample to the level bars and the skull, and
 * MarkWindow puts windows into the summary document. A pane can be closed on its own, so
 * VnViewClosed clears its pointer and ViewAlive or SkullViewAlive checks a kept pointer against
 * the document's views. VnUpdate keeps the summary's reference in line with the recording's CO
 * point.
 */
#include "views/egn/EGNSweepView.h"

#include "views/egn/EGNSummaryDocument.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/SkullDocument.h"

#include "docview/DataDocument.h"
#include "docview/DataMarker.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EMGLevelView.h"
#include "docview/SubViews.h"
#include "docview/ZoomView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace clyegnvw;

namespace {

// The channels the view starts with: 0, 1, 2, 3, 12 and 13.
constexpr unsigned kTrackerChannels = 0x300F;

} // namespace

// The base table comes first in the list so that TSweepView's own entries stay in force.
// CM_MARKWINDOW has only its enabler here, with no command entry of its own.
const OWL::TResponseTable<TEGNSweepView> TEGNSweepView::ResponseTable{
    {&TSweepView::ResponseTable},
    {
        OWL::OnMessage(WM_OPENANALYSIS, &TEGNSweepView::EvOpenAnalysis),
        OWL::OnViewNotify(OWL::vnViewClosed, &TEGNSweepView::VnViewClosed),
        OWL::OnViewNotify(vnDataChanged, &TEGNSweepView::VnUpdate),
        OWL::OnViewNotify(vnScaleChanged, &TEGNSweepView::VnScaleChanged),
        OWL::OnViewNotify(vnSwitchViewGroup, &TEGNSweepView::VnBringToFront),
        OWL::OnViewNotify(vnSyncSample, &TEGNSweepView::VnSyncSample),
        OWL::OnCommand(CM_EGN_SETCOPOINT, &TEGNSweepView::CmSetCOPoint),
        OWL::OnCommand(CM_EGN_MARKREFERENCE, &TEGNSweepView::CmMarkReference),
        OWL::OnCommand(CM_EGN_INTERMOLAR, &TEGNSweepView::CmInterMolarDistance),
        OWL::OnCommand(clydocvw::CM_ZOOMWIDTH, &TEGNSweepView::CmZoomWidth),
        OWL::OnCommand(CM_EGN_FILTERSTART, &TEGNSweepView::CmFilterStart),
        OWL::OnCommand(CM_EGN_FILTEREND, &TEGNSweepView::CmFilterEnd),
        OWL::OnCommand(CM_EGN_UNDOFILTER, &TEGNSweepView::CmUndoFilter),
        OWL::OnCommand(CM_EGN_FILTERWIDTH, &TEGNSweepView::CmFilterWidth),
        OWL::OnCommand(CM_EGN_3DJAWTRACKER, &TEGNSweepView::Cm3DJawTracker),
        OWL::OnCommand(CM_EXPORTFRAMES, &TEGNSweepView::CmExportFrames),
        OWL::OnCommand(CM_SELECTTYPE, &TEGNSweepView::CmSelectType),
        OWL::OnCommand(CM_EGN_CHANNELS, &TEGNSweepView::CmChannels),
        OWL::OnCommand(CM_EGN_SKULL, &TEGNSweepView::CmSkull),
        OWL::OnCommandEnable(CM_EGN_SETCOPOINT, &TEGNSweepView::ZoomCursorEnable),
        OWL::OnCommandEnable(CM_EGN_MARKREFERENCE, &TEGNSweepView::SummaryAndCursorEnable),
        OWL::OnCommandEnable(CM_EGN_INTERMOLAR, &TEGNSweepView::InterMolarEnable),
        OWL::OnCommandEnable(clydocvw::CM_MARKWINDOW, &TEGNSweepView::ZoomViewEnable),
        OWL::OnCommandEnable(clydocvw::CM_ZOOMWIDTH, &TEGNSweepView::ZoomCursorEnable),
        OWL::OnCommandEnable(CM_EGN_FILTERSTART, &TEGNSweepView::FilterStartEnable),
        OWL::OnCommandEnable(CM_EGN_FILTEREND, &TEGNSweepView::FilterEndEnable),
        OWL::OnCommandEnable(CM_EGN_UNDOFILTER, &TEGNSweepView::UndoFilterEnable),
        OWL::OnCommandEnable(CM_EGN_FILTERWIDTH, &TEGNSweepView::AlwaysEnable),
        OWL::OnCommandEnable(CM_EGN_3DJAWTRACKER, &TEGNSweepView::Cm3DJawTrackerEnable),
        OWL::OnCommandEnable(CM_EXPORTFRAMES, &TEGNSweepView::AlwaysEnable),
        OWL::OnCommandEnable(CM_SELECTTYPE, &TEGNSweepView::AlwaysEnable),
        OWL::OnCommandEnable(CM_EGN_CHANNELS, &TEGNSweepView::AlwaysEnable),
        OWL::OnCommandEnable(CM_EGN_SKULL, &TEGNSweepView::CmSkullEnable),
    }};

// ---------------------------------------------------------------------------
// Construction

TEGNSweepView::TEGNSweepView(TDataDocument& doc, OWL::TWindow* parent) : TSweepView(doc, parent) {
    SetViewMenu(new OWL::TMenuDescr(kEGNSweepViewMenu, 0, 0, 1, 0, 0, 0, &clyegnvw::Module()));
    SetChannelMask(kTrackerChannels);
    // Without a recording the view keeps its menu and channel mask, but zoom width, level window
    // and EMG table are not set up here.
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return;
    }
    const unsigned rate = recording->SampleRate();
    // A quarter of a second; a recording without a rate gets the narrowest width.
    ZoomWidth = static_cast<unsigned>(rate * 0.25);
    if (ZoomWidth == 0) {
        ZoomWidth = 16;
    }
    // 400 milliseconds expressed in samples: a rate of 1000 per second gives 400.
    LevelWindow = static_cast<unsigned>(rate * 400 * 0.001);
    BuildEMGTable();
}

TEGNSweepView::~TEGNSweepView() = default;

void TEGNSweepView::SetupWindow() {
    TSweepView::SetupWindow();
}

const char* TEGNSweepView::StaticName() {
    // The buffer is static because callers keep only the pointer. At most 39 characters are
    // copied, and the last byte, zero from the start, always ends the text.
    static char name[40];
    const std::string text = clydocvw::LoadAppString(IDS_EGN_SWEEP_NAME);
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    return name;
}

const char* TEGNSweepView::GetViewName() {
    return StaticName();
}

// Lists the recording's EMG channels, numbers 4 to 11, at most eight of them, in three parallel
// arrays. EMGSlots says where a channel lies within a frame, EMGIndices is its number less 4, and
// EMGBaselines is its average. Channel 6 stored in slot 2, for example, gets index 2 and slot 2.
// AnimateSkull reads samples by slot and writes levels by index.
void TEGNSweepView::BuildEMGTable() {
    RawDataFile* recording = Document->GetData();
    EMGChannelCount = 0;
    if (!recording) {
        HasEMG = false;
        return;
    }
    const bool vibration = recording->VibrationData();
    for (int slot = 0; slot < recording->NumberOfChannels() && EMGChannelCount < 8; ++slot) {
        const int number = recording->GetChannelNumber(slot);
        // In a recording with vibration data, channels 8 and 11 are not taken as EMG.
        if (number < 4 || number > 11 || (vibration && (number == 8 || number == 11))) {
            continue;
        }
        EMGSlots[EMGChannelCount] = slot;
        EMGIndices[EMGChannelCount] = number - 4;
        // The averages are taken once, when the view is built. The region filter smooths only
        // channels 0, 1 and 3, so it does not make them stale.
        EMGBaselines[EMGChannelCount] = recording->GetAverage(number);
        ++EMGChannelCount;
    }
    HasEMG = EMGChannelCount > 0;
}

// ---------------------------------------------------------------------------
// Companion views

bool TEGNSweepView::ViewAlive(OWL::TView* view) const {
    return view && HasDocument() && clydocvw::HoldsView(*Document, view);
}

// Compares addresses only, since the skull document can be deleted together with its view and
// leave SkullDoc pointing at nothing.
bool TEGNSweepView::SkullDocAlive() const {
    if (!SkullDoc) {
        return false;
    }
    const auto& children = Document->GetChildDocs();
    const OWL::TDocument* skull = SkullDoc;
    return std::find(children.begin(), children.end(), skull) != children.end();
}

bool TEGNSweepView::SkullViewAlive() const {
    // The document is tested first because walking its view list dereferences SkullDoc.
    if (!SkullView || !SkullDocAlive()) {
        return false;
    }
    for (OWL::TView* v = SkullDoc->GetViewList(); v; v = SkullDoc->NextView(v)) {
        if (v == SkullView) {
            return true;
        }
    }
    return false;
}

OWL::TWindow* TEGNSweepView::FrameOf(OWL::TView* view) {
    return clydocvw::FrameOfView(view);
}

OWL::TView* TEGNSweepView::OpenView(const char* key, OWL::TDocument& doc) {
    return clydocvw::OpenKeyedView(GetDocument(), key, doc);
}

// Brings back a live view's frame without taking the focus, or opens a new view. The view passed
// in may be stale, so callers store the result in its place; BeginZoom also allows for a null
// result.
OWL::TView* TEGNSweepView::ShowOrOpen(OWL::TView* view, const char* key, OWL::TDocument& doc) {
    if (ViewAlive(view)) {
        if (OWL::TWindow* frame = FrameOf(view)) {
            frame->ShowWindow(SW_SHOWNOACTIVATE);
        }
        return view;
    }
    return OpenView(key, doc);
}

OWL::TRect TEGNSweepView::ClientArea() const {
    // The sweep's parent is its frame window, and the frame's parent is the client window that
    // holds all the frames. Without one the area is empty.
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    return client ? client->GetClientRect() : OWL::TRect(0, 0, 0, 0);
}

void TEGNSweepView::ActivateSweepFrame() {
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    if (client && Parent->GetHandle()) {
        // The message goes to the client window, which activates the child frame whose handle it
        // is given.
        client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(Parent->GetHandle()), 0);
    }
}

// Moves a view's frame within the client area without activating it. With "behind" set, the frame
// goes directly below the sweep's frame in the stacking order; otherwise its place in that order
// stays as it is.
void TEGNSweepView::Place(OWL::TView* view, int x, int y, int w, int h, bool behind) {
    OWL::TWindow* frame = FrameOf(view);
    if (!frame || !Parent || !Parent->GetParentO()) {
        return;
    }
    // A minimised frame is restored first, so that the new place and size apply to an open window.
    if (frame->IsIconic()) {
        frame->ShowWindow(SW_SHOWNOACTIVATE);
    }
    UINT flags = SWP_SHOWWINDOW | SWP_NOACTIVATE;
    if (!behind) {
        flags |= SWP_NOZORDER;
    }
    frame->SetWindowPos(behind ? Parent->GetHandle() : nullptr, x, y, w, h, flags);
}

TSummaryDocument* TEGNSweepView::JawSummaryDocument() {
    return SummaryDoc;
}

// The accessors for companion panes return null for a view that is no longer held, so their
// callers need to test only for null.
OWL::TView* TEGNSweepView::JawSummaryView() {
    return ViewAlive(SummaryView) ? SummaryView : nullptr;
}

OWL::TView* TEGNSweepView::JawXYView() {
    return ViewAlive(XYView) ? XYView : nullptr;
}

TEMGLevelView* TEGNSweepView::JawLevelView() {
    return ViewAlive(LevelView) ? dynamic_cast<TEMGLevelView*>(LevelView) : nullptr;
}

TZoomView* TEGNSweepView::JawZoomView() {
    return ZoomView;
}

OWL::TView* TEGNSweepView::JawSkullView() {
    return SkullViewAlive() ? SkullView : nullptr;
}

// ---------------------------------------------------------------------------
// Zoom

unsigned TEGNSweepView::CursorCentreSample() {
    if (!ZoomCursor) {
        return 0;
    }
    return SampleNumberFromCursor(ZoomCursor->GetPosition() +
                                  static_cast<unsigned>(ZoomCursor->GetWidth()) / 2);
}

// Works in samples from the cursor's left edge, unlike CursorCentreSample, which converts the
// middle of the drawn cursor: a left edge at sample 100 and a zoom width of 64 give 132. The sum
// is not limited to the recording, so callers clamp it.
unsigned TEGNSweepView::CursorReferenceSample() {
    if (!ZoomCursor) {
        return 0;
    }
    return SampleNumberFromCursor(ZoomCursor->GetPosition()) + ZoomWidth / 2;
}

void TEGNSweepView::CreateCursor() {
    // The graph is built first because the origin and the conversion from samples to width are
    // used right after it.
    BuildGraph();
    const OWL::TRect client = GetClientRect();
    // The cursor must fit between the graph's left edge and the window's right edge: with a right
    // edge of 800 and an origin at 50 it is at most 750 wide. A window narrower than the origin
    // leaves no room, not a negative width.
    const int room = std::max(0, static_cast<int>(client.right) - Origin.x);
    const int width = std::min(static_cast<int>(CursorWidthFromSample(ZoomWidth)), room);
    ReplaceZoomCursor(Origin.x, width, client.bottom);
}

bool TEGNSweepView::BeginZoom(bool minimizeOthers) {
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return false;
    }
    // Type 0 means that none has been chosen. The user is asked once, and the zoom does not start
    // if the type is still 0 afterwards.
    if (recording->EGNFunction() == 0) {
        CmSelectType();
        if (recording->EGNFunction() == 0) {
            return false;
        }
    }
    if (!TSweepView::BeginZoom(minimizeOthers)) {
        return false;
    }
    CheckForLimiting(recording, 48);

    // Every return from here on has to switch the hourglass off again.
    Hourglass(true);
    const OWL::TRect area = ClientArea();
    const int W = area.Width();
    const int H = area.Height();
    if (!SummaryDoc) {
        // The summary starts with the CO point as its reference. KnownCOOffset remembers that
        // offset so that VnUpdate reacts only when it changes.
        SummaryDoc = new TEGNSummaryDocument(Document);
        KnownCOOffset = recording->Get_CO_Offset();
        SummaryDoc->SetReferenceFrame(KnownCOOffset);
    }
    SummaryView = ShowOrOpen(SummaryView, "EGNSUM", *SummaryDoc);
    if (!SummaryView) {
        Hourglass(false);
        return true;
    }
    // The summary takes the upper right quarter. The rectangle is kept because CmSkull later puts
    // the skull view in the same place.
    SummaryRect = OWL::TRect(W / 2, 0, W / 2 + W / 2, H / 2);
    Place(SummaryView, SummaryRect.left, SummaryRect.top, SummaryRect.Width(), SummaryRect.Height(),
          false);

    // With EMG the lower half is split in three. For W = 1200 the level bars get 200 and zoom and
    // XY 500 each, so the zoom runs from 0 to 500, the bars to 700 and XY to 1200. The two widths
    // are members because Cm3DJawTracker uses them to place XY again.
    if (HasEMG) {
        LevelPaneWidth = W / 6;
    }
    ZoomPaneWidth = (W - LevelPaneWidth) / 2;
    if (HasEMG) {
        Place(ZoomView, 0, H / 2, ZoomPaneWidth, H / 2, true);
        LevelView = ShowOrOpen(LevelView, "EMGBAR", *Document);
        Place(LevelView, ZoomPaneWidth, H / 2, LevelPaneWidth, H / 2, false);
    }

    XYView = ShowOrOpen(XYView, "XY", *Document);
    if (!Document->GetData()) {
        Hourglass(false);
        return false;
    }
    Place(XYView, ZoomPaneWidth + LevelPaneWidth, H / 2, (W - LevelPaneWidth) / 2, H / 2, true);
    Hourglass(false);
    ActivateSweepFrame();
    return false;
}

void TEGNSweepView::CmZoomWidth() {
    RawDataFile* recording = Document->GetData();
    if (!ZoomView || !recording) {
        return;
    }
    // Markers are removed before the width changes, so the old windows do not stay next to ones of
    // a new width.
    UnMarkAll();
    unsigned width = ZoomWidth * 2;
    // The width doubles with each call and starts again at 16 once it would pass 2048 or the
    // length of the recording: 64 becomes 128, and 2048 would become 4096 and so turns into 16.
    if (width > 2048 || width > recording->SampleCount()) {
        width = 16;
    }
    ChangeZoomWidth(width);
}

void TEGNSweepView::Cm3DJawTracker() {
    RawDataFile* recording = Document->GetData();
    Show3D = !Show3D;
    const OWL::TRect area = ClientArea();
    const int W = area.Width();
    const int H = area.Height();
    if (!Show3D) {
        XYView = ShowOrOpen(XYView, "XY", *Document);
        Place(XYView, ZoomPaneWidth + LevelPaneWidth, H / 2, W / 2, H / 2, false);
    } else {
        // A new 3-D view is opened only for a recording with translation data; otherwise the
        // pointer to a closed view is cleared so that it is not used below.
        if (!ViewAlive(View3D) && recording && recording->TranslationData()) {
            View3D = OpenView("EGN3D", *Document);
        } else if (!ViewAlive(View3D)) {
            View3D = nullptr;
        }
        Place(View3D, W / 2, H / 2, W / 2, H / 2, false);
    }
    ActivateSweepFrame();
}

void TEGNSweepView::MoveCursor(unsigned x) {
    // The base class moves the cursor first, so the sample read below belongs to the new position.
    TSweepView::MoveCursor(x);
    if (!ZoomCursor) {
        return;
    }
    const unsigned sample = CursorCentreSample();
    if (TEMGLevelView* levels = JawLevelView()) {
        levels->UpdateDisplay(sample, nullptr);
    }
    if (SkullViewAlive()) {
        AnimateSkull(sample);
    }
}

// ---------------------------------------------------------------------------
// Marking

void TEGNSweepView::MarkWindow() {
    RawDataFile* recording = Document->GetData();
    if (!SummaryDoc || !ZoomCursor || !recording) {
        return;
    }
    const unsigned count = recording->SampleCount();
    // A window longer than the recording is refused here; without this check the subtraction below
    // would wrap around.
    if (ZoomWidth == 0 || ZoomWidth > count) {
        return;
    }
    unsigned start = SampleNumberFromCursor(ZoomCursor->GetPosition());
    // A window reaching past the end is pushed back to end with the recording: 1000 samples, a
    // width of 64 and a start at 950 give 936.
    if (start + ZoomWidth >= count) {
        start = count - ZoomWidth;
    }
    // Marking works as a toggle: if either end of the window falls in an existing marker, that
    // marker is removed and no new one is set. The unsigned argument makes GetMark search by
    // sample, not by index.
    TDataMarker* inside = SummaryDoc->GetMark(start);
    if (!inside) {
        inside = SummaryDoc->GetMark(start + ZoomWidth);
    }
    if (inside) {
        SummaryDoc->UnMark(inside);
        Invalidate(false);
        return;
    }
    if (!SummaryDoc->Mark(start, ZoomWidth)) {
        return;
    }
    MessageBeep(MB_OK);
    TDataMarker* marker = SummaryDoc->GetMark(start);
    // The marker is already in the summary at this point; without a window only the drawing is
    // left out.
    if (!IsWindow()) {
        return;
    }
    StartDrag();
    if (DragDC) {
        // The two cursor draws belong together, one before and one after the marker, and must stay
        // paired.
        ZoomCursor->Draw(*DragDC);
        Draw_Marker(*DragDC, marker);
        ZoomCursor->Draw(*DragDC);
    }
    EndDrag();
}

void TEGNSweepView::UnMarkWindow() {
    if (!ZoomCursor || !SummaryDoc) {
        return;
    }
    // The marker under the cursor's centre is removed, whereas MarkWindow looks at the two ends of
    // the window.
    if (TDataMarker* marker = SummaryDoc->GetMark(CursorCentreSample())) {
        SummaryDoc->UnMark(marker);
        Invalidate(false);
    }
}

void TEGNSweepView::UnMarkAll() {
    if (SummaryDoc) {
        SummaryDoc->UnMarkAll();
        Invalidate(false);
    }
}

int TEGNSweepView::NumberOfMarkers() {
    return SummaryDoc ? SummaryDoc->NumberOfMarkers() : 0;
}

void TEGNSweepView::JumpToMarker(short n) {
    TDataMarker* marker = NumberedMarker(SummaryDoc, n);
    if (!marker) {
        return;
    }
    MoveZoom(CursorPositionFromSample(marker->GetStart()));
    // The cursor position is a graph coordinate and may not hit the marker's first sample exactly,
    // so the zoom request is given the marker's own start and length.
    ZoomRequest.FirstSample = marker->GetStart();
    ZoomRequest.Width = marker->GetLength();
}

// ---------------------------------------------------------------------------
// Painting

void TEGNSweepView::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
    TSweepView::Paint(dc, erase, rect);
    // The cursor belongs to the screen only and is left out of printed output.
    const bool printer = IsPrinter(dc);
    if (!printer) {
        Draw_Cursor(dc);
    }
    if (Parent && Parent->IsIconic()) {
        return;
    }
    RawDataFile* recording = Document->GetData();
    // With a transparent background the gaps of the dotted lines let the graph show through; the
    // old mode is put back at the end.
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    if (SummaryDoc) {
        for (int i = 0; i < SummaryDoc->NumberOfMarkers(); ++i) {
            Draw_Marker(dc, SummaryDoc->GetMark(static_cast<short>(i)));
        }
        const OWL::TColor color = printer ? OWL::TColor::Black : GetGridColor();
        OWL::TPen pen(color, 0, PS_DOT);
        dc.SelectObject(pen);
        const int x = static_cast<int>(CursorPositionFromSample(SummaryDoc->GetReferenceFrame()));
        dc.MoveTo(x, Origin.y);
        dc.LineTo(x, ClientRect.bottom);
        // The pen is deselected before it goes out of scope, because a pen must not be destroyed
        // while a device context still holds it.
        dc.RestorePen();
    }
    // Position markers come from the recording, so they are drawn even when there is no summary.
    if (recording && recording->GetNumberOfPositionMarkers() > 0) {
        OWL::TPen pen(OWL::TColor(0, 128, 255), 0, PS_DOT);
        dc.SelectObject(pen);
        for (int i = 0; i < recording->GetNumberOfPositionMarkers(); ++i) {
            const int x =
                static_cast<int>(CursorPositionFromSample(recording->GetPositionMarker(i)));
            dc.MoveTo(x, Origin.y);
            dc.LineTo(x, ClientRect.bottom);
        }
        dc.RestorePen();
    }
    dc.SetBkMode(oldBkMode);
    if (!printer) {
        Draw_Cursor(dc);
    }
}

// ---------------------------------------------------------------------------
// Notifications

bool TEGNSweepView::VnViewClosed(LPARAM item) {
    OWL::TView* view = NoteViewClosed(item);
    if (!view) {
        return true;
    }
    // Clearing the member lets the next zoom open a fresh pane instead of reusing a closed one.
    // Closing the 3-D view also resets Show3D, so that the menu check goes away and the next
    // command opens it again.
    if (view == SummaryView) {
        SummaryView = nullptr;
    } else if (view == XYView) {
        XYView = nullptr;
    } else if (view == View3D) {
        View3D = nullptr;
        Show3D = false;
    } else if (view == LevelView) {
        LevelView = nullptr;
    } else if (view == SkullView) {
        SkullView = nullptr;
        if (IsWindow()) {
            Invalidate(false);
        }
        return true;
    } else {
        return true;
    }
    return false;
}

bool TEGNSweepView::VnUpdate(LPARAM) {
    // The summary's reference follows a new CO point. The summary announces
    // its own marker changes with the same notification; those leave a
    // reference placed with Mark Reference or by a filter where it is.
    RawDataFile* recording = Document->GetData();
    if (SummaryDoc && recording && recording->Get_CO_Offset() != KnownCOOffset) {
        // The offset is stored before the reference is set, so if that call leads back here
        // through a notification, no change is found and the handling does not repeat.
        KnownCOOffset = recording->Get_CO_Offset();
        SummaryDoc->SetReferenceFrame(KnownCOOffset);
    }
    Invalidate(true);
    return true;
}

bool TEGNSweepView::VnScaleChanged(LPARAM item) {
    // The skull's EMG bars take their full scale from the display scale of the first EMG channel,
    // so it is worked out again here. The bars pick it up the next time AnimateSkull runs.
    SetEMGScale();
    return TSweepView::VnScaleChanged(item);
}

bool TEGNSweepView::VnBringToFront(LPARAM group) {
    // Only group 2 belongs to this view. The sweep's frame comes to the front first and its live
    // companions follow.
    if (group != 2) {
        return true;
    }
    clydocvw::BringAloneToFront(Parent);
    if (ZoomView) {
        BringToFront(ZoomView->GetParentO());
    }
    for (OWL::TView* view : {SummaryView, XYView, View3D, LevelView}) {
        if (ViewAlive(view)) {
            BringToFront(FrameOf(view));
        }
    }
    return false;
}

bool TEGNSweepView::VnSyncSample(LPARAM sample) {
    TSweepView::VnSyncSample(sample);
    return true;
}

void TEGNSweepView::NotifySummaryViews() {
    if (SummaryDoc) {
        SummaryDoc->NotifyViews(vnDataChanged, 0);
    }
}

// ---------------------------------------------------------------------------
// Enablers

void TEGNSweepView::ZoomCursorEnable(OWL::TCommandEnabler& ce) {
    // The CO point can be set without a summary, so a cursor is enough here; the reference belongs
    // to the summary, so SummaryAndCursorEnable asks for both.
    ce.Enable(ZoomCursor != nullptr);
}

void TEGNSweepView::SummaryAndCursorEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(SummaryDoc && ZoomCursor);
}

void TEGNSweepView::InterMolarEnable(OWL::TCommandEnabler& ce) {
    RawDataFile* recording = Document->GetData();
    // The inter-molar distance is offered only for recordings that carry rotation data.
    ce.Enable(SummaryDoc && ZoomCursor && recording && recording->RotationData());
}

void TEGNSweepView::ZoomViewEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(ZoomView != nullptr);
}

void TEGNSweepView::FilterStartEnable(OWL::TCommandEnabler& ce) {
    // Start and end are offered in turn, following the same flag that F2 uses in EvKeyDown.
    ce.Enable(!FilterStarted);
}

void TEGNSweepView::FilterEndEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(FilterStarted);
}

void TEGNSweepView::UndoFilterEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(!Filters.empty());
}

void TEGNSweepView::AlwaysEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

void TEGNSweepView::Cm3DJawTrackerEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(Show3D ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}

void TEGNSweepView::CmSkullEnable(OWL::TCommandEnabler& ce) {
    // The same test opens CmSkull, so a second skull view cannot be started while one is open.
    ce.Enable(!SkullViewAlive());
}
