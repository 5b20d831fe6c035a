/*
 * Shows the X-Y graph in a window and turns commands, keys and notifications into redraws. The
 * graph is built on demand in Show from the client size, scale factor and slant setting; changing
 * one of these goes through ResetGraph, so that the next paint builds a new one. Show draws the
 * frame and starts the path, and a paced path continues in SlowDrawing, whose callbacks hold a
 * pointer to the graph. SlowDrawing must therefore be stopped before the graph is deleted. The
 * vibration marks go on last, after the path has ended.
 */
#include "views/jva/JVA_XYView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphSymbol.h"
#include "docview/PictureExport.h"
#include "docview/ViewCommandTables.h"
#include "docview/ViewGridSetting.h"
#include "docview/ViewResources.h"
#include "docview/ViewSizing.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/ContextMenu.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Keyboard.h"
#include "platform/owl/Menu.h"
#include "platform/win/WinMessages.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVAViewModule.h"
#include "views/jva/JVA_XYDataSet.h"
#include "views/jva/JVA_XYGraph.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using OWL::TColor;
using OWL::TPoint;

namespace {

constexpr UINT kAppStringXY = 1094; // "X-Y"
// The velocity at which the arrow of the mean opening stands, in mm/s.
constexpr double kMeanArrowVelocity = 400.0;

HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

int Trunc(double v) {
    return static_cast<int>(v);
}

} // namespace

// The shared tables listed first supply the scale and slow redraw commands, so CmScale and
// CmSlowRedraw have no entry of their own here.
const OWL::TResponseTable<TJVA_XYView> TJVA_XYView::ResponseTable{
    {&clydocvw::XYScaleCommands<TJVA_XYView>(), &clydocvw::SlowRedrawCommands<TJVA_XYView>(),
     &OWL::TWindowView::ResponseTable},
    {
        OWL::OnViewNotify(vnDataChanged, &TJVA_XYView::VnDataChanged),
        OWL::OnViewNotify(OWL::vnCommit, &TJVA_XYView::VnCommit),
        OWL::OnViewNotify(OWL::vnRevert, &TJVA_XYView::VnRevert),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TJVA_XYView::EvCopyView),
        OWL::OnCommand(clyjvavw::CM_JVAXY_GRID, &TJVA_XYView::CmGrid),
        OWL::OnCommandEnable(clyjvavw::CM_JVAXY_GRID, &TJVA_XYView::CmEnableGrid),
        OWL::OnCommandEnable(clydocvw::CM_VERTICALSCALEMENU, &TJVA_XYView::CmEnableVerticalScale),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TJVA_XYView::CmCopy),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TJVA_XYView::CmEnableCopy),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TJVA_XYView::CmSaveAsImage),
        OWL::OnCommand(clyjvavw::CM_JVAXY_SHOWSLANT, &TJVA_XYView::CmShowSlant),
        OWL::OnCommandEnable(clyjvavw::CM_JVAXY_SHOWSLANT, &TJVA_XYView::CmEnableShowSlant),
    }};

TJVA_XYView::TJVA_XYView(TJVASummaryDocument& document, OWL::TWindow* parent)
    : OWL::TWindowView(document, parent), Document(&document) {
    SetViewMenu(
        new OWL::TMenuDescr(clyjvavw::kJVAXYViewMenu, 0, 0, 1, 0, 0, 0, &clyjvavw::Module()));
}

// The timer is stopped first because its callbacks use both this view and the graph.
TJVA_XYView::~TJVA_XYView() {
    SlowDrawing.Stop();
    delete Graph;
    Graph = nullptr;
}

// Returns a static buffer that each call fills again and all views share. The last byte is set by
// hand because strncpy leaves a text of 40 or more characters unterminated.
const char* TJVA_XYView::StaticName() {
    static char name[41];
    const std::string text = clydocvw::LoadAppString(kAppStringXY);
    std::strncpy(name, text.c_str(), 40);
    name[40] = '\0';
    return name;
}

const char* TJVA_XYView::GetViewName() {
    return StaticName();
}

void TJVA_XYView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    GetGridSetting();
}

// The grid setting is stored before the document is asked, so it is kept even when closing is
// refused.
bool TJVA_XYView::CanClose() {
    SaveGridSetting();
    return Document->CanClose();
}

// The setting is filed under the view's name, with the grid on as the default.
void TJVA_XYView::GetGridSetting() {
    Grid = clydocvw::ReadViewGridSetting(GetViewName(), true);
}

void TJVA_XYView::SaveGridSetting() {
    clydocvw::SaveViewGridSetting(GetViewName(), Grid);
}

RawDataFile* TJVA_XYView::Recording() const {
    return Document->GetData();
}

// Drops the graph without repainting; callers invalidate the window themselves.
void TJVA_XYView::ResetGraph() {
    SlowDrawing.Stop();
    delete Graph;
    Graph = nullptr;
}

void TJVA_XYView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    OWL::TRect client = GetClientRect();
    SetupDC(dc, client);
    Show(dc);
}

// Serves the window, copies and printouts alike. The order matters: Graph->Show erases the
// background, InitializeData rewinds the reader, and only then can DrawData run.
void TJVA_XYView::Show(OWL::TDC& dc) {
    RawDataFile* recording = Recording();
    if (!Graph && recording) {
        double scales[16];
        auto* trace = dynamic_cast<TDataDocument*>(Document->GetDataDocument());
        for (int i = 0; i < 16; ++i) {
            // Each channel combines the document's scale with this view's factor: a trace scale of
            // 2 and a factor of 1.5 give 3. Without a data document the trace part is 1.
            scales[i] = (trace ? trace->Scale(i) : 1.0) * ScaleFactor;
        }
        const OWL::TRect client = GetClientRect();
        Graph = new TJVA_XYGraph(0, 0, OriginOffsets.x, OriginOffsets.y, client.Width(),
                                 client.Height(), recording, scales, GlobalGraphColors());
    }
    if (!Graph || !recording) {
        return;
    }
    // A new drawing of the window replaces a paced one still running; a
    // copy or a printout is drawn at once.
    const bool onWindow = dc.GetWindow() != nullptr;
    // The running drawing shares the reader and step state that InitializeData is about to reset,
    // so it has to stop first.
    if (SlowDrawing.IsRunning()) {
        SlowDrawing.Stop();
        // A copy restarts the graph's path, so the window draws its own again.
        if (!onWindow) {
            Invalidate(true);
        }
    }
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    Graph->Grid(Grid);
    Graph->Show(dc);
    Graph->InitializeData(dc, true);
    // A slowdown holds for one drawing only. Later repaints, such as after the window was covered,
    // show the whole path at once.
    if (!PacedOnce) {
        SlowDown = 0;
    }
    Graph->DrawData(dc, 0, onWindow ? SlowDown : 0);
    PacedOnce = false;
    // Steps remain, so the timer takes over. Each call gets a client DC that must be given the
    // same coordinates and background mode as this one, or the path would not join up.
    if (Graph->DataPending()) {
        TJVA_XYGraph* graph = Graph;
        SlowDrawing.Start(
            GetHandle(),
            [this, graph](OWL::TDC& client, double elapsedMs) {
                OWL::TRect rect = GetClientRect();
                SetupDC(client, rect);
                client.SetBkMode(TRANSPARENT);
                return graph->ContinueData(client, elapsedMs);
            },
            [this] {
                // The path is complete: the marks go over it.
                std::unique_ptr<OWL::TDC> client(NewClientDC());
                client->SetBkMode(TRANSPARENT);
                if (RawDataFile* data = Recording()) {
                    DrawVibrationMarks(*client, *data);
                }
            });
    } else {
        // The path is already complete, so the marks can follow directly.
        DrawVibrationMarks(dc, *recording);
    }
    dc.SetBkMode(oldMode);
}

// The caller owns the returned DC. It is set up as in Paint, so cursors and marks land on the
// picture drawn there.
OWL::TDC* TJVA_XYView::NewClientDC() {
    auto* dc = new OWL::TClientDC(GetHandle());
    OWL::TRect client = GetClientRect();
    SetupDC(*dc, client);
    return dc;
}

// Draws a filled circle for each marker in every panel shown, then an arrow for the mean opening.
// The opening is the slant or the vertical, whichever the path uses, so the circles lie at
// matching depths.
void TJVA_XYView::DrawVibrationMarks(OWL::TDC& dc, RawDataFile& recording) {
    TJVA_XYDataSet* dataSet = Graph ? Graph->GetDataSet() : nullptr;
    if (!dataSet) {
        return;
    }
    TDataChannel* velocity = dataSet->VelocityChannel();
    TDataChannel* frontal = dataSet->FrontalChannel();
    const bool paper = IsPrinterDC(dc);
    const unsigned count = recording.SampleCount();
    const TPoint vo = velocity->Origin();
    double sum = 0.0;
    const int marks = Document->NumberOfMarks();
    for (int m = 0; m < marks; ++m) {
        TDataMarker* marker = Document->GetMark(static_cast<short>(m));
        if (!marker || count == 0) {
            continue;
        }
        // A stored analysis may hold markers past the recording's end: its
        // centre is kept on the recording.
        unsigned centre = marker->GetStart() + marker->GetLength() / 2;
        // A marker starting at 900 with length 300 has its centre at 1050; in a recording of 1000
        // samples it moves to 999. The check above for an empty recording keeps count - 1 from
        // wrapping around.
        centre = std::min(centre, count - 1);
        const double opening = dataSet->ShowsSlant() ? recording.GetSlant(centre)
                                                     : recording.GetEGNChannelValue(1, centre);
        sum += opening;
        const TColor colour = paper ? CheckColor(marker->GetColor()) : marker->GetColor();
        OWL::TPen pen(colour, 1, PS_SOLID);
        OWL::TBrush brush(colour);
        dc.SelectObject(pen);
        dc.SelectObject(brush);
        const int y = Trunc(vo.y - velocity->VerticalScale() * opening);
        const int x = Trunc(vo.x + recording.Velocity(centre, 6) * velocity->HorizontalScale());
        // The right and bottom edges of the box are not drawn, so -4 to +5 gives a circle nine
        // units across, centred on the point.
        dc.Ellipse(x - 4, y - 4, x + 5, y + 5);
        if (frontal) {
            const TPoint fo = frontal->Origin();
            const int fx =
                Trunc(fo.x + recording.GetEGNChannelValue(3, centre) * frontal->HorizontalScale());
            dc.Ellipse(fx - 4, y - 4, fx + 5, y + 5);
        }
        // The pen and brush end with this pass of the loop and must be out of the DC by then.
        dc.RestoreBrush();
        dc.RestorePen();
    }
    if (marks <= 0) {
        return;
    }
    const TColor textColour = paper ? CheckColor(velocity->PlotColor()) : velocity->PlotColor();
    const TColor arrowColour = paper ? CheckColor(GetGridColor()) : GetGridColor();
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FontStyle());
    dc.SelectObject(font);
    const TColor oldText = dc.SetTextColor(textColour);
    const double mean = sum / marks;
    const int x = Trunc(vo.x + kMeanArrowVelocity * velocity->HorizontalScale());
    const int y = Trunc(vo.y - mean * velocity->VerticalScale());
    TGraphArrow(x, vo.y, x, y, arrowColour, true, true).Display(dc);
    char text[32];
    std::snprintf(text, sizeof text, "%4.1lf", mean);
    const int h = dc.GetTextExtent(text).cy;
    // Centres the text on the arrow: from 350 to 150 with a text height of 20 it starts at 260 and
    // spans 260 to 240, around 250.
    dc.TextOut(x, vo.y + (y - vo.y) / 2 + h / 2, text);
    dc.SetTextColor(oldText);
    dc.RestoreFont();
}

// Inverts the cursors on the window directly, without a repaint. Nothing happens before the graph
// or the window exists.
void TJVA_XYView::MoveCursors(unsigned sample) {
    if (!Graph || !GetHandle()) {
        return;
    }
    std::unique_ptr<OWL::TDC> dc(NewClientDC());
    Graph->UpdateDisplay(sample, dc.get());
}

// ---- Events ----------------------------------------------------------------------------

void TJVA_XYView::EvSize(UINT sizeType, const OWL::TSize& size) {
    if (!clydocvw::PassSize(*this, sizeType, size)) {
        return;
    }
    const OWL::TRect client = GetClientRect();
    // An unchanged client size keeps the graph, and with it any paced drawing in progress.
    if (client.Width() == ClientRect.Width() && client.Height() == ClientRect.Height()) {
        return;
    }
    // The panel origins and scales are fixed when the graph is built, so a new size needs a new
    // graph.
    ResetGraph();
    ClientRect = client;
    Invalidate(false);
}

void TJVA_XYView::EvRButtonUp(UINT, const TPoint&) {
    if (Parent) {
        Parent->SendMessage(WM_COMMAND, clydocvw::CM_ADDVIEW, 0);
    }
}

void TJVA_XYView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    case VK_ESCAPE:
        EndPacedDrawing();
        return;
    case VK_APPS: {
        OWL::TrackContextMenu(*this, clyjvavw::Module(), clyjvavw::kJVAXYViewMenu);
        return;
    }
    default:
        OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
    }
}

// Stopping the timer comes first, so no further step is drawn over the finished picture. The marks
// are drawn here because the path did not reach its own end.
void TJVA_XYView::EndPacedDrawing() {
    if (!SlowDrawing.IsRunning()) {
        return;
    }
    SlowDrawing.Stop();
    RawDataFile* recording = Recording();
    if (!Graph || !recording) {
        return;
    }
    // The path ends where it stands; the arrows and marks complete the picture.
    std::unique_ptr<OWL::TDC> dc(NewClientDC());
    dc->SetBkMode(TRANSPARENT);
    Graph->EndPacedData(*dc);
    DrawVibrationMarks(*dc, *recording);
}

// Reports the background as erased, since Graph->Show paints it; erasing here as well would make
// the window flicker.
bool TJVA_XYView::EvEraseBkgnd(HDC) {
    return true;
}

LRESULT TJVA_XYView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyViewToClipboard(MdiClientOf(Parent), this, static_cast<int>(width),
                               static_cast<int>(height));
}

// ---- Notifications ---------------------------------------------------------------------

bool TJVA_XYView::VnDataChanged(LPARAM) {
    Invalidate(true);
    return true;
}

bool TJVA_XYView::VnCommit(LPARAM) {
    return true;
}

bool TJVA_XYView::VnRevert(LPARAM) {
    Invalidate(true);
    return true;
}

// ---- Commands --------------------------------------------------------------------------

void TJVA_XYView::CmGrid() {
    // The grid is no part of the stored geometry, so the existing graph is kept and only told of
    // the change.
    Grid = !Grid;
    if (Graph) {
        Graph->Grid(Grid);
    }
    Invalidate(true);
}

void TJVA_XYView::CmEnableGrid(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, Grid);
}

// Only records the request; the paint that follows starts the paced drawing. A divisor of 4 draws
// at a quarter of real time.
void TJVA_XYView::CmSlowRedraw(int divisor) {
    SlowDown = divisor;
    PacedOnce = true;
    Invalidate(true);
}

// The 20X command is mapped to 0 and so ignored, like a command that yields no positive scale.
// Without a graph the factor is just stored for the next one built.
void TJVA_XYView::CmScale(unsigned command) {
    // The X-Y views offer the scales up to 10X.
    const double scale =
        command == clydocvw::CM_VERTICALSCALE20 ? 0.0 : clydocvw::VerticalScaleOfCommand(command);
    if (scale <= 0.0) {
        return;
    }
    ScaleFactor = scale;
    if (Graph) {
        ResetGraph();
        Invalidate(true);
    }
}

void TJVA_XYView::CmEnableScale(OWL::TCommandEnabler& ce, double scale) {
    // Compared with a tolerance, because equal scales may differ in the last digits as
    // floating-point values.
    OWL::SetChecked(ce, std::fabs(ScaleFactor - scale) < 0.001);
}

void TJVA_XYView::CmEnableVerticalScale(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

void TJVA_XYView::CmCopy() {
    Hourglass(true);
    CopyClientToClipboard(*this);
    Hourglass(false);
}

void TJVA_XYView::CmEnableCopy(OWL::TCommandEnabler& ce) {
    ce.Enable(Graph != nullptr);
}

void TJVA_XYView::CmSaveAsImage() {
    SaveAsImage(MdiClientOf(Parent), this, GetViewName());
}

void TJVA_XYView::CmShowSlant() {
    // The slant is shown while this flag is off. The data set reads it in its constructor, so the
    // graph has to be rebuilt for the change to appear.
    SpecialLicense(!SpecialLicense());
    ResetGraph();
    Invalidate(true);
}

void TJVA_XYView::CmEnableShowSlant(OWL::TCommandEnabler& ce) {
    RawDataFile* recording = Recording();
    // Quick scans cannot show the slant, so the command is disabled for them; without a recording
    // it stays available.
    ce.Enable(!recording || recording->QuickScan() == 0);
    OWL::SetChecked(ce, !SpecialLicense());
}
