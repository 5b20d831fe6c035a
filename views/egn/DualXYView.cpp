/*
 * Draws two recordings into one X-Y display, each through its own graph object. Setting up the
 * window asks the main window for the second recording, and the answer comes back as a message
 * that either hands over a document or closes the view. The graphs are built on demand while
 * drawing and thrown away whenever the data, the scale, the client size or a display setting
 * changes, so the next paint rebuilds them. The second recording is drawn before the first, even
 * when drawing is slowed and goes on after the paint has returned.
 */
#include "views/egn/DualXYView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/PictureExport.h"
#include "platform/owl/Application.h"
#include "platform/owl/DC.h"
#include "platform/owl/Frame.h"
#include "platform/win/WinMessages.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/XYGraph.h"

#include <cstring>
#include <memory>

using namespace clyegnvw;
using OWL::TColor;

namespace {

constexpr UINT kAppStringDualXY = 1034;

HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

} // namespace

TColor TXYDualView::SecondRecordingColors[27] = {
    TColor(0, 0, 0),       TColor(0, 0, 0),       TColor(0, 0, 0),       TColor(0, 0, 0),
    TColor(0, 0, 0),       TColor(0, 0, 0),       TColor(0, 0, 0),       TColor(0, 0, 0),
    TColor(0, 0, 0),       TColor(0, 0, 0),       TColor(0, 0, 0),       TColor(0, 0, 0),
    TColor(0, 0, 0),       TColor(170, 170, 170), TColor(170, 170, 170), TColor(170, 170, 170),
    TColor(255, 255, 255), TColor(255, 255, 255), TColor(255, 255, 255), TColor(255, 255, 255),
    TColor(0, 0, 0),       TColor(0, 0, 0),       TColor(0, 0, 0),       TColor(0, 0, 0),
    TColor(0, 0, 0),       TColor(0, 0, 0),       TColor(0, 0, 0),
};

const OWL::TResponseTable<TXYDualView> TXYDualView::ResponseTable{
    {&TXYView::ResponseTable},
    {
        OWL::OnMessage(WM_SECONDTRACE, &TXYDualView::EvSecondDocument),
        OWL::OnViewNotify(vnDataChanged, &TXYDualView::VnDataChanged),
        OWL::OnViewNotify(vnScaleChanged, &TXYDualView::VnScaleChanged),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TXYDualView::CmCopy),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TXYDualView::CmEnableCopy),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TXYDualView::CmSaveAsImage),
    }};

TXYDualView::TXYDualView(TDataDocument& doc, OWL::TWindow* parent)
    : TXYView(doc, parent), HorizontalSetting(DisplayXYHorizontal()),
      VelocitySetting(DisplayXYVelocity()) {
    if (GetBackgroundColor() == TColor::White) {
        for (int i = 17; i <= 20; ++i) {
            SecondRecordingColors[i] = TColor::Black;
        }
    }
}

TXYDualView::~TXYDualView() {
    // The second document belongs to this view, so it is closed and deleted here; the first one is
    // left alone.
    if (SecondDocument) {
        SecondDocument->Close();
        delete SecondDocument;
        SecondDocument = nullptr;
    }
    delete SecondGraph;
    SecondGraph = nullptr;
}

const char* TXYDualView::StaticName() {
    static char name[41];
    const std::string text = clydocvw::LoadAppString(kAppStringDualXY);
    // The loaded string is a local, so its text is copied into a static buffer that outlives the
    // call. At most 40 characters fit, and strncpy adds no terminator when it fills them, hence
    // the explicit one.
    std::strncpy(name, text.c_str(), 40);
    name[40] = '\0';
    return name;
}

const char* TXYDualView::GetViewName() {
    return StaticName();
}

void TXYDualView::SetupWindow() {
    TXYView::SetupWindow();
    if (OWL::TApplication* app = GetApplication()) {
        if (OWL::TWindow* main = app->GetMainWindow()) {
            // SendMessage returns only after the main window has handled the request. The handle
            // in lParam tells it which view is asking.
            main->SendMessage(WM_CHOOSESECONDTRACE, static_cast<WPARAM>(kDualXYViewKind),
                              reinterpret_cast<LPARAM>(GetHandle()));
        }
    }
}

// Takes over the chosen document, or closes the view when none was chosen and none is held. A null
// answer while a second recording is already held changes nothing. Passing the document already
// held keeps it and only has its graph rebuilt.
LRESULT TXYDualView::EvSecondDocument(WPARAM, LPARAM lParam) {
    auto* document = reinterpret_cast<TDataDocument*>(lParam);
    if (document) {
        if (SecondDocument && SecondDocument != document) {
            SecondDocument->Close();
            delete SecondDocument;
        }
        // The view owns its second recording: a document the main window
        // registered with the document manager is taken out of it, so it
        // is deleted once, by this view.
        if (document->HasDocManager() && !document->GetParentDoc()) {
            document->GetDocManager().ReleaseDoc(*document);
        }
        SecondDocument = document;
        delete SecondGraph;
        SecondGraph = nullptr;
        Invalidate(false);
    } else if (!SecondDocument) {
        // The dual view never stays open with one recording: its frame
        // closes, which ends the view (a view window alone would leave an
        // empty frame behind).
        if (Parent) {
            // Posted rather than sent, so the close is handled later from the message queue and
            // not inside this handler, which may itself be running during the window's set-up.
            Parent->PostMessage(WM_CLOSE);
        } else {
            PostMessage(WM_CLOSE);
        }
    }
    return 0;
}

bool TXYDualView::CanClose() {
    const bool first = Document ? Document->CanClose() : true;
    // The second document is asked only if the first one agrees to close.
    return SecondDocument ? first && SecondDocument->CanClose() : first;
}

void TXYDualView::DropGraphs() {
    DropGraph();
    delete SecondGraph;
    SecondGraph = nullptr;
}

void TXYDualView::Show(OWL::TDC& dc) {
    // Existing graphs were built for the remembered settings. When a setting differs, the graphs
    // are dropped, the new values are remembered and a repaint is requested, which builds new
    // ones. Without storing the values the comparison would fail at each paint and nothing would
    // ever be drawn.
    if ((Graph || SecondGraph) &&
        (DisplayXYHorizontal() != HorizontalSetting || DisplayXYVelocity() != VelocitySetting ||
         DisplayXYRotations() != Rotations || AnteriorToLeft() != AnteriorLeft ||
         FacesOn() != Faces)) {
        DropGraphs();
        HorizontalSetting = Horizontal = DisplayXYHorizontal();
        VelocitySetting = Velocity = DisplayXYVelocity();
        Rotations = DisplayXYRotations();
        AnteriorLeft = AnteriorToLeft();
        Faces = FacesOn();
        Invalidate(false);
        return;
    }
    // The dual view always asks for the velocity and horizontal plots.
    if (!Graph) {
        Graph = NewGraph(Document, GlobalGraphColors(), true, true);
    }
    if (!SecondGraph) {
        SecondGraph = NewGraph(SecondDocument, SecondRecordingColors, true, true);
    }
    // A new drawing of the window replaces a slowed one still running (a
    // copy or a printout starts the graph afresh, which ends that one).
    if (dc.GetWindow()) {
        SlowDrawing.Stop();
    }
    // The background mode is set to transparent so that text does not blank out what lies beneath
    // it; the caller's mode is put back at the end.
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    if (Graph) {
        Graph->Grid(GridShown);
        Graph->Show(dc);
    }
    if (!SlowArmed) {
        SlowDivisor = 0;
    }
    // Arming holds for one drawing: the pace is taken here and the flag cleared, so the next
    // repaint runs at full speed unless it is armed again.
    const int pace = SlowArmed ? SlowDivisor : 0;
    SlowArmed = false;
    // The second recording first, then the first one; slowed, the first
    // follows the last step of the second.
    auto drawFirst = [this, pace](OWL::TDC& on) {
        if (Graph) {
            Graph->InitializeData(on, true);
            DrawGraphData(Graph, on, pace, {});
        }
    };
    bool secondGoesOn = false;
    if (SecondGraph) {
        SecondGraph->InitializeData(dc, true);
        // A true result means the second recording is still being drawn in steps and the callback
        // will draw the first one afterwards. On false, or with no second graph, the first is
        // drawn below at once.
        secondGoesOn = DrawGraphData(SecondGraph, dc, pace, [this, drawFirst] {
            // The context passed to Show may no longer be valid by the time the slowed drawing
            // ends, so the callback gets a fresh one and has to set its background mode again.
            std::unique_ptr<OWL::TDC> client(NewClientDC());
            const int mode = client->SetBkMode(TRANSPARENT);
            drawFirst(*client);
            client->SetBkMode(mode);
        });
    }
    if (!secondGoesOn) {
        drawFirst(dc);
    }
    dc.SetBkMode(oldMode);
}

void TXYDualView::EvSize(UINT sizeType, const OWL::TSize& size) {
    // The graphs are rebuilt only when the base class reports a new client size to use; otherwise
    // they are kept.
    if (TakeNewClientSize(sizeType, size)) {
        DropGraphs();
        Invalidate(false);
    }
}

bool TXYDualView::VnDataChanged(LPARAM) {
    DropGraphs();
    Invalidate(true);
    return true;
}

bool TXYDualView::VnScaleChanged(LPARAM item) {
    return VnDataChanged(item);
}

void TXYDualView::CmCopy() {
    TXYView::CmCopy();
}

void TXYDualView::CmEnableCopy(OWL::TCommandEnabler& ce) {
    // Copying depends on the first graph alone, so it is disabled from the moment the graphs are
    // dropped until the next paint rebuilds it.
    ce.Enable(Graph != nullptr);
}

void TXYDualView::CmSaveAsImage() {
    SaveAsImage(MdiClientOf(Parent), this, GetViewName());
}
