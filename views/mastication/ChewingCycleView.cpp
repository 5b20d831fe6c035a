/*
 * Draws the averaged muscle curves of one analysis, reads them out at a line cursor and turns them
 * into clipboard text. Show builds the TACCGraph when CycleGraph is null; handlers that change its
 * size, scales or time axis call ForgetGraph and invalidate, so the next paint rebuilds it.
 * CycleTime must stay equal to the graph's time span, because CursorOffset uses it to map times to
 * pixels. A negative CursorTime means there is no cursor. Copying at the cursor goes out as a
 * document notification and comes back through VnCopyValues.
 */
#include "views/mastication/ChewingCycleView.h"

#include "data/RawDataFile.h"
#include "docview/ClipboardText.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/PictureExport.h"
#include "docview/ViewResources.h"
#include "docview/ViewSizing.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/win/WinMessages.h"
#include "views/mastication/ACCGraph.h"
#include "views/mastication/FiniteValues.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/ValueText.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/DocumentTree.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace clychwvw;

namespace {

// The graph's left edge (the time axis starts here) and the lower end of
// the cursor line.
constexpr int kGraphLeft = 70;
constexpr int kGraphBottom = 40;
// Five units below the bottom edge given to the graph, so the cursor line runs a little past it.
constexpr int kCursorBottom = 35;
constexpr int kMaxMuscles = TEMGMasticationDocument::kMaxMuscles;

// A response table entry that hands the command's id to the handler.
OWL::TResponseTableEntry CommandWithId(UINT id, void (TChewingCycleView::*handler)(UINT)) {
    // The id goes in twice: once as the command to match, once as the argument the handler
    // receives.
    return OWL::OnCommandWith(id, handler, id);
}

// The scale commands share one enabler, which tells them apart by ce.GetId().
OWL::TResponseTableEntry EnablerWithId(UINT id) {
    return OWL::OnCommandEnable(id, &TChewingCycleView::CeVerticalScale);
}

// The time span of the graph's axis for an analysis (see TACCGraph).
double AxisSpan(const TEMGMasticationDocument* doc) {
    // Without an analysis or a mean length the span is 1000. The result is therefore at least 1,
    // and CursorOffset can divide by it.
    const int length = doc ? doc->MeanCycleLength() : 0;
    return length < 1 ? 1000.0 : static_cast<double>(length);
}

// The muscles' values separated by tabs, no tab after the last.
template <class Value> std::string TabSeparated(int count, const char* format, Value value) {
    // Three values give "a\tb\tc"; a count of zero gives an empty text. The type returned by value
    // must suit the format.
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += "\t";
        text += FormatText(format, value(i));
    }
    return text;
}

// The analysis's parent as the trace document the view belongs to.
TDataDocument& TraceDocument(TEMGMasticationDocument& doc) {
    // The cast is to a reference, so a parent of another type throws std::bad_cast instead of
    // giving a null document. This runs while the base class is being constructed, before the view
    // has members of its own.
    if (TEMG_RMSDocument* rms = doc.GetRMSDocument())
        return *rms;
    return dynamic_cast<TDataDocument&>(*doc.GetParentDoc());
}

} // namespace

// Every copy item needs its own entry here. Eight ids are listed for the averages and eight for
// the SDs, so kMaxMuscles cannot grow past eight without more entries.
const OWL::TResponseTable<TChewingCycleView> TChewingCycleView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnViewNotify(OWL::vnViewClosed, &TSweepView::VnViewClosed),
        OWL::OnViewNotify(TEMGMasticationDocument::kCycleToggled,
                          &TChewingCycleView::VnCycleChanged),
        OWL::OnViewNotify(TEMGMasticationDocument::kAnalysisChanged,
                          &TChewingCycleView::VnDataChanged),
        OWL::OnViewNotify(vnScaleChanged, &TChewingCycleView::VnScaleChanged),
        OWL::OnViewNotify(vnChewCursorTime, &TChewingCycleView::VnCursorTime),
        OWL::OnViewNotify(vnChewCopyAtCursor, &TChewingCycleView::VnCopyValues),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TSweepView::CmSaveAsImage),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TSweepView::EvCopyView),
        OWL::OnCommand(CM_ACC_COPYLABELS, &TChewingCycleView::CmCopyLabels),
        CommandWithId(CM_ACC_COPYAVERAGES + 0, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYAVERAGES + 1, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYAVERAGES + 2, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYAVERAGES + 3, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYAVERAGES + 4, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYAVERAGES + 5, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYAVERAGES + 6, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYAVERAGES + 7, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYSDS + 0, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYSDS + 1, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYSDS + 2, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYSDS + 3, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYSDS + 4, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYSDS + 5, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYSDS + 6, &TChewingCycleView::CmCopyData),
        CommandWithId(CM_ACC_COPYSDS + 7, &TChewingCycleView::CmCopyData),
        CommandWithId(clydocvw::CM_VERTICALSCALEPOINT5, &TChewingCycleView::CmVerticalScale),
        CommandWithId(clydocvw::CM_VERTICALSCALE1, &TChewingCycleView::CmVerticalScale),
        CommandWithId(clydocvw::CM_VERTICALSCALE2, &TChewingCycleView::CmVerticalScale),
        CommandWithId(clydocvw::CM_VERTICALSCALE5, &TChewingCycleView::CmVerticalScale),
        CommandWithId(clydocvw::CM_VERTICALSCALE10, &TChewingCycleView::CmVerticalScale),
        CommandWithId(clydocvw::CM_VERTICALSCALE20, &TChewingCycleView::CmVerticalScale),
        EnablerWithId(clydocvw::CM_VERTICALSCALEPOINT5),
        EnablerWithId(clydocvw::CM_VERTICALSCALE1),
        EnablerWithId(clydocvw::CM_VERTICALSCALE2),
        EnablerWithId(clydocvw::CM_VERTICALSCALE5),
        EnablerWithId(clydocvw::CM_VERTICALSCALE10),
        EnablerWithId(clydocvw::CM_VERTICALSCALE20),
        OWL::OnCommandEnable(clydocvw::CM_VERTICALSCALEMENU, &TSweepView::CmScalePopupEnable),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TSweepView::CmCopy),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TChewingCycleView::CeCopyPicture),
        OWL::OnCommand(CM_ACPSWP_COPYACP, &TChewingCycleView::CmCopyACP),
        OWL::OnCommandEnable(CM_ACPSWP_COPYACP, &TChewingCycleView::CeCopyACP),
        OWL::OnCommand(CM_ACPSWP_TILE, &TChewingCycleView::TileViews),
    }};

TChewingCycleView::TChewingCycleView(TEMGMasticationDocument& doc, OWL::TWindow* parent)
    : TCycleTimeSweepView(TraceDocument(doc), &doc, parent, kGraphLeft), Doc(&doc),
      RMSDoc(&TraceDocument(doc)) {
    // The cursor is a line at the mouse; there is no zoom view to feed and
    // none of the sweep's keys.
    ZoomWidth = 1;
    LoadsViewAccelerators = false;
    // The same function is used again in VnDataChanged, so the two values can be compared
    // directly.
    CycleTime = AxisSpan(Doc);
    SetViewMenu(new OWL::TMenuDescr(kChewingCycleViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
    // One pair of copy items per muscle in "Copy to Clipboard".
    OWL::TMenuDescr* menu = GetViewMenu();
    // Relies on the menu's layout: the first submenu holds the options, and its item at position 1
    // is the copy submenu. If either is missing, no items are added and the rest of the menu still
    // works.
    HMENU options = menu && menu->GetHandle() ? ::GetSubMenu(menu->GetHandle(), 0) : nullptr;
    HMENU copies = options ? ::GetSubMenu(options, 1) : nullptr;
    if (copies) {
        OWL::TMenu popup(copies);
        const int muscles = std::clamp(Doc->NumberOfMuscles(), 0, kMaxMuscles);
        // The averages of every muscle come first, then the SDs. The item's offset from its base
        // id is the muscle number that CurveText recovers.
        for (int i = 0; i < muscles; ++i)
            popup.AppendMenu(MF_STRING, CM_ACC_COPYAVERAGES + static_cast<UINT>(i),
                             FormatText("Copy %s Averages", Doc->ChannelLabel(i)).c_str());
        for (int i = 0; i < muscles; ++i)
            popup.AppendMenu(MF_STRING, CM_ACC_COPYSDS + static_cast<UINT>(i),
                             FormatText("Copy %s SDs", Doc->ChannelLabel(i)).c_str());
    }
}

TChewingCycleView::~TChewingCycleView() {
    delete CycleGraph;
}

const char* TChewingCycleView::StaticName() {
    // The buffer is shared by all calls, so the returned pointer stays valid but its text is
    // loaded afresh each time.
    static char name[40];
    const std::string text = clydocvw::LoadAppString(IDS_CHEWING_CYCLE_VIEW_NAME);
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    // strncpy writes no terminator when the name fills the 39 characters it may copy.
    name[sizeof(name) - 1] = '\0';
    return name;
}

const char* TChewingCycleView::GetViewName() {
    return StaticName();
}

void TChewingCycleView::ForgetGraph() {
    delete CycleGraph;
    // Null is the signal for Show to build a new graph, and CeCopyPicture disables copying while
    // it holds.
    CycleGraph = nullptr;
}

// ---- Painting --------------------------------------------------------------------------------

void TChewingCycleView::Show(OWL::TDC& dc) {
    const OWL::TRect client = GetClientRect();
    if (!CycleGraph) {
        double scales[16];
        RawDataFile* trace = RMSDoc->GetData();
        for (int slot = 0; slot < 16; ++slot) {
            // A missing recording counts as magnification 1 for every slot.
            const double magnification =
                trace ? RawDataFile::GainToMagnification(trace->ChannelGain(slot)) : 1.0;
            scales[slot] = chewvalues::Ratio(RMSDoc->Scale(slot), magnification);
        }
        // The client size, scales and colours are handed over once, here. A change of size or
        // scale therefore needs a new graph, not just a repaint.
        CycleGraph = new TACCGraph(Doc, kGraphLeft, kGraphBottom, client.right, client.bottom,
                                   scales, GlobalGraphColors());
    }
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    CycleGraph->Show(dc);
    dc.SetBkMode(oldMode);
    // The cursor belongs to the screen; a printed graph is drawn without it.
    if (ZoomCursor && !IsPrinter(dc))
        Draw_Cursor(dc);
}

// ---- Cursor ----------------------------------------------------------------------------------

void TChewingCycleView::CreateCursor(int x) {
    delete ZoomCursor;
    // ClientRect is still empty until EvSize has stored a size, so the window is asked directly in
    // that case.
    const OWL::TRect client = ClientRect.right > 0 ? ClientRect : GetClientRect();
    // Equal left and right edges make the rectangle a vertical line at x. The right bound is held
    // at 0 or more, because a negative value would turn into a huge unsigned one.
    ZoomCursor = new TZoomCursor(
        OWL::TRect(x, client.Height(), x, kCursorBottom), static_cast<unsigned>(kGraphLeft + 1),
        static_cast<unsigned>(std::max(0, static_cast<int>(client.right))));
}

void TChewingCycleView::ShowCursorTime(int x, int value) {
    if (!GetHandle())
        return;
    OWL::TClientDC dc(GetHandle());
    OWL::TRect client = GetClientRect();
    SetupDC(dc, client);
    const OWL::TColor background = GetBackgroundColor();
    // This text is drawn outside a paint, so the previous time has to be painted over here or the
    // numbers would pile up as the cursor moves.
    if (!TimeBox.IsEmpty()) {
        OWL::TBrush brush(background);
        OWL::TPen pen(background, 1, PS_SOLID);
        dc.SelectObject(brush);
        dc.SelectObject(pen);
        dc.Rectangle(TimeBox);
        // Pen and brush must leave the DC before the end of this block destroys them.
        dc.RestorePen();
        dc.RestoreBrush();
    }
    TimeBox = OWL::TRect(0, 0, 0, 0);
    const OWL::TColor oldText = dc.SetTextColor(GetGridColor());
    const OWL::TColor oldBk = dc.SetBkColor(background);
    // Four units smaller than the configured size, whichever sign that has: 16 or -16 both give
    // -12. A negative height asks Windows for character height rather than cell height.
    OWL::TFont font(FontName(), -(std::abs(FontSize()) - 4), 0, 0, 0, FW_BOLD);
    dc.SelectObject(font);
    const std::string text = FormatText("%d", value);
    const OWL::TSize size = dc.GetTextExtent(text);
    // Centres the text on the cursor: at x = 200 a text 30 wide starts at 185 and its box ends at
    // 215.
    const int left = x - size.cx / 2;
    dc.TextOut(left, client.bottom, text);
    // With y upward the text hangs down from client.bottom. The box is remembered so that the next
    // call can erase exactly this area.
    TimeBox = OWL::TRect(left, client.bottom - size.cy, left + size.cx, client.bottom);
    dc.RestoreFont();
    dc.SetBkColor(oldBk);
    dc.SetTextColor(oldText);
}

void TChewingCycleView::ShowCursorReadouts(int x) {
    // Rounds to whole milliseconds, 412.6 to 413.
    ShowCursorTime(x, static_cast<int>(CursorTime + 0.5));
    if (CycleGraph)
        CycleGraph->ShowCursorValues(GetHandle(), CursorTime);
}

int TChewingCycleView::CursorOffset(double time, int width) const {
    // With a CycleTime of 800 and a width of 600, time 400 gives 300 and time 900 gives 600. The
    // outer min keeps the rounding from stepping past the edge.
    return std::min(static_cast<int>(std::min(time, CycleTime) * width / CycleTime + 0.5), width);
}

// ---- Mouse and keys --------------------------------------------------------------------------

void TChewingCycleView::EvRButtonUp(UINT, const OWL::TPoint&) {}

void TChewingCycleView::EvKeyDown(UINT key, UINT, UINT) {
    // The base class is not called, so keys other than these two do nothing in this view.
    switch (key) {
    case VK_APPS:
        ShowViewMenuPopup();
        return;
    case VK_F4:
        TileViews();
        return;
    default:
        return;
    }
}

void TChewingCycleView::EvSize(UINT sizeType, const OWL::TSize& size) {
    // PassNewSize compares with the old ClientRect, which is why the new one is stored further
    // down.
    if (!clydocvw::PassNewSize(*this, sizeType, size, ClientRect))
        return;
    // The cursor was built for the old height and right edge. CreateCursor makes a fitting one
    // when next needed.
    delete ZoomCursor;
    ZoomCursor = nullptr;
    ForgetGraph();
    ClientRect = OWL::TRect(0, 0, size.cx, size.cy);
    InvalidateRect(ClientRect, true);
}

// ---- Notifications ---------------------------------------------------------------------------

bool TChewingCycleView::VnCycleChanged(LPARAM) {
    // The graph object is kept and drawn again, without erasing the background first.
    Invalidate(false);
    return true;
}

bool TChewingCycleView::VnDataChanged(LPARAM) {
    // A new average may have another mean cycle length: the time axis and
    // the cursor's scale follow it.
    const double span = AxisSpan(Doc);
    // An exact comparison is enough, as both values are whole milliseconds converted by AxisSpan.
    if (span != CycleTime) {
        CycleTime = span;
        ForgetGraph();
    }
    Invalidate(false);
    return true;
}

bool TChewingCycleView::VnScaleChanged(LPARAM) {
    // The scales were fixed when the graph was built, so it has to go.
    ForgetGraph();
    Invalidate(true);
    return true;
}

// ---- Commands --------------------------------------------------------------------------------

bool TChewingCycleView::IsCurrentScale(double factor) const {
    // With no muscles, or a negative channel index, slot 0 stands in.
    const int position = Doc->NumberOfMuscles() > 0 ? Doc->ChannelIndex(0) : 0;
    // Allows for small differences: a stored 0.5004 still counts as 0.5.
    return std::fabs(factor - RMSDoc->Scale(std::max(0, position))) < 0.001;
}

void TChewingCycleView::CeVerticalScale(OWL::TCommandEnabler& ce) {
    // A scale that matches none of the menu's factors leaves every item unchecked.
    OWL::SetChecked(ce, IsCurrentScale(clydocvw::VerticalScaleOfCommand(ce.GetId())));
}

void TChewingCycleView::CmVerticalScale(UINT id) {
    const double factor = clydocvw::VerticalScaleOfCommand(id);
    if (factor <= 0.0)
        return;
    RMSDoc->ChangeScale(factor);
    // With no graph there is nothing to drop; the next paint builds one with the new scale.
    if (CycleGraph) {
        ForgetGraph();
        Invalidate(true);
    }
}

void TChewingCycleView::CeCopyPicture(OWL::TCommandEnabler& ce) {
    ce.Enable(CycleGraph != nullptr);
}

void TChewingCycleView::CmCopyACP() {
    if (CursorTime < 0.0)
        return;
    // Nothing is copied here. The notification starts at the root document, and VnCopyValues in
    // the cycle view does the copying, so the command works from either view.
    if (OWL::TDocument* root = RootDocument())
        NotifyDocumentTree(*root, vnChewCopyAtCursor, 0);
}

void TChewingCycleView::CeCopyACP(OWL::TCommandEnabler& ce) {
    ce.Enable(CursorTime >= 0.0);
}

// ---- Copying ---------------------------------------------------------------------------------

std::string TChewingCycleView::LabelsText() const {
    const int muscles = std::clamp(Doc->NumberOfMuscles(), 0, kMaxMuscles);
    return TabSeparated(muscles, "%s", [this](int i) {
        const char* label = Doc->ChannelLabel(i);
        // A missing label becomes an empty column, so later labels keep their places.
        return label ? label : "";
    });
}

std::string TChewingCycleView::CurveText(UINT id) const {
    // Checked before the subtraction below, which is unsigned and would wrap for a smaller id.
    if (id < CM_ACC_COPYAVERAGES || id >= CM_ACC_COPYSDS + kMaxMuscles)
        return {};
    // The SD ids must follow directly after kMaxMuscles average ids. With eight muscles, offset 2
    // is the mean curve of muscle 2 and offset 10 its SD curve.
    const int k = static_cast<int>(id - CM_ACC_COPYAVERAGES);
    const bool deviations = k >= kMaxMuscles;
    const int muscle = deviations ? k - kMaxMuscles : k;
    const TACC* acc = muscle < Doc->NumberOfMuscles() ? Doc->GetACC(muscle) : nullptr;
    if (!acc)
        return {};
    const TCycleStats& curve = acc->Curve();
    // The smaller of the two counts, so the curve is not read past its end.
    const int points = std::min(Doc->NumberOfACCPoints(), curve.NumberOfPoints());
    if (deviations)
        return TabSeparated(points, "%5.3lf",
                            [&curve](int j) { return chewvalues::Finite(curve.SD(j)); });
    return TabSeparated(points, "%5.2lf",
                        [&curve](int j) { return chewvalues::Finite(curve.Mean(j)); });
}

std::string TChewingCycleView::CursorValuesText() const {
    if (CursorTime < 0.0 || !Doc->HasACC())
        return {};
    double values[kMaxMuscles] = {};
    Doc->GetACCValues(CursorTime, values);
    double vertical = 0.0;
    double antPost = 0.0;
    double lateral = 0.0;
    // Without a jaw document the three values stay 0 and their columns are still written, so the
    // muscle columns do not shift.
    if (TMasticationDocument* jaw = Doc->GetEGNDoc())
        jaw->GetACPMeasurements(CursorTime, vertical, antPost, lateral);
    const int muscles = std::clamp(Doc->NumberOfMuscles(), 0, kMaxMuscles);
    // One line: time, vertical, anterior-posterior, lateral, then the muscles in whole units. The
    // last tab of the fixed part joins the two halves.
    return FormatText("%d\t%4.1f\t%4.1f\t%4.1f\t", static_cast<int>(CursorTime + 0.5),
                      chewvalues::Finite(vertical), chewvalues::Finite(antPost),
                      chewvalues::Finite(lateral)) +
           TabSeparated(muscles, "%4.0f",
                        [&values](int i) { return chewvalues::Finite(values[i]); });
}

void TChewingCycleView::CopyText(const std::string& text) {
    // Without an average there is nothing to copy: the clipboard keeps
    // what it holds.
    if (text.empty())
        return;
    clydocvw::CopyTextToClipboard(*this, text);
}

void TChewingCycleView::CmCopyLabels() {
    CopyText(LabelsText());
}

void TChewingCycleView::CmCopyData(UINT id) {
    CopyText(CurveText(id));
}

bool TChewingCycleView::VnCopyValues(LPARAM) {
    // Reports the notification as handled even when there was no cursor or average and the
    // clipboard was left alone.
    CopyText(CursorValuesText());
    return true;
}
