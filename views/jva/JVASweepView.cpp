/*
 * Runs the main window of a JVA recording and the group of satellite views opened beside it.
 * Commands, keys and notifications arrive through the response table and EvKeyDown; BeginZoom
 * makes the summary document once, opens the views on it and lays them out, by fixed fractions or
 * from a saved layout. Marking goes through Summary, which holds the markers, and then updates the
 * screen and the 3D spheres, so it does nothing until a zoom has begun. The satellite pointers do
 * not own their views: ViewOpen checks them before use and VnViewClosed clears them.
 */
#include "views/jva/JVASweepView.h"

#include "views/jva/FaceView.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVASummaryView.h"
#include "views/jva/JVAViewModule.h"
#include "views/jva/JVAZoomView.h"
#include "views/jva/JVA_XYView.h"
#include "views/jva/MirrorDialog.h"
#include "views/jva/WaveFile.h"
#include "views/jva/WavePlayer.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EGN3DView.h"
#include "docview/ScreenLayout.h"
#include "docview/SweepGraph.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Keyboard.h"
#include "platform/owl/Menu.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace clyjvavw;
using clydocvw::LoadAppString;

namespace {

// Gives the handler the command id as its argument, so that the one method CmVerticalScale can
// serve the six scale commands.
OWL::TResponseTableEntry VerticalScale(UINT id) {
    return OWL::OnCommandWith(id, &TJVASweepView::CmVerticalScale, id);
}

// GetKeyState sets the top bit of its SHORT while the key is down, which makes the value negative.
// It reports the state that belongs to the message being handled, not that of the present instant.
bool KeyHeld(int key) {
    return GetKeyState(key) < 0;
}

// The stored AutoNoise setting: on when the low 16 bits of the value are
// not zero; off when the value is missing.
bool ReadAutoNoise() {
    const std::string key = RegistryRootKey + "\\JVA";
    HKEY handle = nullptr;
    // RegCreateKeyEx opens the key or creates it when it is missing, so the first run leaves an
    // empty JVA key behind and goes on to the query.
    if (RegCreateKeyEx(RegistryRoot, key.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &handle,
                       nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The zeros matter: when the value is missing the query leaves the buffer alone, and the test
    // below then reads the setting as off.
    unsigned char buffer[20] = {};
    DWORD size = sizeof(buffer);
    RegQueryValueEx(handle, "AutoNoise", nullptr, nullptr, buffer, &size);
    RegCloseKey(handle);
    // On little-endian Windows these two bytes are the low half of a DWORD: 1 and 0x0100 both read
    // as on, while 0x00010000 reads as off.
    return (buffer[0] | buffer[1]) != 0;
}

} // namespace

namespace clyjvavw {

// Doubles the default width until the window lasts at least 0.19 s. With a default of 256 at 2000
// samples per second, 256 lasts 0.128 s and becomes 512, which lasts 0.256 s and ends the loop; a
// recording of 500 samples stays at 256. A width of 0 is returned at once because doubling it
// would never end. A default already longer than the recording is not reduced here; WindowAtCursor
// deals with that.
unsigned InitialZoomWidth(unsigned defaultWidth, unsigned sampleCount, double sampleRate) {
    unsigned width = defaultWidth;
    if (width == 0 || sampleRate <= 0.0) {
        return width;
    }
    // The width only grows while the recording holds the doubled width, so
    // that a short recording never gets a zoom wider than itself.
    while (sampleCount >= 2u * width && width / sampleRate < 0.19) {
        width *= 2;
    }
    return width;
}

// Compares the two sides by the ratio of the smaller integral to the larger. With 60 on the left
// and 100 on the right the ratio is 0.6 and the right joint is returned at once; with 90 and 100
// it is 0.9, above 0.85, and the onsets decide.
int MirrorOriginator(double leftIntegral, double rightIntegral, unsigned start, unsigned width,
                     unsigned leftOnset, unsigned rightOnset) {
    double ratio = 0.0;
    int originator = kLeftJointChannel;
    if (leftIntegral < rightIntegral) {
        ratio = leftIntegral / rightIntegral;
        originator = kRightJointChannel;
    } else if (leftIntegral > rightIntegral) {
        ratio = rightIntegral / leftIntegral;
    }
    if (ratio <= 0.85) {
        return originator;
    }
    // The sides are within 15 % of each other: the joint whose vibration
    // starts first is the originator.
    const unsigned end = start + width;
    // The window is half open, so an onset at its end counts as outside.
    auto inside = [start, end](unsigned onset) { return onset >= start && onset < end; };
    // A left onset outside the window is replaced by the end, which is later than any onset
    // inside. For a window from 1000 to 1512, onsets of 1200 left and 1100 right give the right
    // joint; so does a right onset of 1500 when the left one lies outside. Equal onsets, or none
    // inside, give the left joint.
    const unsigned first = inside(leftOnset) ? leftOnset : end;
    return inside(rightOnset) && rightOnset < first ? kRightJointChannel : kLeftJointChannel;
}

// Turns the dialog's buttons into the state VnMirrorQuery stores in the summary: 1 for No, 2 for
// the right side, 3 for the left. A cancelled dialog, or Yes without a side, gives 0. No is tested
// first and so outweighs a side that is still selected.
int MirrorStateFromAnswer(bool accepted, const TMirrorTransferBuffer& answer) {
    if (!accepted) {
        return 0;
    }
    if (answer.No) {
        return 1;
    }
    if (answer.Yes && answer.Left) {
        return 3;
    }
    if (answer.Yes && answer.Right) {
        return 2;
    }
    return 0;
}

} // namespace clyjvavw

// The first entry chains the table of TSweepView, so a command without a handler here can still be
// handled there. CM_ZOOMWIDTH and CM_MARKWINDOW have just their enablers in this table, which
// replace the enabling but leave the commands themselves to the base class.
const OWL::TResponseTable<TJVASweepView> TJVASweepView::ResponseTable{
    {&TSweepView::ResponseTable},
    {
        OWL::OnMessage(WM_OPENANALYSIS, &TJVASweepView::EvOpenAnalysis),
        OWL::OnMessage(WM_PLAYBACKDONE, &TJVASweepView::EvPlaybackDone),
        OWL::OnCommand(CM_PLAYJVASOUNDS, &TJVASweepView::CmPlaySounds),
        OWL::OnViewNotify(OWL::vnViewClosed, &TJVASweepView::VnViewClosed),
        OWL::OnViewNotify(vnSwitchViewGroup, &TJVASweepView::VnShowAllViews),
        OWL::OnViewNotify(vnMirrorQuery, &TJVASweepView::VnMirrorQuery),
        VerticalScale(clydocvw::CM_VERTICALSCALEPOINT5),
        VerticalScale(clydocvw::CM_VERTICALSCALE1),
        VerticalScale(clydocvw::CM_VERTICALSCALE2),
        VerticalScale(clydocvw::CM_VERTICALSCALE5),
        VerticalScale(clydocvw::CM_VERTICALSCALE10),
        VerticalScale(clydocvw::CM_VERTICALSCALE20),
        OWL::OnCommand(CM_WAVELETTRANSFORM, &TJVASweepView::CmWaveletTransform),
        OWL::OnCommand(CM_FREQUENCYSPECTRA, &TJVASweepView::CmFrequencySpectra),
        OWL::OnCommand(CM_FINDVIBRATION, &TJVASweepView::CmFindVibration),
        OWL::OnCommand(CM_EDITROMDEFLECTION, &TJVASweepView::CmEditROMDeflection),
        OWL::OnCommand(CM_MARKSIMILARVIBRATIONS, &TJVASweepView::CmMarkSimilarVibrations),
        OWL::OnCommand(CM_MEASURENOISE, &TJVASweepView::CmMeasureNoise),
        OWL::OnCommand(CM_AUTOMEASURENOISE, &TJVASweepView::CmAutoMeasureNoise),
        OWL::OnCommand(CM_MARKTOOTHCONTACT, &TJVASweepView::CmMarkToothContact),
        OWL::OnCommand(CM_3DJAWTRACKER, &TJVASweepView::Cm3DJawTracker),
        OWL::OnCommand(CM_SAVESCREENLAYOUT, &TJVASweepView::CmSaveLayout),
        OWL::OnCommand(CM_DELETESCREENLAYOUT, &TJVASweepView::CmDeleteLayout),
        OWL::OnCommand(CM_SHOWSLANT, &TJVASweepView::CmShowSlant),
        OWL::OnCommandEnable(CM_WAVELETTRANSFORM, &TJVASweepView::CmWaveletTransformEnable),
        OWL::OnCommandEnable(CM_FREQUENCYSPECTRA, &TJVASweepView::CmFrequencySpectraEnable),
        OWL::OnCommandEnable(CM_FINDVIBRATION, &TJVASweepView::CmFindVibrationEnable),
        OWL::OnCommandEnable(CM_EDITROMDEFLECTION, &TJVASweepView::CmEditROMDeflectionEnable),
        OWL::OnCommandEnable(CM_MARKSIMILARVIBRATIONS,
                             &TJVASweepView::CmMarkSimilarVibrationsEnable),
        OWL::OnCommandEnable(CM_MEASURENOISE, &TJVASweepView::CmMeasureNoiseEnable),
        OWL::OnCommandEnable(CM_AUTOMEASURENOISE, &TJVASweepView::CmAutoMeasureNoiseEnable),
        OWL::OnCommandEnable(CM_MARKTOOTHCONTACT, &TJVASweepView::AlwaysEnable),
        OWL::OnCommandEnable(CM_3DJAWTRACKER, &TJVASweepView::Cm3DJawTrackerEnable),
        OWL::OnCommandEnable(CM_SAVESCREENLAYOUT, &TJVASweepView::AlwaysEnable),
        OWL::OnCommandEnable(CM_DELETESCREENLAYOUT, &TJVASweepView::CmDeleteLayoutEnable),
        OWL::OnCommandEnable(CM_SHOWSLANT, &TJVASweepView::CmShowSlantEnable),
        OWL::OnCommandEnable(CM_PLAYJVASOUNDS, &TJVASweepView::AlwaysEnable),
        OWL::OnCommandEnable(clydocvw::CM_ZOOMWIDTH, &TJVASweepView::NeverEnable),
        OWL::OnCommandEnable(clydocvw::CM_MARKWINDOW, &TJVASweepView::ZoomViewEnable),
    }};

// ---------------------------------------------------------------------------
// Construction

TJVASweepView::TJVASweepView(TDataDocument& doc, OWL::TWindow* parent) : TSweepView(doc, parent) {
    // The mask and AutoNoise are set before the recording is looked at, so a view without a
    // recording has them too. A quick scan replaces the mask further down.
    SetChannelMask(kJVAChannelMask);
    SphereIds.reserve(30);
    AutoNoise = ReadAutoNoise();
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return;
    }
    // A negative default is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned width.
    ZoomWidth = InitialZoomWidth(static_cast<unsigned>(std::max(0, DefaultZoomWidth())),
                                 recording->SampleCount(), recording->SampleRate());
    QuickScan = recording->QuickScan() != 0;
    if (QuickScan) {
        SetChannelMask(kQuickScanChannelMask);
    }
    // The view owns Layout and deletes it in the destructor. This point is not reached without a
    // recording, so the methods that use Layout test it for null.
    Layout = new TScreenLayout("JVA", JVALayoutsSubKey);
    LoadsViewAccelerators = false;
    SetViewMenu(new OWL::TMenuDescr(kJVASweepViewMenu, 0, 0, 1, 0, 0, 0, &clyjvavw::Module()));
}

TJVASweepView::~TJVASweepView() {
    // The player goes before the sound, because Play handed it a pointer to that sound and it must
    // not outlive it. Summary is not deleted here: it was made as a child of Document.
    delete Layout;
    Layout = nullptr;
    delete Player;
    Player = nullptr;
    delete Sound;
    Sound = nullptr;
}

void TJVASweepView::SetupWindow() {
    TSweepView::SetupWindow();
    // The constructor clears the flag for a view with a recording, and the accelerators of this
    // class are then loaded here, after the base class has set up the window.
    if (!LoadsViewAccelerators) {
        LoadAcceleratorTable(kJVASweepViewAccelerators, clyjvavw::Module());
    }
}

const char* TJVASweepView::StaticName() {
    // The static buffer starts as zeros and at most 39 characters are copied, so the last byte
    // stays zero and a longer text is cut. Every call returns the same buffer.
    static char name[40];
    const std::string text = LoadAppString(IDS_JVA_SWEEP);
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    return name;
}

const char* TJVASweepView::GetViewName() {
    return StaticName();
}

// ---------------------------------------------------------------------------
// Satellite views

bool TJVASweepView::ViewOpen(OWL::TView* view) const {
    // Tells whether a stored pointer still stands for a live view. The pointer may be stale, so it
    // is only compared with the views in the documents' lists and is not followed until it has
    // been found there. A view that is listed but has lost its window counts as closed.
    if (!view || !HasDocument()) {
        return false;
    }
    auto holds = [view](const OWL::TDocument& doc) {
        for (OWL::TView* v = doc.GetViewList(); v; v = doc.NextView(v)) {
            if (v == view) {
                return true;
            }
        }
        return false;
    };
    // The views live on the recording's document, its child documents (the
    // summary) and their children (the wavelet document).
    std::vector<const OWL::TDocument*> pending{Document};
    // Walks the tree of documents with a list instead of recursion; each document taken off adds
    // its children, so any depth is reached.
    while (!pending.empty()) {
        const OWL::TDocument* doc = pending.back();
        pending.pop_back();
        if (holds(*doc)) {
            OWL::TWindow* window = view->GetWindow();
            return window && window->IsWindow();
        }
        for (const OWL::TDocument* child : doc->GetChildDocs()) {
            pending.push_back(child);
        }
    }
    return false;
}

// Returns the frame around the view's window, or null when a link is missing. It follows the
// pointer without checking that the view still exists, so a stored view has to pass ViewOpen
// first.
OWL::TWindow* TJVASweepView::FrameOf(OWL::TView* view) {
    OWL::TWindow* window = view ? view->GetWindow() : nullptr;
    return window ? window->GetParentO() : nullptr;
}

// The key selects the document template and doc the document the view is attached to. The result
// is null when there is no document manager, no template matches or the view can't be made, so
// callers must be ready for null.
OWL::TView* TJVASweepView::OpenView(const char* key, OWL::TDocument& doc) {
    if (!GetDocument().HasDocManager()) {
        return nullptr;
    }
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    OWL::TDocTemplate* tpl = manager.MatchTemplate(key);
    return tpl ? manager.CreateView(doc, tpl) : nullptr;
}

// Takes the member pointer by reference: a closed view's old pointer is overwritten by the new
// one, or by null when opening fails, and no stale value is left in it.
OWL::TView* TJVASweepView::ShowOrOpen(OWL::TView*& view, const char* key, OWL::TDocument& doc) {
    if (ViewOpen(view)) {
        if (OWL::TWindow* frame = FrameOf(view)) {
            frame->ShowWindow(SW_SHOWNORMAL);
        }
        return view;
    }
    view = OpenView(key, doc);
    return view;
}

// Without a client window the rectangle is empty, and the sizes callers derive from it become 0.
OWL::TRect TJVASweepView::ClientArea() const {
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    return client ? client->GetClientRect() : OWL::TRect(0, 0, 0, 0);
}

// WM_MDIACTIVATE goes to the MDI client with the child's handle. Callers send it after opening
// satellites, so that the sweep frame is the active child again and gets the keys.
void TJVASweepView::ActivateSweepFrame() {
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    if (client && Parent->GetHandle()) {
        client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(Parent->GetHandle()), 0);
    }
}

// Without top the frame is put directly behind the sweep frame, so it cannot cover it;
// SWP_NOACTIVATE leaves the activation where it is. A null view is ignored, which lets callers
// pass the result of a failed opening.
void TJVASweepView::PlaceView(OWL::TView* view, int x, int y, int w, int h, bool top) {
    OWL::TWindow* frame = FrameOf(view);
    if (!frame) {
        return;
    }
    HWND after = top ? HWND_TOP : (Parent ? Parent->GetHandle() : nullptr);
    frame->SetWindowPos(after, x, y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

// Decides whether the 3D view may be opened. The XY view depends on it too, except that BeginZoom
// and BeginZoomFromLayout open it for a quick scan in either case.
bool TJVASweepView::HasJawTranslation() const {
    return (Document->DataPresent() & 0x10) != 0;
}

bool TJVASweepView::SummaryViewHasNarrative() const {
    return ViewOpen(SummaryView) && dynamic_cast<TJVASummaryView*>(SummaryView) != nullptr;
}

// Makes the summary once and keeps it, so beginning a zoom again finds the same markers. The bins
// are half the zoom width at that moment: a width of 512 gives 256.
void TJVASweepView::MakeSummary() {
    if (Summary) {
        return;
    }
    Summary = new TJVASummaryDocument(Document);
    Summary->SetNumberOfBins(static_cast<short>(ZoomWidth / 2));
}

// The graph is built first because the origin and the conversion from samples to pixels belong to
// it. The cursor is cut to the room right of the origin: with a client 400 wide, an origin at 50
// and a zoom of 500 pixels, it becomes 350 wide. Call it again after each change of the frame's
// size.
void TJVASweepView::CreateZoomCursor() {
    BuildGraph();
    const OWL::TRect client = GetClientRect();
    const int room = std::max(0, static_cast<int>(client.right) - Origin.x);
    const int width = std::min(static_cast<int>(CursorWidthFromSample(ZoomWidth)), room);
    ReplaceZoomCursor(Origin.x, width, client.bottom);
}

// Passes Summary on as it stands, so MakeSummary has to run before it, as it does in both callers.
bool TJVASweepView::OpenJVAZoomView() {
    TZoomView* zoom = OpenZoomView("ZOOMJV");
    if (!zoom) {
        return false;
    }
    zoom->SetChannelMask(ChannelMask);
    if (auto* jvaZoom = dynamic_cast<TJVAZoomView*>(zoom)) {
        jvaZoom->SetSummary(Summary);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Zoom

bool TJVASweepView::BeginZoom(bool minimizeOthers) {
    // A saved layout takes precedence. That path minimises the other frames whatever
    // minimizeOthers says.
    if (Layout && Layout->LayoutExists()) {
        return BeginZoomFromLayout();
    }
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return false;
    }
    Hourglass(true);
    OWL::TWindow* frame = Parent;
    OWL::TWindow* client = frame ? frame->GetParentO() : nullptr;
    const OWL::TRect area = ClientArea();
    const int W = area.Width();
    const int H = area.Height();
    if (minimizeOthers && client) {
        client->ForEach(DoMinimizeChildren, frame);
    }
    // The sweep takes the top left quarter. In a client of 1200 by 800 it gets 600 by 400, the
    // summary the same size at 600,0, and the zoom, superimposed and XY views 400 by 400 each at
    // 0, 400 and 800 along the bottom.
    if (frame && client) {
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->SetWindowPos(nullptr, 0, 0, W / 2, H / 2, SWP_NOZORDER);
    }
    // The summary document comes before the views, since they are opened on it. The summary and
    // zoom views are required: if either fails, the hourglass is taken off and the zoom is given
    // up, but the summary document stays.
    MakeSummary();
    if (!ShowOrOpen(SummaryView, "JVASUM", *Summary)) {
        Hourglass(false);
        return false;
    }
    if (!OpenJVAZoomView()) {
        Hourglass(false);
        return false;
    }
    // Made after the frame was resized, as the cursor's width in pixels follows from the new
    // client size.
    CreateZoomCursor();
    ActivateSweepFrame();
    UpdateZoomWindow(static_cast<unsigned>(Origin.x), ZoomWidth);
    Dragging = false;
    if (auto* jvaZoom = dynamic_cast<TJVAZoomView*>(ZoomView)) {
        jvaZoom->SetSummary(Summary);
    }
    if (client) {
        PlaceView(SummaryView, W / 2, 0, W / 2, H / 2, true);
        if (OWL::TWindow* zoomFrame = ZoomView->GetParentO()) {
            zoomFrame->SetWindowPos(frame->GetHandle(), 0, H / 2, W / 3, H / 2,
                                    SWP_SHOWWINDOW | SWP_NOACTIVATE);
        }
    }
    // This view and the XY view are optional. If one cannot be opened its pointer is null,
    // PlaceView ignores it and the zoom goes on.
    ShowOrOpen(SuperimposedView, "JVASUP", *Summary);
    PlaceView(SuperimposedView, W / 3, H / 2, W / 3, H / 2);
    if (ViewOpen(XYView)) {
        ShowOrOpen(XYView, "JVA_XY", *Summary);
    } else if (QuickScan || HasJawTranslation()) {
        XYView = OpenView("JVA_XY", *Summary);
    }
    PlaceView(XYView, 2 * W / 3, H / 2, W / 3, H / 2);
    if (ViewOpen(SpectraView)) {
        FrameOf(SpectraView)->ShowWindow(SW_SHOWNORMAL);
    }
    ActivateSweepFrame();
    // The noise is measured last, when the summary, the cursor and the views it may affect are in
    // place.
    if (AutoNoise) {
        AutoMeasureNoise();
    }
    Hourglass(false);
    return true;
}

// Takes the same steps as BeginZoom but puts each frame at its saved place. The sweep, summary,
// zoom, superimposed and XY views are used even if no place was saved, the last four being
// minimised then; the spectra, 3D and narrative views are opened only if the layout names them.
bool TJVASweepView::BeginZoomFromLayout() {
    RawDataFile* recording = Document->GetData();
    if (!recording || !Layout) {
        return false;
    }
    Hourglass(true);
    OWL::TWindow* frame = Parent;
    OWL::TWindow* client = frame ? frame->GetParentO() : nullptr;
    const OWL::TRect area = ClientArea();
    const int W = area.Width();
    const int H = area.Height();
    // Places a view at its saved rectangle; false when none was saved.
    auto place = [this](OWL::TView* view, const char* name) {
        OWL::TRect r;
        if (!FrameOf(view) || !Layout->GetViewPosition(name, r)) {
            return false;
        }
        // In a saved rectangle right and bottom hold the width and the height, not the far corner,
        // so they are passed on unchanged as w and h.
        PlaceView(view, r.left, r.top, r.right, r.bottom);
        return true;
    };
    auto minimise = [](OWL::TView* view) {
        if (OWL::TWindow* f = FrameOf(view)) {
            f->ShowWindow(SW_MINIMIZE);
        }
    };
    auto saved = [this](const char* name) {
        OWL::TRect r;
        return Layout->GetViewPosition(name, r);
    };
    if (client) {
        client->ForEach(DoMinimizeChildren, frame);
        frame->ShowWindow(SW_SHOWNORMAL);
    }
    CreateZoomCursor();
    ActivateSweepFrame();
    OWL::TRect sweep;
    if (frame && client && Layout->GetViewPosition("Sweep", sweep)) {
        frame->SetWindowPos(nullptr, sweep.left, sweep.top, sweep.right, sweep.bottom,
                            SWP_NOZORDER);
        // The graph and the zoom cursor follow the frame's new size.
        CreateZoomCursor();
    }

    MakeSummary();
    if (!ShowOrOpen(SummaryView, "JVASUM", *Summary)) {
        Hourglass(false);
        return false;
    }
    if (!place(SummaryView, "Summary")) {
        minimise(SummaryView);
    }

    if (!OpenJVAZoomView()) {
        Hourglass(false);
        return false;
    }
    UpdateZoomWindow(static_cast<unsigned>(Origin.x), ZoomWidth);
    Dragging = false;
    if (auto* jvaZoom = dynamic_cast<TJVAZoomView*>(ZoomView)) {
        jvaZoom->SetSummary(Summary);
    }
    if (!place(ZoomView, "Zoom")) {
        if (OWL::TWindow* zoomFrame = ZoomView->GetParentO()) {
            zoomFrame->ShowWindow(SW_MINIMIZE);
        }
    }

    ShowOrOpen(SuperimposedView, "JVASUP", *Summary);
    if (!place(SuperimposedView, "Superimposed")) {
        // The default place is set before minimising, so that the frame has a sensible size and
        // position when the user restores it.
        PlaceView(SuperimposedView, W / 3, H / 2, W / 3, H / 2);
        minimise(SuperimposedView);
    }

    if (ViewOpen(XYView)) {
        ShowOrOpen(XYView, "JVA_XY", *Summary);
    } else if (QuickScan || HasJawTranslation()) {
        XYView = OpenView("JVA_XY", *Summary);
    }
    if (!place(XYView, "XY")) {
        PlaceView(XYView, 2 * W / 3, H / 2, W / 3, H / 2);
        minimise(XYView);
    }

    if (saved("FFT")) {
        if (ViewOpen(SpectraView)) {
            FrameOf(SpectraView)->ShowWindow(SW_SHOWNORMAL);
        } else {
            // The command puts the new view across the lower half; the call of place below then
            // moves it to its saved rectangle.
            CmFrequencySpectra();
        }
        place(SpectraView, "FFT");
    }
    if (saved("EGN3D")) {
        if (ViewOpen(View3D)) {
            FrameOf(View3D)->ShowWindow(SW_SHOWNORMAL);
        } else {
            // This command is a toggle. It opens the view when Shown3D is false, the state
            // VnViewClosed leaves when a 3D view closes.
            Cm3DJawTracker();
            place(View3D, "EGN3D");
        }
    }
    // A narrative that is not open is opened only when it has text. The wavelet view has no step
    // here: it needs markers, and ShowOpenedAnalysis places it once an analysis is loaded.
    if (saved("Narrative") && SummaryViewHasNarrative()) {
        auto* summaryView = dynamic_cast<TJVASummaryView*>(SummaryView);
        if (OWL::TView* narrative = summaryView->GetNarrativeView(); ViewOpen(narrative)) {
            FrameOf(narrative)->ShowWindow(SW_SHOWNORMAL);
        } else if (!Summary->NarrativeText().empty()) {
            summaryView->CmNarrative();
            place(summaryView->GetNarrativeView(), "Narrative");
        }
    }
    ActivateSweepFrame();
    if (AutoNoise) {
        AutoMeasureNoise();
    }
    Hourglass(false);
    return true;
}

// Finds the marker by the number it carries, not by its index in the summary. An unknown number
// changes nothing.
void TJVASweepView::JumpToMarker(short number) {
    if (!Summary) {
        return;
    }
    for (int i = 0; i < Summary->NumberOfMarkers(); ++i) {
        // The type of the argument selects the lookup: a short is an index, while the unsigned
        // values passed elsewhere are sample numbers. The cast must stay.
        TDataMarker* marker = Summary->GetMark(static_cast<short>(i));
        if (!marker || marker->GetNumber() != number) {
            continue;
        }
        MoveZoom(CursorPositionFromSample(marker->GetStart()));
        // Set after the move, so that the request ends up with the marker's exact start and length
        // and not with values taken from a pixel position.
        ZoomRequest.FirstSample = marker->GetStart();
        ZoomRequest.Width = marker->GetLength();
    }
}

// Adds the XY and face views to the base class's move. Code that calls TSweepView::MoveCursor
// directly, such as MoveZoomTo, skips them on purpose or updates them itself.
void TJVASweepView::MoveCursor(unsigned x) {
    if (!ZoomCursor) {
        return;
    }
    TSweepView::MoveCursor(x);
    // The position is read back from the cursor after the move instead of being derived from x.
    // The views get the middle of the window: a start of 1000 and a width of 512 give 1256.
    const unsigned centre = SampleNumberFromCursor(ZoomCursor->GetPosition()) + ZoomWidth / 2;
    if (auto* xy = ViewOpen(XYView) ? dynamic_cast<TJVA_XYView*>(XYView) : nullptr) {
        xy->MoveCursors(centre);
    }
    if (auto* face = ViewOpen(FaceView) ? dynamic_cast<TFaceView*>(FaceView) : nullptr) {
        face->UpdateDisplay(static_cast<int>(centre));
    }
}

// ---------------------------------------------------------------------------
// Marking

bool TJVASweepView::WindowAtCursor(unsigned& start, unsigned& length) {
    RawDataFile* recording = Document->GetData();
    if (!recording || !ZoomCursor) {
        return false;
    }
    const unsigned count = recording->SampleCount();
    if (count < 2 || ZoomWidth == 0) {
        return false;
    }
    // In a recording shorter than the zoom width the window is the longest
    // power of two that fits (the spectra need one).
    length = ZoomWidth;
    while (length > count) {
        length /= 2;
    }
    start = SampleNumberFromCursor(ZoomCursor->GetPosition());
    if (start + length >= count) {
        start = count - length;
    }
    return true;
}

// Takes the middle of the cursor in pixels and converts that, so it follows the cursor as drawn,
// even where CreateZoomCursor has cut its width. UnMarkWindow uses it to find the marker under the
// cursor.
unsigned TJVASweepView::CursorCentreSample() {
    if (!ZoomCursor) {
        return 0;
    }
    return SampleNumberFromCursor(ZoomCursor->GetPosition() +
                                  static_cast<unsigned>(ZoomCursor->GetWidth()) / 2);
}

void TJVASweepView::DrawMarker(TDataMarker* marker) {
    if (!marker || !IsWindow()) {
        return;
    }
    StartDrag();
    if (DragDC) {
        // Draw_Cursor is called once before and once after the marker on the same DC. Paint keeps
        // the same pairing, so neither call should be dropped alone.
        Draw_Cursor(*DragDC);
        Draw_Marker(*DragDC, marker);
        Draw_Cursor(*DragDC);
    }
    EndDrag();
}

void TJVASweepView::MoveZoomTo(unsigned start) {
    if (!ZoomCursor) {
        return;
    }
    StartDrag();
    TSweepView::MoveCursor(CursorPositionFromSample(start));
    EndDrag();
    ZoomRequest.FirstSample = start;
    ZoomRequest.Width = ZoomWidth;
    if (ZoomView) {
        // PostMessage returns before the zoom view reads the request, so the address passed must
        // be that of a member; a local would be gone by then. A second move before the message is
        // handled overwrites the first, and the zoom view then sees the newer values.
        ZoomView->PostMessage(clydocvw::WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&ZoomRequest));
    }
}

// Works as a toggle on the window at the cursor, and is refused while the sound plays because the
// timer is moving the cursor then.
void TJVASweepView::MarkWindow() {
    if (IsPlaying()) {
        return;
    }
    if (KeyHeld(VK_SHIFT)) {
        CmMarkToothContact();
        return;
    }
    unsigned start = 0;
    unsigned length = 0;
    if (!Summary || !WindowAtCursor(start, length)) {
        return;
    }
    const unsigned end = start + length;
    // Either edge inside an existing marker prevents a new one. UnMarkWindow then looks at the
    // cursor's centre, so a window that touches a marker only with its edge neither marks nor
    // unmarks.
    if (Summary->GetMark(start) || Summary->GetMark(end)) {
        UnMarkWindow();
        return;
    }
    TDataMarker* marker = Summary->MarkWindow(start, length);
    if (!marker) {
        return;
    }
    DrawMarker(marker);
    if (ViewOpen(View3D) && marker->GetNumber() >= 1) {
        // Marker numbers start at 1 and sphere indices at 0, so marker 1 has sphere 0.
        AddSphere(static_cast<unsigned>(marker->GetNumber() - 1));
    }
}

void TJVASweepView::UnMarkWindow() {
    if (IsPlaying() || !ZoomCursor || !Summary) {
        return;
    }
    TDataMarker* marker = Summary->GetMark(CursorCentreSample());
    if (!marker) {
        return;
    }
    // Must come before UnMark: RemoveSpheres removes no more spheres than there are markers. With
    // three markers, unmarking first would lower the count to two and leave the third sphere in
    // the view. The spheres are then added afresh, since the markers behind the removed one move
    // to new indices.
    RemoveSpheres();
    Summary->UnMark(marker);
    if (ViewOpen(View3D)) {
        for (int i = 0; i < Summary->NumberOfMarkers(); ++i) {
            AddSphere(static_cast<unsigned>(i));
        }
    }
    Invalidate(false);
}

void TJVASweepView::UnMarkAll() {
    if (IsPlaying() || !Summary) {
        return;
    }
    // Here too the spheres go while the markers are still counted. The noise is measured again
    // below only after the marks are gone.
    RemoveSpheres();
    Summary->UnMarkAll();
    if (ZoomCursor) {
        StartDrag();
        TSweepView::MoveCursor(static_cast<unsigned>(Origin.x));
        EndDrag();
    }
    if (AutoNoise) {
        AutoMeasureNoise();
    }
    Invalidate(false);
}

int TJVASweepView::NumberOfMarkers() {
    return Summary ? Summary->NumberOfMarkers() : 0;
}

void TJVASweepView::CmMarkToothContact() {
    unsigned start = 0;
    unsigned length = 0;
    if (!Summary || !WindowAtCursor(start, length)) {
        return;
    }
    // The probe is a temporary marker that carries the window's range to the overlap test. It
    // makes the command a toggle: a window that overlaps a tooth contact removes it, another one
    // adds a contact.
    TDataMarker probe(start, length, 0);
    if (Summary->OverlapsToothContact(&probe)) {
        Summary->UnMarkToothContact(&probe);
    } else {
        // The summary keeps the new tooth contact itself; the pointer it
        // returns is its own.
        Summary->MarkToothContact(start, length);
    }
    Invalidate(false);
}

// Puts a sphere at the jaw position in the middle of the marker: start 1000 and length 512 read
// the three channels at sample 1256. Without an open 3D view, a recording or a marker at this
// index it does nothing.
void TJVASweepView::AddSphere(unsigned index) {
    auto* view3D = ViewOpen(View3D) ? dynamic_cast<TEGN3DView*>(View3D) : nullptr;
    RawDataFile* recording = Document->GetData();
    TDataMarker* marker = Summary ? Summary->GetMark(static_cast<short>(index)) : nullptr;
    if (!view3D || !recording || !marker) {
        return;
    }
    const unsigned centre = marker->GetStart() + marker->GetLength() / 2;
    const unsigned id = view3D->MarkSphere(recording->GetEGNChannelValue(kVerticalChannel, centre),
                                           recording->GetEGNChannelValue(kAPChannel, centre),
                                           recording->GetEGNChannelValue(kLateralChannel, centre),
                                           marker->GetColor());
    // SphereIds runs parallel to the summary's markers. It grows as far as the index requires,
    // with 0 in the places not yet filled.
    if (SphereIds.size() <= index) {
        SphereIds.resize(index + 1, 0);
    }
    SphereIds[index] = id;
}

void TJVASweepView::RemoveSpheres() {
    auto* view3D = ViewOpen(View3D) ? dynamic_cast<TEGN3DView*>(View3D) : nullptr;
    if (view3D) {
        const std::size_t count =
            std::min<std::size_t>(SphereIds.size(), static_cast<std::size_t>(NumberOfMarkers()));
        for (std::size_t i = 0; i < count; ++i) {
            view3D->RemoveObject(SphereIds[i]);
        }
    }
    // The ids are dropped even when the view is closed, as they mean nothing to a 3D view opened
    // later.
    SphereIds.clear();
}

// ---------------------------------------------------------------------------
// Commands

void TJVASweepView::CmVerticalScale(unsigned id) {
    TSweepView::CmVerticalScale(id);
    if (Summary) {
        // Done after the base class has changed the scale, so that the onset threshold is worked
        // out again under the new one.
        Summary->CalculateOnsetThreshold();
    }
}

void TJVASweepView::CmFrequencySpectra() {
    if (!Summary) {
        return;
    }
    if (ViewOpen(SpectraView)) {
        FrameOf(SpectraView)->ShowWindow(SW_SHOWNORMAL);
        return;
    }
    SpectraView = OpenView("FFT", *Summary);
    ActivateSweepFrame();
    const OWL::TRect area = ClientArea();
    // Put on top over the whole lower half, where it covers the views BeginZoom lays out in
    // thirds.
    PlaceView(SpectraView, 0, area.Height() / 2, area.Width(), area.Height() / 2, true);
}

// Switches the lower right place between the XY view and the 3D view. The view that is left is not
// closed, so switching back only shows its frame again.
void TJVASweepView::Cm3DJawTracker() {
    Shown3D = !Shown3D;
    OWL::TView* selected = nullptr;
    if (!Shown3D) {
        if (ViewOpen(XYView)) {
            // The XY view is opened on the summary wherever this class opens it, so Summary exists
            // when that view is open.
            ShowOrOpen(XYView, "JVA_XY", *Summary);
        } else if (Summary && HasJawTranslation()) {
            XYView = OpenView("JVA_XY", *Summary);
        }
        selected = XYView;
    } else {
        if (ViewOpen(View3D)) {
            FrameOf(View3D)->ShowWindow(SW_SHOWNORMAL);
        } else if (HasJawTranslation()) {
            View3D = OpenView("EGN3D", *Document);
            // Ids of an earlier 3D view are dropped and each existing marker gets its sphere in
            // the new one. The loop does not run if the view could not be opened.
            SphereIds.clear();
            for (int i = 0; View3D && i < NumberOfMarkers(); ++i) {
                AddSphere(static_cast<unsigned>(i));
            }
        }
        selected = View3D;
    }
    const OWL::TRect area = ClientArea();
    const int W = area.Width();
    const int H = area.Height();
    PlaceView(selected, 2 * W / 3, H / 2, W / 3, H / 2);
    ActivateSweepFrame();
}

void TJVASweepView::CmSaveLayout() {
    // The old layout is deleted first, so that views closed since then leave no entry.
    // BeginZoomFromLayout takes the mere presence of FFT or EGN3D as the wish to open that view.
    // The names used below must match the ones read there and in ShowOpenedAnalysis.
    CmDeleteLayout();
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    if (!Layout || !client) {
        return;
    }
    auto save = [&](OWL::TWindow* frame, const char* name) {
        if (frame && frame->IsWindow()) {
            Layout->SaveFramePosition(name, client, frame);
        }
    };
    save(Parent, "Sweep");
    if (ZoomView) {
        save(ZoomView->GetParentO(), "Zoom");
    }
    auto saveView = [&](OWL::TView* view, const char* name) {
        if (ViewOpen(view)) {
            save(FrameOf(view), name);
        }
    };
    saveView(XYView, "XY");
    saveView(View3D, "EGN3D");
    saveView(SpectraView, "FFT");
    saveView(SuperimposedView, "Superimposed");
    saveView(SummaryView, "Summary");
    if (SummaryViewHasNarrative()) {
        saveView(dynamic_cast<TJVASummaryView*>(SummaryView)->GetNarrativeView(), "Narrative");
    }
    saveView(WaveletView, "Wavelet");
}

void TJVASweepView::CmDeleteLayout() {
    std::string key = RegistryRootKey + JVALayoutsSubKey;
    // Trailing backslashes are cut off to get the path of the key itself, which RegDeleteTree
    // removes with all its subkeys. If the key is missing the call returns an error, which is
    // ignored.
    while (!key.empty() && key.back() == '\\') {
        key.pop_back();
    }
    RegDeleteTree(RegistryRoot, key.c_str());
}

void TJVASweepView::CmShowSlant() {
    // The setting is flipped before the zoom is ended and begun again, so the views opened afresh
    // start with the new value. The XY view is closed and its pointer cleared to make BeginZoom
    // open a new one. The summary is kept, and the markers with it.
    SpecialLicense(!SpecialLicense());
    EndZoom();
    if (ViewOpen(XYView)) {
        delete XYView->GetWindow();
    }
    XYView = nullptr;
    BeginZoom(true);
    delete Graph;
    Graph = nullptr;
    Invalidate(true);
}

// ---------------------------------------------------------------------------
// Enablers

void TJVASweepView::AlwaysEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

void TJVASweepView::NeverEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(false);
}

void TJVASweepView::ZoomViewEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(ZoomView != nullptr);
}

void TJVASweepView::CmWaveletTransformEnable(OWL::TCommandEnabler& ce) {
    // Needs at least one marker, and no second wavelet view is offered while one is open.
    ce.Enable(!ViewOpen(WaveletView) && Summary && Summary->NumberOfMarkers() > 0);
}

void TJVASweepView::CmFrequencySpectraEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(Summary != nullptr);
}

void TJVASweepView::CmFindVibrationEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(ZoomView && Summary);
}

void TJVASweepView::CmEditROMDeflectionEnable(OWL::TCommandEnabler& ce) {
    // Offered for a quick scan only, and no longer once a window is marked.
    ce.Enable(Summary && QuickScan && Summary->NumberOfMarkers() == 0);
}

void TJVASweepView::CmMarkSimilarVibrationsEnable(OWL::TCommandEnabler& ce) {
    // Exactly one marker must exist, the one the others are compared with. EvKeyDown repeats this
    // condition for F11, because a key handled there does not pass through the enabler.
    ce.Enable(ZoomView && Summary && Summary->NumberOfMarkers() == 1 && !QuickScan);
}

void TJVASweepView::CmMeasureNoiseEnable(OWL::TCommandEnabler& ce) {
    // Only before the first mark, since the noise is subtracted from the windows marked
    // afterwards.
    ce.Enable(ZoomView && Summary && Summary->NumberOfMarkers() == 0);
}

void TJVASweepView::CmAutoMeasureNoiseEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(!QuickScan);
    ce.SetCheck(AutoNoise ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}

void TJVASweepView::Cm3DJawTrackerEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(!QuickScan);
    ce.SetCheck(Shown3D ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}

void TJVASweepView::CmDeleteLayoutEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(Layout && Layout->LayoutExists());
}

void TJVASweepView::CmShowSlantEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(!QuickScan);
    // The check mark is the reverse of the setting: the item is checked while SpecialLicense is
    // off.
    ce.SetCheck(!SpecialLicense() ? OWL::TCommandEnabler::Checked
                                  : OWL::TCommandEnabler::Unchecked);
}

// ---------------------------------------------------------------------------
// Painting

void TJVASweepView::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
    TSweepView::Paint(dc, erase, rect);
    if (Parent && Parent->IsIconic()) {
        return;
    }
    // The cursor belongs to the screen only. On a printer both Draw_Cursor calls are left out, so
    // the pair around the markers stays even.
    const bool printer = IsPrinter(dc);
    if (!printer) {
        Draw_Cursor(dc);
    }
    if (Summary) {
        if (TDataMarker* noise = Summary->GetNoiseRecord()) {
            Draw_Marker(dc, noise);
        }
        for (int i = 0; i < Summary->NumberOfMarkers(); ++i) {
            Draw_Marker(dc, Summary->GetMark(static_cast<short>(i)));
        }
        for (int i = 0; i < Summary->NumberOfToothContacts(); ++i) {
            // The summary returns a tooth contact by value, so its address is good only for this
            // one drawing call.
            TToothContactMarker contact = Summary->GetToothContact(static_cast<short>(i));
            Draw_Marker(dc, &contact);
        }
        for (int i = 0; i < Summary->NumberOfMasks(); ++i) {
            TDataMask* mask = Summary->GetMask(static_cast<short>(i));
            if (!mask) {
                continue;
            }
            const int left = static_cast<int>(CursorPositionFromSample(mask->GetStart()));
            const int width = static_cast<int>(CursorWidthFromSample(mask->GetLength()));
            OWL::TRect box(left, Origin.y, left + width, ClientRect.bottom);
            Draw_Mask(dc, box);
        }
    }
    if (!printer) {
        Draw_Cursor(dc);
    }
}

// ---------------------------------------------------------------------------
// Keys, messages and notifications

void TJVASweepView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    // A case that returns uses the key up; one that breaks lets it go on to the marker digits and
    // then to the base class. Esc and Ctrl+S are of the second kind, so the base class still sees
    // them.
    switch (key) {
    case VK_F3:
        CmFrequencySpectra();
        return;
    case VK_F4:
        if (ZoomView && Summary) {
            CmFindVibration();
        }
        return;
    case VK_F5:
        EvChangeMultiplier();
        return;
    case VK_F11:
        if (ZoomView && Summary && Summary->NumberOfMarkers() == 1 && !QuickScan) {
            CmMarkSimilarVibrations();
        }
        return;
    case VK_F12:
        if (!QuickScan) {
            Cm3DJawTracker();
        }
        return;
    case VK_ESCAPE:
        if (PlaybackTimer || IsPlaying()) {
            StopPlayback();
        }
        break;
    case 'S':
        if (KeyHeld(VK_CONTROL)) {
            CmSaveLayout();
        }
        break;
    default:
        break;
    }
    int number = 0;
    // The key codes of the top row equal the characters '1' to '9', while the numeric pad has its
    // own range: VK_NUMPAD0 + 3 gives 3. With two markers, 3 is not taken here and goes to the
    // base class.
    if (key >= '1' && key <= '9') {
        number = static_cast<int>(key - '0');
    } else if (key >= VK_NUMPAD0 + 1 && key <= VK_NUMPAD0 + 9) {
        number = static_cast<int>(key - VK_NUMPAD0);
    }
    if (number > 0 && number <= NumberOfMarkers()) {
        JumpToMarker(static_cast<short>(number));
        return;
    }
    TSweepView::EvKeyDown(key, repeatCount, flags);
}

LRESULT TJVASweepView::EvOpenAnalysis(WPARAM analysis, LPARAM) {
    if (!Summary) {
        BeginZoom(true);
        // Summary is tested rather than the result of BeginZoom, which may fail on a view after it
        // has made the summary; the analysis can be opened even so.
        if (!Summary) {
            return 0;
        }
    }
    char number[16];
    // The summary is opened by the analysis number as decimal text, so 3 becomes "3". The buffer
    // has room for any 32-bit int.
    std::snprintf(number, sizeof(number), "%d", static_cast<int>(analysis));
    Summary->Open(0, number);
    if (auto* summaryView =
            ViewOpen(SummaryView) ? dynamic_cast<TJVASummaryView*>(SummaryView) : nullptr) {
        summaryView->RefreshCaption();
    }
    ShowOpenedAnalysis();
    ActivateSweepFrame();
    return 0;
}

void TJVASweepView::ShowOpenedAnalysis() {
    if (!Summary) {
        return;
    }
    RawDataFile* recording = Document->GetData();
    if (Summary->NumberOfMarkers() > 0 && recording) {
        // A stored analysis may hold markers past the end of a recording
        // that was shortened since: the zoom stays inside the recording.
        const unsigned count = recording->SampleCount();
        const unsigned width = Summary->GetMark(static_cast<short>(0))->GetLength();
        // The zoom takes the width of the first marker, provided it is at least 2 and fits the
        // recording; otherwise the present width stays.
        if (width >= 2 && width <= count) {
            ChangeZoomWidth(width);
        }
        TDataMarker* last = Summary->GetMark(static_cast<short>(Summary->NumberOfMarkers() - 1));
        if (last && last->GetStart() < count) {
            // Jumps to the last marker by its number, taking the numbers to run from 1 up to the
            // count.
            JumpToMarker(static_cast<short>(Summary->NumberOfMarkers()));
        }
        OWL::TRect r;
        if (Layout && Layout->LayoutExists()) {
            if (Layout->GetViewPosition("Wavelet", r)) {
                CmWaveletTransform();
                if (ViewOpen(WaveletView)) {
                    PlaceView(WaveletView, r.left, r.top, r.right, r.bottom);
                }
            }
            if (Layout->GetViewPosition("Narrative", r) && SummaryViewHasNarrative()) {
                auto* summaryView = dynamic_cast<TJVASummaryView*>(SummaryView);
                summaryView->CmNarrative();
                PlaceView(summaryView->GetNarrativeView(), r.left, r.top, r.right, r.bottom);
            }
        }
    }
}

bool TJVASweepView::VnMirrorQuery(LPARAM) {
    // A maximised sweep frame is restored first, as the zoom frame is about to be sized to fill
    // the client area.
    if (Parent && Parent->IsZoomed()) {
        Parent->ShowWindow(SW_SHOWNORMAL);
    }
    auto* zoom = dynamic_cast<TJVAZoomView*>(ZoomView);
    TJVARecord* first =
        Summary ? dynamic_cast<TJVARecord*>(Summary->GetMark(static_cast<short>(0))) : nullptr;
    int originator = kLeftJointChannel;
    if (zoom && first) {
        MoveCursor(CursorPositionFromSample(first->GetStart()));
        // The onsets are looked for in the window ZoomRequest holds after the cursor has moved to
        // the first marker.
        const unsigned s = ZoomRequest.FirstSample;
        const unsigned w = ZoomRequest.Width;
        originator =
            MirrorOriginator(first->GetValue(JVALeftSide, 0), first->GetValue(JVARightSide, 0), s,
                             w, Summary->FindVibrationOnset(s, s + w, kLeftJointChannel),
                             Summary->FindVibrationOnset(s, s + w, kRightJointChannel));
    }
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    OWL::TRect zoomRect;
    OWL::TWindow* zoomFrame = zoom ? zoom->GetParentO() : nullptr;
    if (zoom && zoomFrame) {
        // Kept in screen coordinates while the zoom frame fills the client area; it is converted
        // for the client only when the frame is put back.
        zoomRect = zoomFrame->GetWindowRect();
        const OWL::TRect area = ClientArea();
        zoomFrame->SetWindowPos(nullptr, 0, 0, area.Width(), area.Height(), SWP_SHOWWINDOW);
        zoom->EnterMirrorMode(originator, originator == kRightJointChannel ? kLeftJointChannel
                                                                           : kRightJointChannel);
        // SendMessage returns after the command has been carried out, so ScaleToVibration works on
        // the changed scale. The same command is sent once more after the dialog, before mirror
        // mode is left.
        zoom->SendMessage(WM_COMMAND, clydocvw::CM_HORIZONTALSCALE, 0);
        zoom->ScaleToVibration();
    }
    if (Summary) {
        Summary->SetMirrorVibration(0);
    }
    TMirrorTransferBuffer answer;
    // The dialog starts with No chosen and the side of the likely originator already selected, so
    // the user only has to switch to Yes to accept it.
    answer.No = 1;
    answer.Yes = 0;
    answer.Left = originator == kLeftJointChannel ? 1 : 0;
    answer.Right = originator == kRightJointChannel ? 1 : 0;
    const bool accepted = RunMirrorDialog(client ? client : this, answer);
    // Looked up again because the dialog runs its own message loop, in which the zoom view may
    // have been closed; the pointers from before could be stale.
    zoom = dynamic_cast<TJVAZoomView*>(ZoomView);
    zoomFrame = zoom ? zoom->GetParentO() : nullptr;
    if (zoom && zoomFrame) {
        zoom->SendMessage(WM_COMMAND, clydocvw::CM_HORIZONTALSCALE, 0);
        if (client && Layout) {
            Layout->ScreenToClient(client, zoomRect);
        }
        zoomFrame->SetWindowPos(nullptr, zoomRect.left, zoomRect.top, zoomRect.right,
                                zoomRect.bottom, SWP_SHOWWINDOW);
        zoom->LeaveMirrorMode();
    }
    ActivateSweepFrame();
    if (Summary) {
        Summary->SetMirrorVibration(MirrorStateFromAnswer(accepted, answer));
    }
    return true;
}

// Runs the dialog modally. The choices come back in answer, and they count only when the result is
// true.
bool TJVASweepView::RunMirrorDialog(OWL::TWindow* parent, TMirrorTransferBuffer& answer) {
    TMirrorDialog dialog(parent, &answer, TMirrorDialog::DialogId, &clyjvavw::Module());
    return dialog.Execute() == IDOK;
}

bool TJVASweepView::VnShowAllViews(LPARAM group) {
    // A request for another view group is passed over with true; false is returned once this group
    // has been shown.
    if (group != kJVAViewGroup) {
        return true;
    }
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    if (client) {
        client->ForEach(DoMinimizeChildren, Parent);
    }
    BringToFront(Parent);
    if (ZoomView) {
        BringToFront(ZoomView->GetParentO());
    }
    for (OWL::TView* view :
         {SummaryView, XYView, View3D, SpectraView, SuperimposedView, WaveletView, FaceView}) {
        if (ViewOpen(view)) {
            BringToFront(FrameOf(view));
        }
    }
    return false;
}

// Keeps the satellite pointers from outliving their views. False means the view was one of this
// sweep's and its pointer is now null.
bool TJVASweepView::VnViewClosed(LPARAM item) {
    OWL::TView* view = NoteViewClosed(item);
    if (!view) {
        return true;
    }
    for (OWL::TView** pointer :
         {&XYView, &SpectraView, &SuperimposedView, &SummaryView, &WaveletView, &FaceView}) {
        if (*pointer == view) {
            *pointer = nullptr;
            return false;
        }
    }
    // The 3D view has more state than the others: Shown3D must be false for the next toggle to
    // open it again, and the sphere ids were valid in the closed view only.
    if (view == View3D) {
        View3D = nullptr;
        Shown3D = false;
        SphereIds.clear();
        return false;
    }
    return true;
}
