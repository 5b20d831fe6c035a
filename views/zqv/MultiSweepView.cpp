/*
 * Shows the EMG sweep and the jaw-tracking sweep of one recording together and keeps their
 * windows, cursor and marks in step. BeginZoom picks the window width, settles the EMG type and
 * then arranges the windows, from the saved layout or by default; both ways open the zoom view,
 * the jaw sweep and the summary and end by starting the cursor. The jaw windows are obtained from
 * the other sweep and held here as plain pointers, which VnViewClosed clears as they close.
 * Marking goes to the EMG summary first and then, unless SyncMarks is off, to the jaw summary.
 */
#include "views/zqv/MultiSweepView.h"

#include "views/zqv/MultiSummaryDocument.h"
#include "views/zqv/ZQVViewModule.h"

#include "views/emg/ActivityWindow.h"
#include "views/emg/EMGNoiseRemoval.h"
#include "views/emg/EMGSummaryView.h"
#include "views/emg/EMGZoomView.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EMGLevelView.h"
#include "docview/JawSweepCompanions.h"
#include "docview/ScreenLayout.h"
#include "docview/SummaryDocument.h"
#include "docview/ZoomView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

using namespace clyzqvvw;
using clydocvw::LoadAppString;

namespace {

// Virtual key codes for the letter C and for 3 on the numeric keypad; EvKeyDown treats both alike.
constexpr UINT kKeyC = 67;
constexpr UINT kKeyNumpad3 = 99;

bool ActivityImageExists() {
    const char* path = EMGActivityImage();
    std::error_code error;
    // A null or empty path counts as no picture. The error_code overload makes a file system
    // failure come back as false instead of an exception.
    return path && *path && std::filesystem::is_regular_file(path, error);
}

// The frame (MDI child) of a view, or the view's own window without one.
OWL::TWindow* FrameOrWindow(OWL::TView* view) {
    OWL::TWindow* window = view ? view->GetWindow() : nullptr;
    if (!window) {
        return nullptr;
    }
    OWL::TWindow* parent = window->GetParentO();
    // The cast serves as a type test: a parent that is not an MDI child is some other container,
    // and moving that would move more than this view.
    return dynamic_cast<OWL::TMDIChild*>(parent) ? parent : window;
}

} // namespace

// Some entries name TEMGSweepView methods directly, as this class adds nothing to them. Where a
// handler here replaces an inherited one but still needs its work, as VnViewClosed and
// EvOpenAnalysis do, it calls the base method itself.
const OWL::TResponseTable<TMultiSweepView> TMultiSweepView::ResponseTable{
    {&TZQV_EMGSweepView::ResponseTable},
    {
        OWL::OnViewNotify(OWL::vnViewClosed, &TMultiSweepView::VnViewClosed),
        OWL::OnViewNotify(vnWindowMarked, &TMultiSweepView::VnMark),
        OWL::OnViewNotify(kVnDocumentActivated, &TMultiSweepView::VnActivated),
        OWL::OnCommand(clydocvw::CM_ZOOMWIDTH, &TEMGSweepView::CmZoomWidth),
        OWL::OnCommandEnable(clydocvw::CM_ZOOMWIDTH, &TEMGSweepView::CmZoomWidthEnable),
        OWL::OnMessage(clyemgvw::WM_OPENANALYSIS, &TMultiSweepView::EvOpenAnalysis),
        OWL::OnCommand(clyemgvw::CM_SAVESCREENLAYOUT, &TMultiSweepView::CmSaveLayout),
        OWL::OnCommand(clyemgvw::CM_DELETESCREENLAYOUT, &TMultiSweepView::CmDeleteLayout),
        OWL::OnCommandEnable(clyemgvw::CM_DELETESCREENLAYOUT,
                             &TMultiSweepView::CmDeleteLayoutEnable),
        OWL::OnCommandEnable(clydocvw::CM_MARKWINDOW, &TMultiSweepView::CmMarkWindowEnable),
        OWL::OnCommand(clyemgvw::CM_MARKFFTS, &TEMGSweepView::CmMarkFFTs),
        OWL::OnCommandEnable(clyemgvw::CM_MARKFFTS, &TEMGSweepView::ZoomViewEnable),
        OWL::OnCommand(clyemgvw::CM_EMGACTIVITY, &TMultiSweepView::CmEMGActivity),
        OWL::OnCommandEnable(clyemgvw::CM_EMGACTIVITY, &TMultiSweepView::CmEMGActivityEnable),
    }};

// ---------------------------------------------------------------------------
// Construction

TMultiSweepView::TMultiSweepView(TDataDocument& doc, OWL::TWindow* parent)
    : TZQV_EMGSweepView(doc, parent) {
    // The base constructor has already set a layout, so that one is freed before the combined
    // screen's own takes its place. CmDeleteLayout builds its key from the same
    // ComboLayoutsSubKey, and the two must stay the same for a deleted layout to be gone.
    delete Layout;
    Layout = new TScreenLayout("COMBO", ComboLayoutsSubKey);
    SetViewMenu(new OWL::TMenuDescr(kMultiSweepViewMenu, 0, 0, 1, 0, 0, 0, &clyzqvvw::Module()));
}

TMultiSweepView::~TMultiSweepView() = default;

const char* TMultiSweepView::StaticName() {
    static char name[80];
    const std::string text = LoadAppString(IDS_EMG_AVERAGED_VIEW);
    // At most 79 characters are copied into the 80 byte static buffer, whose last byte stays zero,
    // so a longer text is cut but still terminated. The buffer outlives the call, which lets the
    // pointer be returned.
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    return name;
}

const char* TMultiSweepView::GetViewName() {
    return StaticName();
}

// ---------------------------------------------------------------------------
// Zoom

unsigned TMultiSweepView::StartingZoomWidth() const {
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return 0;
    }
    const unsigned count = recording->SampleCount();
    const double rate = recording->SampleRate();
    unsigned width = 128;
    if (SummaryDoc && SummaryDoc->NumberOfMarkers() > 0) {
        const TDataMarker* first = SummaryDoc->GetMark(static_cast<short>(0));
        width = first ? first->GetLength() : 0;
    } else {
        // Doubles until the window spans at least one second or outgrows the recording. At 2000
        // samples a second 128 grows to 2048. With 1500 samples in all, the loop also stops at
        // 2048, and the halving below brings it back to 1024.
        while (width <= count && rate / width > 1.0) {
            width *= 2;
        }
    }
    // One halving undoes the last doubling of the loop. The width of a mark may still be too long
    // after it, and the final check then returns 0.
    if (count < width) {
        width /= 2;
    }
    width = std::min(width, MaxZoomWidth);
    // A zero width (an empty mark, or no room at all) zooms nothing.
    return width == 0 || count < width ? 0 : width;
}

bool TMultiSweepView::NeedsFunctionalType() const {
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return false;
    }
    const std::vector<clyemgvw::EMGChannelSlot> channels = clyemgvw::EMGChannels(*recording);
    // Without a muscle channel there is no EMG type to state.
    if (channels.empty()) {
        return false;
    }
    // HighRate must be current here; BeginZoom sets it just before calling. A recording below 1000
    // samples a second needs the type whatever its gain.
    if (!HighRate) {
        return true;
    }
    const int slot = channels.front().Slot;
    // The first muscle channel stands for all of them. For 8 bit data the low byte of the gain is
    // compared, so 32 and above counts as high; other widths count as high with a magnification
    // above 5.
    const bool highGain = recording->DataWidth() == 8 ? (recording->ChannelGain(slot) & 0xFF) >= 32
                                                      : recording->ChannelMagnification(slot) > 5;
    return !highGain;
}

bool TMultiSweepView::BeginZoom(bool) {
    RawDataFile* recording = Document->GetData();
    // An open zoom view means the zoom is already running, so a second call changes nothing and
    // returns false.
    if (ZoomView || !recording) {
        return false;
    }
    // The cursor of an earlier zoom is dropped first, so that a failure further down leaves no
    // cursor behind; StartZoomCursor makes the new one at the end of a successful arrangement.
    delete ZoomCursor;
    ZoomCursor = nullptr;

    const unsigned width = StartingZoomWidth();
    if (width == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        const std::string text = LoadAppString(clyemgvw::IDS_NOT_ENOUGH_DATA);
        const std::string caption = LoadAppString(clyemgvw::IDS_ZOOM_OPERATION);
        MessageBox(GetFocus(), text.c_str(), caption.c_str(), MB_OK | MB_ICONHAND);
        return false;
    }
    ZoomWidth = width;

    HighRate = recording->SampleRate() >= 1000;
    LowGain = NeedsFunctionalType();
    // A function of 0 means that no EMG type has been stated. The user is asked once, and if it is
    // still 0 afterwards the zoom is given up before a window is opened.
    if (LowGain && recording->EMGFunction() == 0) {
        CmEMGInfo();
        if (recording->EMGFunction() == 0) {
            return false;
        }
    }
    Hourglass(true);
    // The conditional applies to the whole chain of tests: the saved layout is used when no scan
    // is active and a layout exists, and the default in every other case.
    const bool arranged =
        !TScanActive() && Layout && Layout->LayoutExists() ? RestoreLayout() : ArrangeDefault();
    Hourglass(false);
    return arranged;
}

void TMultiSweepView::Place(OWL::TWindow* frame, const OWL::TRect& r) {
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    if (!frame || !client || r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    // The first argument puts the window directly behind the sweep's own frame in the stacking
    // order, so placing companions does not cover the sweep. An empty rectangle was turned away
    // above, so it leaves the window where it is.
    frame->SetWindowPos(Parent->GetHandle(), r.left, r.top, r.Width(), r.Height(),
                        SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void TMultiSweepView::PlaceView(OWL::TView* view, const OWL::TRect& r) {
    Place(FrameOf(view), r);
}

// Unlike Place, this takes a width and height instead of a rectangle with corners, and it raises
// the window above its siblings, still without activating it.
void TMultiSweepView::PlaceOnTop(OWL::TWindow* window, int x, int y, int width, int height) {
    if (window && width > 0 && height > 0) {
        window->SetWindowPos(HWND_TOP, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
}

void TMultiSweepView::Minimize(OWL::TView* view) {
    if (OWL::TWindow* frame = FrameOf(view)) {
        frame->ShowWindow(SW_MINIMIZE);
    }
}

bool TMultiSweepView::JawViewAlive(OWL::TView* view) const {
    // The null test comes first, so that callers can pass a pointer that has been cleared.
    return view && ViewAlive(view);
}

OWL::TView* TMultiSweepView::GetJawSweepView() const {
    return JawViewAlive(EGNSweepView) ? EGNSweepView : nullptr;
}

void TMultiSweepView::ForgetJawSweep() {
    // Both pointers refer to the same view, one as a view and one through its companion interface,
    // so they are cleared together; a JawSweep left behind would point into a closed view.
    EGNSweepView = nullptr;
    JawSweep = nullptr;
}

// Reuses a jaw sweep that is still open and otherwise opens one on the same document. With a place
// it also positions the sweep and begins its zoom; with null it does neither, and ArrangeDefault
// then does both itself. A true result guarantees that EGNSweepView is a TSweepView and that
// JawSweep is set.
bool TMultiSweepView::OpenJawSweep(const OWL::TRect* place) {
    if (JawViewAlive(EGNSweepView)) {
        if (OWL::TWindow* frame = FrameOf(EGNSweepView)) {
            frame->ShowWindow(SW_SHOWNORMAL);
        }
    } else {
        ForgetJawSweep();
        EGNSweepView = OpenView("EGNSWP", *Document);
    }
    auto* sweep = dynamic_cast<TSweepView*>(EGNSweepView);
    JawSweep = dynamic_cast<TJawSweepCompanions*>(EGNSweepView);
    if (!sweep || !JawSweep) {
        // A view of that key that is no jaw-tracking sweep is left alone.
        ForgetJawSweep();
        return false;
    }
    if (place) {
        PlaceView(EGNSweepView, *place);
        sweep->BeginZoom(true);
    }
    return true;
}

void TMultiSweepView::TakeJawCompanions() {
    // Without a jaw sweep the companion pointers keep the values they have.
    if (!JawSweep) {
        return;
    }
    EGNSummaryDoc = JawSweep->JawSummaryDocument();
    EGNSummaryView = JawSweep->JawSummaryView();
    EGNZoomView = JawSweep->JawZoomView();
    if (EGNSummaryDoc) {
        // The jaw-tracking marks follow the EMG marks; the EMG summary is
        // the one that asks to be saved.
        EGNSummaryDoc->MarkingMakesDirty(false);
    }
}

void TMultiSweepView::PrepareSummary() {
    // The summary document is made once and kept for later zooms, together with its marks. The
    // zoom view is new each time, so it has to be given the document again.
    if (!SummaryDoc) {
        SummaryDoc = new TMultiSummaryDocument(Document);
    }
    SummaryDoc->SetDisplayMode(EMGTypeNone);
    if (auto* zoom = dynamic_cast<TEMGZoomView*>(ZoomView)) {
        zoom->SetSummaryDocument(SummaryDoc);
    }
}

void TMultiSweepView::ShowSummaryView() {
    if (ViewAlive(SummaryView)) {
        if (OWL::TWindow* frame = FrameOf(SummaryView)) {
            frame->ShowWindow(SW_SHOWNORMAL);
        }
    } else {
        // SummaryDoc is dereferenced here, so PrepareSummary has to run first.
        SummaryView = OpenView("EMGSUM", *SummaryDoc);
    }
}

// Last step of both arrangements. The jaw frame is activated first and the sweep frame after it,
// so that the sweep ends up active and receives the keys. The cursor must exist before the zoom
// window is filled from the current scroll origin.
void TMultiSweepView::StartZoomCursor() {
    if (OWL::TWindow* jawFrame = FrameOf(GetJawSweepView())) {
        if (OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
            client && jawFrame->GetHandle()) {
            client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(jawFrame->GetHandle()), 0);
        }
    }
    CreateZoomCursor();
    ActivateSweepFrame();
    UpdateZoomWindow(static_cast<unsigned>(Origin.x), ZoomWidth);
    Dragging = false;
}

bool TMultiSweepView::ArrangeDefault() {
    OWL::TWindow* frame = Parent;
    OWL::TWindow* client = frame ? frame->GetParentO() : nullptr;
    const OWL::TRect area = ClientArea();
    // The screen is cut into halves, the right one further into columns. For an area of 1600 by
    // 900, the sweep gets (0,450) to (800,900), the levels (800,450) to (1000,900) and the EMG
    // summary (1000,450) to (1600,900). Above them lie the jaw sweep from (0,0) to (800,450), the
    // XY view up to x = 1333 and the jaw summary from there to 1600.
    const int W = area.Width();
    const int H = area.Height();
    const int h = H / 2;
    const int w2 = W / 2;
    const int w3 = W / 3;
    const int w8 = W / 8;
    const OWL::TRect sweepRect(0, h, w2, h + h);
    if (client) {
        client->ForEach(DoMinimizeChildren, frame);
        frame->ShowWindow(SW_RESTORE);
        if (W > 0 && H > 0) {
            frame->SetWindowPos(nullptr, 0, h, w2, h, SWP_NOZORDER);
        }
    }

    TZoomView* zoom = OpenZoomView("ZOOMEM");
    if (!zoom) {
        return false;
    }
    // Placed before it is minimised, so that restoring it later brings it up over the area of the
    // sweep.
    Place(zoom->GetParentO(), OWL::TRect(0, h, w2, H));
    if (OWL::TWindow* zoomFrame = zoom->GetParentO(); zoomFrame && client) {
        zoomFrame->ShowWindow(SW_MINIMIZE);
    }

    if (OpenJawSweep(nullptr)) {
        PlaceView(EGNSweepView, OWL::TRect(0, 0, w2, H - h));
        // The cast cannot give null here, because OpenJawSweep returns true only after the same
        // cast has succeeded.
        dynamic_cast<TSweepView*>(EGNSweepView)->BeginZoom(true);
        TakeJawCompanions();
        Minimize(EGNZoomView);
    }

    LevelPaneWidth = w8;
    EMGLevelView = JawSweep ? JawSweep->JawLevelView() : nullptr;
    PlaceView(EMGLevelView, OWL::TRect(w2, h, w2 + w8, h + h));

    PrepareSummary();
    ShowSummaryView();
    // Kept in a member because CmEMGActivity later lays the activity picture over the same area.
    SummaryRect = OWL::TRect(w2 + w8, h, w2 + w2, h + h);
    PlaceView(SummaryView, SummaryRect);

    if (JawSweep) {
        XYView = JawSweep->JawXYView();
        PlaceView(XYView, OWL::TRect(w2, 0, w2 + w3, h));
        const OWL::TRect jawSummary(w2 + w3, 0, W, h);
        PlaceView(EGNSummaryView, jawSummary);
        JawSweep->SetJawSummaryRect(jawSummary);
    }

    if (client && W > 0 && H > 0) {
        frame->ShowWindow(SW_RESTORE);
        frame->SetWindowPos(nullptr, sweepRect.left, sweepRect.top, sweepRect.Width(),
                            sweepRect.Height(), SWP_NOZORDER);
        if (OWL::TWindow* summaryFrame = FrameOf(SummaryView)) {
            summaryFrame->ShowWindow(SW_RESTORE);
            Place(summaryFrame, SummaryRect);
        }
    }
    StartZoomCursor();
    return true;
}

bool TMultiSweepView::RestoreLayout() {
    OWL::TWindow* frame = Parent;
    OWL::TWindow* client = frame ? frame->GetParentO() : nullptr;
    // Reads one saved place into r and reports whether there was one. The stored rectangle holds
    // sizes in its right and bottom fields, so (100, 50, 400, 300) becomes the corners (100, 50)
    // and (500, 350). Without an entry r keeps its old value, so r may be used only after a true
    // result.
    auto saved = [this](const char* entry, OWL::TRect& r) {
        OWL::TRect wh;
        if (!Layout->GetViewPosition(entry, wh)) {
            return false;
        }
        // The layout keeps (left, top, width, height).
        r = OWL::TRect(wh.left, wh.top, wh.left + wh.right, wh.top + wh.bottom);
        return true;
    };
    OWL::TRect r;
    if (client) {
        client->ForEach(DoMinimizeChildren, frame);
        frame->ShowWindow(SW_RESTORE);
        // Without a saved place the sweep stays where it is.
        if (saved("Sweep", r)) {
            frame->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
        }
    }

    TZoomView* zoom = OpenZoomView("ZOOMEM");
    if (!zoom) {
        return false;
    }
    // A window without a saved entry was not open when the layout was saved, so the zoom view is
    // minimised instead of being given a made-up place.
    if (saved("Zoom", r)) {
        Place(zoom->GetParentO(), r);
    } else if (OWL::TWindow* zoomFrame = zoom->GetParentO(); zoomFrame && client) {
        zoomFrame->ShowWindow(SW_MINIMIZE);
    }

    OWL::TRect jawPlace;
    const bool jawPlaced = saved("EGNSweep", jawPlace);
    if (OpenJawSweep(jawPlaced ? &jawPlace : nullptr)) {
        TakeJawCompanions();
        if (saved("EGNSummary", r)) {
            PlaceView(EGNSummaryView, r);
        } else {
            Minimize(EGNSummaryView);
        }
    }

    const OWL::TRect area = ClientArea();
    const int W = area.Width();
    const int H = area.Height();
    const int h = H / 2;
    const int w2 = W / 2;
    const int w3 = W / 3;
    LevelPaneWidth = W / 8;
    EMGLevelView = JawSweep ? JawSweep->JawLevelView() : nullptr;
    if (saved("Bargraph", r)) {
        PlaceView(EMGLevelView, r);
    }

    PrepareSummary();
    ShowSummaryView();
    if (OWL::TWindow* summaryFrame = FrameOf(SummaryView)) {
        if (saved("Summary", r)) {
            // SummaryRect follows the saved place, so that the activity picture covers the summary
            // where it really is.
            SummaryRect = r;
            Place(summaryFrame, r);
            summaryFrame->ShowWindow(SW_RESTORE);
        } else if (client) {
            summaryFrame->ShowWindow(SW_MINIMIZE);
        }
    }

    if (JawSweep) {
        XYView = JawSweep->JawXYView();
        PlaceView(XYView, OWL::TRect(w2, 0, w2 + w3, h));
        const OWL::TRect jawSummary(w2 + w3, 0, W, h);
        PlaceView(EGNSummaryView, jawSummary);
        JawSweep->SetJawSummaryRect(jawSummary);
    }

    if (client) {
        frame->ShowWindow(SW_RESTORE);
        // A summary minimised above for want of a saved place has to stay minimised, hence the
        // test for an icon before restoring.
        if (OWL::TWindow* summaryFrame = FrameOf(SummaryView);
            summaryFrame && !summaryFrame->IsIconic()) {
            summaryFrame->ShowWindow(SW_RESTORE);
        }
    }
    StartZoomCursor();
    return true;
}

// ---------------------------------------------------------------------------
// Cursor and marks

void TMultiSweepView::MoveCursor(unsigned x) {
    // The base class moves the cursor itself. The rest passes the sample at the cursor's centre on
    // to the level display, which exists only while zoomed.
    TSweepView::MoveCursor(x);
    if (!ZoomCursor) {
        return;
    }
    const unsigned sample = CursorCentreSample();
    if (ViewAlive(ActivityView)) {
        UpdateIndicators();
    }
    if (EMGLevelView && JawViewAlive(EMGLevelView)) {
        EMGLevelView->UpdateDisplay(sample, nullptr);
    }
}

// Toggles the mark at the cursor. The EMG side goes first and can refuse, which ends the whole
// action; the jaw side follows when SyncMarks is on and there is a jaw summary.
void TMultiSweepView::MarkWindow() {
    if (!SummaryDoc) {
        return;
    }
    // When the user kept the EMG windows of another width or cleaning, the
    // jaw-tracking windows stay as they are too.
    if (!MarkEMGWindow()) {
        return;
    }
    RawDataFile* recording = Document->GetData();
    if (!SyncMarks || !recording || !ZoomCursor || !EGNSummaryDoc) {
        return;
    }
    const unsigned count = recording->SampleCount();
    const unsigned width = ZoomWidth;
    // Rules out a width larger than the recording, so that count - width below cannot wrap around
    // in unsigned arithmetic.
    if (width == 0 || width > count) {
        return;
    }
    unsigned start = SampleNumberFromCursor(ZoomCursor->GetPosition());
    const unsigned end = start + width;
    // Near the end of the recording the window is moved back to fit. With 10000 samples, a width
    // of 1024 and a start of 9500, the end would be 10524, so the start becomes 8976.
    if (end >= count) {
        start = count - width;
    }
    TDataMarker* marked = EGNSummaryDoc->GetMark(start);
    if (!marked) {
        marked = EGNSummaryDoc->GetMark(end);
    }
    // A jaw mark found at either end of the window is removed instead of a second one being laid
    // over it.
    if (marked) {
        EGNSummaryDoc->UnMark(marked);
    } else {
        EGNSummaryDoc->Mark(start, width);
    }
}

void TMultiSweepView::UnMarkWindow() {
    if (!ZoomCursor || !ZoomView) {
        return;
    }
    // Both summaries are searched at the same centre sample but independently, so a mark present
    // in only one of them is still removed.
    const unsigned sample = CursorCentreSample();
    if (SummaryDoc) {
        if (TDataMarker* marker = SummaryDoc->GetMark(sample)) {
            SummaryDoc->UnMark(marker);
        }
    }
    if (EGNSummaryDoc) {
        if (TDataMarker* marker = EGNSummaryDoc->GetMark(sample)) {
            EGNSummaryDoc->UnMark(marker);
        }
    }
    Invalidate(false);
}

void TMultiSweepView::UnMarkAll() {
    if (!ZoomView) {
        return;
    }
    if (SummaryDoc) {
        SummaryDoc->UnMarkAll();
    }
    if (EGNSummaryDoc) {
        EGNSummaryDoc->UnMarkAll();
    }
    Invalidate(false);
}

// ---------------------------------------------------------------------------
// Notifications and messages

bool TMultiSweepView::VnViewClosed(LPARAM closed) {
    // The base class handles its own windows first. After that the closed view is only compared by
    // address and never used, since it is on its way out. Each companion pointer is cleared by the
    // notice of its own window, and closing the jaw sweep clears just the two pointers to that
    // sweep.
    TEMGSweepView::VnViewClosed(closed);
    auto* view = reinterpret_cast<OWL::TView*>(closed);
    if (!view) {
        return true;
    }
    if (view == EGNSweepView) {
        ForgetJawSweep();
        return false;
    }
    if (view == EGNSummaryView) {
        EGNSummaryView = nullptr;
        return false;
    }
    if (view == EGNZoomView) {
        EGNZoomView = nullptr;
        return false;
    }
    if (view == XYView) {
        XYView = nullptr;
        return false;
    }
    if (EMGLevelView && view == static_cast<OWL::TView*>(EMGLevelView)) {
        EMGLevelView = nullptr;
        return false;
    }
    return true;
}

bool TMultiSweepView::VnMark(LPARAM) {
    // With SyncMarks off, MarkWindow stops after the EMG summary, so a mark announced by another
    // view is not toggled in the jaw summary as well. The flag must be on again afterwards, or
    // later marks made here would no longer reach the jaw summary.
    SyncMarks = false;
    MarkWindow();
    SyncMarks = true;
    return true;
}

bool TMultiSweepView::VnActivated(LPARAM) {
    if (JawViewAlive(EGNZoomView)) {
        Minimize(EGNZoomView);
    }
    if (OWL::TWindow* zoomFrame = ZoomView ? ZoomView->GetParentO() : nullptr) {
        zoomFrame->ShowWindow(SW_MINIMIZE);
    }
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    // The level window is activated before the sweep frame, which brings it forward while the
    // sweep still ends up as the active window.
    if (OWL::TWindow* levels =
            EMGLevelView && JawViewAlive(EMGLevelView) ? FrameOf(EMGLevelView) : nullptr;
        levels && client && levels->GetHandle()) {
        client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(levels->GetHandle()), 0);
    }
    ActivateSweepFrame();
    return true;
}

LRESULT TMultiSweepView::EvOpenAnalysis(WPARAM analysis, LPARAM lParam) {
    TEMGSweepView::EvOpenAnalysis(analysis, lParam);
    // Set again after the base class has opened the analysis, so that marks in the jaw summary
    // still do not make it ask to be saved.
    if (EGNSummaryDoc) {
        EGNSummaryDoc->MarkingMakesDirty(false);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Screen layout

void TMultiSweepView::CmSaveLayout() {
    // The old layout goes first. Otherwise entries of windows that are closed now would survive,
    // and RestoreLayout would treat them as places to restore.
    CmDeleteLayout();
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    if (!Layout || !client) {
        return;
    }
    auto save = [&](OWL::TWindow* window, const char* entry) {
        return Layout->SaveFramePosition(entry, client, window);
    };
    save(Parent, "Sweep");
    save(ZoomView ? ZoomView->GetParentO() : nullptr, "Zoom");
    // The narrative's place is saved only when the summary's was.
    if (save(ViewAlive(SummaryView) ? FrameOf(SummaryView) : nullptr, "Summary")) {
        save(FrameOf(ShownNarrativeView()), "Narrative");
    }
    save(ViewAlive(AverageView) ? FrameOf(AverageView) : nullptr, "Average");
    save(ViewAlive(ActivityView) ? FrameOrWindow(ActivityView) : nullptr, "Activity");
    save(EMGLevelView && JawViewAlive(EMGLevelView) ? FrameOf(EMGLevelView) : nullptr, "Bargraph");
}

void TMultiSweepView::CmDeleteLayout() {
    std::string key = RegistryRootKey + ComboLayoutsSubKey;
    // The subkey may end in a backslash for joining names to it, while the registry call wants the
    // plain key path. The result is ignored, so having no layout to delete is no error, as on the
    // first save.
    while (!key.empty() && key.back() == '\\') {
        key.pop_back();
    }
    RegDeleteTree(RegistryRoot, key.c_str());
}

void TMultiSweepView::CmDeleteLayoutEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(Layout && Layout->LayoutExists());
}

void TMultiSweepView::CmMarkWindowEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(ZoomView != nullptr);
}

// ---------------------------------------------------------------------------
// Activity picture

void TMultiSweepView::CmEMGActivityEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(ZoomCursor && !ViewAlive(ActivityView));
}

void TMultiSweepView::CmEMGActivity() {
    // The menu command is disabled while a picture is open, but ShowActivityLayout calls this
    // directly, so the conditions are tested here too. The picture is opened on the summary
    // document and therefore needs one.
    if (ViewAlive(ActivityView) || !ActivityImageExists() || !SummaryDoc) {
        return;
    }
    ActivityView = nullptr;
    OWL::TView* view = OpenView("EMGACT", *SummaryDoc);
    if (!view) {
        return;
    }
    auto* picture = dynamic_cast<TActivityWindow*>(view);
    // A view of another type or one whose creation failed is removed through its window, and
    // ActivityView stays null, so the command can be tried again.
    if (!picture || !picture->CreationOK()) {
        delete view->GetWindow();
        return;
    }
    ActivityView = view;
    if (ViewAlive(SummaryView)) {
        Place(FrameOrWindow(ActivityView), SummaryRect);
    }
    ActivateSweepFrame();
    BuildActivityTable();
    picture->SetupAnimation(EMGChannelCount, true, ActivityLabels, ActivityScale);
    picture->SetMode(EMGModeDisplay);
    Invalidate(false);
}

// Builds a second screen to the right of the visible one and scrolls to it. For an area of 1600 by
// 900, the combined sweep takes the upper 297 pixels from x = 1600 plus a scroll bar width, the
// activity picture the space below it, and the skull view starts at x = 2400.
void TMultiSweepView::ShowActivityLayout() {
    const OWL::TRect area = ClientArea();
    const int W = area.Width();
    const int H = area.Height();
    const int w2 = W / 2;
    const int v = GetSystemMetrics(SM_CXVSCROLL);
    const int b = GetSystemMetrics(SM_CYHSCROLL);
    const int third = static_cast<int>(0.33 * H);

    CmEMGActivity();
    if (ViewAlive(ActivityView)) {
        PlaceOnTop(FrameOrWindow(ActivityView), W + v, third, w2 - v, H - third - b);
    }
    // The skull window is asked for with SendMessage, which returns after the command has been
    // handled, so JawSkullView can be read straight after it.
    if (OWL::TView* jaw = GetJawSweepView(); jaw && JawSweep) {
        if (OWL::TWindow* window = jaw->GetWindow()) {
            window->SendMessage(WM_COMMAND, CM_SKULL, 0);
        }
        PlaceOnTop(FrameOf(JawSweep->JawSkullView()), static_cast<int>(1.5 * W), 0, w2, H - b);
    }
    // The combined sweep's zoom view is the one that was not there before.
    std::set<OWL::TView*> zooms;
    for (OWL::TView* v2 = Document->GetViewList(); v2; v2 = Document->NextView(v2)) {
        // Every view of the document is recorded, not just the zoom views; the type is tested in
        // the second pass.
        zooms.insert(v2);
    }
    if (auto* combined = dynamic_cast<TSweepView*>(OpenView("COMBO", *Document))) {
        // The zoom has to begin before the second pass, as that is what opens the zoom view to be
        // minimised.
        combined->BeginZoom(false);
        for (OWL::TView* v2 = Document->GetViewList(); v2; v2 = Document->NextView(v2)) {
            if (dynamic_cast<TZoomView*>(v2) && !zooms.count(v2)) {
                Minimize(v2);
            }
        }
        PlaceOnTop(FrameOf(combined), W + v, 0, w2 - v, third);
    }
    if (OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr) {
        // Posted instead of sent, so the scrolling happens after this method has finished placing
        // the windows. The new windows begin one full width to the right.
        client->PostMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
        client->PostMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
    }
}

// ---------------------------------------------------------------------------
// Keys

void TMultiSweepView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    // Keys handled here return without reaching the base class, even when their condition fails,
    // as with F2 while a picture is open. Escape is the exception: it is kept only while an
    // animation runs and is passed on otherwise.
    switch (key) {
    case VK_ESCAPE:
        if (Animating) {
            CmStopAnimateEMGActivity();
            return;
        }
        break;
    case kKeyC:
    case kKeyNumpad3:
        ShowActivityLayout();
        return;
    case VK_APPS:
        ShowViewMenuPopup();
        return;
    case VK_F2:
        // A key press does not go through the command enablers, so the condition of
        // CmEMGActivityEnable is repeated here.
        if (ZoomCursor && !ViewAlive(ActivityView)) {
            CmEMGActivity();
        }
        return;
    case VK_F3:
        if (ViewAlive(ActivityView) && !Animating) {
            CmAnimateEMGActivity();
        }
        return;
    case VK_F5:
        CmZoomWidth();
        return;
    case VK_F6:
        EvZoom();
        return;
    default:
        break;
    }
    TZQV_EMGSweepView::EvKeyDown(key, repeatCount, flags);
}
