/*
 * Shows jaw tracking with a row of EMG bars for bite registration and records the positions marked
 * there. The view creates its graph on the first Show that finds a recording, and the graph
 * replaces the base data set with one that owns the bars. Live samples and EMG levels pass from
 * the view through the graph to that data set, while marks are also written to the document or its
 * recording. Many calls do nothing until the graph exists, but SaveEMGLevels remembers its levels
 * and Show replays them.
 */
#include "views/egn/BiteRegView.h"

#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/DC.h"
#include "platform/owl/Exception.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/WinMessages.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/TimeLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using OWL::TPoint;

namespace {

constexpr UINT kAppStringBiteRegistration = 1078;
constexpr int kMarkedPositionTypes = 4;

int Trunc(double v) {
    return static_cast<int>(v);
}

} // namespace

// ---- Data set ----------------------------------------------------------------------------

TBiteRegDataSet::TBiteRegDataSet(RawDataFile* recording, double* scales, TPoint p1, TPoint p2,
                                 TPoint p3, TTimeLine* timeLine, OWL::TColor* colours, int n,
                                 const ChannelRecord* channels, int fullScale, int ticks)
    : TXYDataSet(recording, scales, p1, p2, p3, timeLine, colours, false, false),
      EMGCount(std::clamp(n, 0, MaxEMGChannels)) {
    // Each bar is an eighth of the plot height, and the row is centred across the width. With a
    // height of 800, an origin y of 0 and no time line, e is 100, so the bars reach from 70 up to
    // 170.
    const int e = (p3.y - p2.y) / 8;
    int left = (p3.x - BarPitch * EMGCount) / 2;
    int right = left + BarWidth;
    const int lineBottom = timeLine ? timeLine->Area().bottom : 0;
    const int top = Trunc(lineBottom + p2.y + 1.7 * e);
    const int bottom = top - e;
    for (int i = 0; i < EMGCount; ++i) {
        const ChannelRecord& channel = channels[i];
        const int number = channel.ChannelNumber();
        // Colours are looked up by channel number, not by bar index; a number outside 0 to 26, or
        // a missing table, gives white.
        const OWL::TColor colour =
            colours && number >= 0 && number < 27 ? colours[number] : OWL::TColor(255, 255, 255);
        Indicators[i] = std::make_unique<clyegnvw::TEMGIndicator>(
            OWL::TRect(left, top, right, bottom), channel.ChannelLabel(), colour, fullScale, ticks,
            clyegnvw::TEMGIndicator::ReadingStarts);
        EMGLabels[i] = channel.ChannelLabel();
        left += BarPitch;
        right += BarPitch;
    }
}

TBiteRegDataSet::~TBiteRegDataSet() = default;

void TBiteRegDataSet::StartDisplay(OWL::TDC& dc, bool recompute) {
    // The base draws first, then the bars go on top. Draw leaves them empty, so after a repaint
    // they show a level again only with the next UpdateEMGLevels.
    TXYDataSet::StartDisplay(dc, recompute);
    if (EMGCount <= 0) {
        return;
    }
    OWL::TFont font(FontName(), std::abs(FontSize()) + 2, 0, 0, 0, 400);
    dc.SelectObject(font);
    for (int i = 0; i < EMGCount; ++i) {
        Indicators[i]->Draw(dc);
    }
    dc.RestoreFont();
}

// Stores the levels under a row and makes them the marker lines. The bars hold a single marker
// each, so the latest call decides what is shown, whichever row it names. The array must hold
// EMGCount values.
void TBiteRegDataSet::SetEMGLevels(const float* levels, int row) {
    if (row < 0 || row >= 8) {
        return;
    }
    for (int i = 0; i < EMGCount; ++i) {
        Indicators[i]->MarkerLevel = levels[i];
        ZQVLevels[row][i] = levels[i];
        Data->SetBiteRegEMGLabel(i, EMGLabels[i].c_str());
    }
    // The recording is handed a scratch copy, which keeps the caller's const array out of its
    // reach.
    std::vector<float> copy(levels, levels + EMGCount);
    Data->SaveEMGLevels(static_cast<MarkedPositionType>(row), copy.data(), EMGCount);
}

void TBiteRegDataSet::UpdateEMGLevels(const float* levels, OWL::TDC* dc) {
    // Without a DC from the caller the realtime one is used; when neither exists the update is
    // dropped.
    OWL::TDC* target = dc ? dc : RealtimeDC;
    if (!target) {
        return;
    }
    const OWL::TColor oldText = target->SetTextColor(IsPrinterDC(*target) ? OWL::TColor::White : GetGridColor());
    const OWL::TColor oldBack = target->SetBkColor(GetBackgroundColor());
    OWL::TFont font(FontName(), std::abs(FontSize()), 0, 0, 0, 700);
    target->SelectObject(font);
    // Catching here lets the font and colours below be restored even when a bar fails; the bars
    // after it wait for the next update.
    try {
        for (int i = 0; i < EMGCount; ++i) {
            CurrentLevels[i] = levels[i];
            Indicators[i]->DrawLevel(*target, levels[i]);
        }
    } catch (const OWL::TXOwl&) {
        // A failed drawing of one update is not worth stopping the live display.
    }
    target->RestoreFont();
    target->SetBkColor(oldBack);
    target->SetTextColor(oldText);
}

bool TBiteRegDataSet::AddZQVMarker(const float* levels, int count) {
    // The number of stored positions is also the index of the new one: with three stored it
    // becomes 3. Indexes end at 7, so a ninth position is refused.
    const int k = Data->GetNumZQVPositions();
    if (k >= 8 || k < 0) {
        return false;
    }
    short position[3] = {static_cast<short>(OffsetVertical), static_cast<short>(OffsetAP),
                         static_cast<short>(OffsetLateral)};
    // The marker is placed before anything is saved, so a refusal by the base leaves the recording
    // and ZQVLevels unchanged.
    if (!TXYDataSet::AddZQVMarker(k, position)) {
        return false;
    }
    const int n = std::clamp(count, 0, 8);
    std::vector<float> copy(levels, levels + n);
    Data->SaveZQVEMGPosition(static_cast<short>(k), position, copy.data(), n);
    std::copy_n(levels, n, ZQVLevels[k]);
    return true;
}

// ---- Graph -------------------------------------------------------------------------------

TBiteRegGraph::TBiteRegGraph(int x, int y, int originX, int originY, int width, int height,
                             RawDataFile* file, double* scales, OWL::TColor* colours, int n,
                             const ChannelRecord* channels, int fullScale, int ticks)
    : TXYGraph(x, y, originX, originY, width, height, file, scales, colours, true, true) {
    // The base constructor has already made a plain data set. It is destroyed before its
    // replacement is built, so the two never exist side by side on the same recording.
    DataSet.reset();
    DataSet = std::make_unique<TBiteRegDataSet>(file, scales, TPoint(x, y), TPoint(originX, originY),
                                                TPoint(width, height), TimeLine.get(), colours, n,
                                                channels, fullScale, ticks);
    DataLimits(0, file->SampleTotal(), true);
    // A stored 0 means no line (cleared or never placed), not a line at the zero level.
    const double m = file->GetMarkedVerticalPosition();
    TDataChannel* sagittal = DataSet->SagittalChannel();
    if (sagittal && m != 0.0) {
        // Reverses the conversion in EvRButtonUp. With the origin at 300 and a scale of 2, a
        // stored 50 gives 300 - 100 = 200, the y of the original click.
        HorizontalLine = Trunc(sagittal->Origin().y + sagittal->VerticalScale() * (-m));
    }
}

TBiteRegDataSet* TBiteRegGraph::GetBiteRegDataSet() const {
    // The cast holds because the constructor installs a TBiteRegDataSet.
    return static_cast<TBiteRegDataSet*>(DataSet.get());
}

void TBiteRegGraph::Show(OWL::TDC& dc) {
    TXYGraph::Show(dc);
    if (HorizontalLine <= 0) {
        return;
    }
    const bool paper = dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
    OWL::TPen pen(paper ? OWL::TColor::Black : GetGridColor(), 0, PS_DOT);
    dc.SelectObject(pen);
    // HorizontalLine is a mouse y, counted downward, while the graph's y grows upward. In a graph
    // 600 high, a click at 200 is drawn at 400.
    dc.MoveTo(0, GraphHeight - HorizontalLine);
    dc.LineTo(GraphWidth, GraphHeight - HorizontalLine);
    dc.RestorePen();
}

// ---- Clear-markers dialog ----------------------------------------------------------------

TClearMarkerDialog::TClearMarkerDialog(OWL::TWindow* parent, TClearMarkerStruct* data)
    : OWL::TDialog(parent, DialogId, &clyegnvw::Module()) {
    // The parent dialog owns the boxes. Transfer walks them in the order they are created, so this
    // order must match the members of TClearMarkerStruct.
    for (int i = 0; i < 6; ++i) {
        auto* box = new OWL::TCheckBox(this, FirstBoxId + i, &clyegnvw::Module());
        box->EnableTransfer();
    }
    SetTransferBuffer(data);
}

void TClearMarkerDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    MoveDialog(Parent, this, SWP_SHOWWINDOW);
}

// ---- View --------------------------------------------------------------------------------

namespace {

// Binds a fixed scale to the shared enabler, so one method serves all four menu items.
OWL::TResponseTableEntry BiteScaleEnabler(UINT id, double scale) {
    return OWL::OnCommandEnableWith(id, &TBiteRegView::CmEnableBiteScale, scale);
}

} // namespace

const OWL::TResponseTable<TBiteRegView> TBiteRegView::ResponseTable{
    {&TXYView::ResponseTable},
    {
        OWL::OnCommandEnable(clydocvw::CM_VERTICALSCALEMENU, &TBiteRegView::CmEnableBiteVerticalScale),
        BiteScaleEnabler(clydocvw::CM_VERTICALSCALE1, 1.0),
        BiteScaleEnabler(clydocvw::CM_VERTICALSCALE2, 2.0),
        BiteScaleEnabler(clydocvw::CM_VERTICALSCALE5, 5.0),
        BiteScaleEnabler(clydocvw::CM_VERTICALSCALE10, 10.0),
    }};

TBiteRegView::TBiteRegView(TDataDocument& doc, int n, const ChannelRecord* channels,
                           float fullScale, int ticks, OWL::TWindow* parent)
    : TXYView(doc, parent), EMGCount(std::clamp(n, 0, TBiteRegDataSet::MaxEMGChannels)),
      FullScale(fullScale), Ticks(ticks) {
    // The records are copied, so the caller's array need not outlive the constructor. It must hold
    // at least as many entries as the clamped count.
    for (int i = 0; i < EMGCount && channels; ++i) {
        Channels[i] = channels[i];
    }
    if (!channels) {
        EMGCount = 0;
    }
}

TBiteRegView::~TBiteRegView() = default;

const char* TBiteRegView::GetViewName() {
    static char name[41];
    const std::string text = clydocvw::LoadAppString(kAppStringBiteRegistration);
    // strncpy adds no terminator when the text has 40 characters or more, hence the explicit one.
    // The buffer is static and is rewritten by each call.
    std::strncpy(name, text.c_str(), 40);
    name[40] = '\0';
    return name;
}

TBiteRegGraph* TBiteRegView::GetBiteRegGraph() const {
    return static_cast<TBiteRegGraph*>(Graph);
}

void TBiteRegView::Show(OWL::TDC& dc) {
    RawDataFile* data = Document->GetData();
    if (!Graph && data) {
        double scales[16];
        DocumentScales(*Document, scales);
        const OWL::TRect client = GetClientRect();
        ClientWidth = client.Width();
        ClientHeight = client.Height();
        auto* graph = new TBiteRegGraph(0, 0, GraphOrigin.x, GraphOrigin.y, ClientWidth,
                                        ClientHeight, data, scales, GlobalGraphColors(), EMGCount,
                                        Channels, static_cast<int>(FullScale), Ticks);
        Graph = graph;
        // Levels may have been saved before there was a graph. The most recent row is held back
        // and replayed last, because the last SetEMGLevels call sets the visible markers: with
        // rows 0 and 2 saved and 0 the latest, 2 goes first.
        for (int t = 0; t < kMarkedPositionTypes; ++t) {
            if (RowSaved[t] && t != LastSavedRow) {
                graph->GetBiteRegDataSet()->SetEMGLevels(SavedLevels[t], t);
            }
        }
        if (LastSavedRow >= 0) {
            graph->GetBiteRegDataSet()->SetEMGLevels(SavedLevels[LastSavedRow], LastSavedRow);
        }
    }
    if (!Graph) {
        return;
    }
    // Only a DC that belongs to a window stops slow drawing; output to another device leaves it
    // running.
    if (dc.GetWindow()) {
        SlowDrawing.Stop();
    }
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    Graph->Grid(GridShown);
    Graph->Show(dc);
    Graph->InitializeData(dc, true);
    DrawGraphData(Graph, dc, SlowArmed ? SlowDivisor : 0, {});
    dc.SetBkMode(oldMode);
    // Slow drawing is armed for one pass, so the next Show passes a divisor of 0.
    SlowArmed = false;
}

// ---- Live interface ----------------------------------------------------------------------

void TBiteRegView::Start_Realtime_Mode() {
    // Before the first successful Show there is no graph, so the call is ignored and Live stays
    // false.
    if (!Graph) {
        return;
    }
    Graph->Start_Realtime_Mode(NewClientDC());
    Live = true;
}

void TBiteRegView::End_Realtime_Mode() {
    if (!Graph) {
        return;
    }
    Graph->End_Realtime_Mode();
    Live = false;
}

bool TBiteRegView::UpdateDisplay(unsigned short vertical, unsigned short ap, unsigned short lateral) {
    if (!Graph) {
        return false;
    }
    // Serializes this drawing with other holders of DrawLock; being recursive, the mutex also
    // admits a thread that already holds it.
    std::lock_guard<std::recursive_mutex> lock(DrawLock);
    Graph->UpdateDisplay(vertical, ap, lateral, 0.0, nullptr);
    return true;
}

void TBiteRegView::UpdateEMGDisplay(const float* levels, OWL::TDC* dc) {
    if (!Graph || !levels) {
        return;
    }
    GetBiteRegGraph()->GetBiteRegDataSet()->UpdateEMGLevels(levels, dc);
}

void TBiteRegView::ZeroPoint(unsigned short vertical, unsigned short ap, unsigned short lateral) {
    if (Graph) {
        Graph->ZeroPoint(vertical, ap, lateral);
    }
}

void TBiteRegView::MarkCurrentPosition(MarkedPositionType type) {
    if (!Graph) {
        return;
    }
    int vertical = 0;
    int ap = 0;
    int lateral = 0;
    // The graph fills in the three coordinates, and the document then stores those same values
    // under the type.
    Graph->MarkCurrentPosition(type, vertical, ap, lateral);
    Document->MarkEGNPosition(type, vertical, ap, lateral);
    Invalidate(false);
}

void TBiteRegView::SaveEMGLevels(const float* levels, int type) {
    if (!levels || type < 0 || type >= kMarkedPositionTypes) {
        return;
    }
    // Remembered even without a graph, so that Show can replay the row later. Types run from 0 to
    // 3, and levels must hold EMGCount values.
    RowSaved[type] = true;
    LastSavedRow = type;
    std::copy_n(levels, EMGCount, SavedLevels[type]);
    if (Graph) {
        GetBiteRegGraph()->GetBiteRegDataSet()->SetEMGLevels(levels, type);
    }
}

void TBiteRegView::MarkZQVPosition(const float* levels) {
    if (!Graph || !levels) {
        return;
    }
    // The document becomes dirty only when the marker was accepted. Unlike SaveEMGLevels, nothing
    // is remembered here for a later graph.
    if (GetBiteRegGraph()->GetBiteRegDataSet()->AddZQVMarker(levels, EMGCount)) {
        Document->SetDirty(true);
        Invalidate(false);
    }
}

void TBiteRegView::MarkZQVEdgePosition() {
    RawDataFile* data = Document->GetData();
    if (!Graph || !data) {
        return;
    }
    int vertical = 0;
    int ap = 0;
    int lateral = 0;
    Graph->SetZQVEdgePosition(vertical, ap, lateral);
    data->MarkZQVEdgePosition(vertical, ap, lateral);
    Document->SetDirty(true);
    Invalidate(false);
}

void TBiteRegView::ZeroToZQVEdgePosition() {
    if (Graph) {
        Graph->ZeroToZQVEdgePosition();
    }
}

void TBiteRegView::SetTargetPoint() {
    if (!Graph) {
        return;
    }
    const int c = GetSystemMetrics(SM_CYCURSOR);
    // Turns the mouse y into the graph's upward y and shifts it by half the cursor height. With a
    // range of 600, a cursor height of 32 and the mouse at 200, this is 600 + 16 - 200 + 1 = 417.
    TPoint target(LastMouse.x, Graph->YRange() + c / 2 - LastMouse.y + 1);
    Graph->SetTargetPoint(target);
    Invalidate(false);
}

void TBiteRegView::SetShimbashiMeasurements(float number, float toothWidth, float goldenVertical) {
    RawDataFile* data = Document->GetData();
    if (!data) {
        return;
    }
    // The values go straight into the recording, so this works without a graph.
    data->SetShimbashiNumber(number);
    data->SetZQVToothWidth(toothWidth);
    data->SetZQVGoldenVertical(goldenVertical);
    Document->SetDirty(true);
    Invalidate(false);
}

void TBiteRegView::ClearMarkers() {
    // The dialog keeps a pointer to this struct, which therefore has to live until Execute
    // returns.
    TClearMarkerStruct choice;
    TClearMarkerDialog dialog(this, &choice);
    if (dialog.Execute() != IDOK) {
        return;
    }
    ApplyClearMarkers(choice);
}

// Applies each choice independently. Parts that live in the recording are reset even without a
// graph, and those resets mark the document dirty; removing the target point touches the graph
// alone.
void TBiteRegView::ApplyClearMarkers(const TClearMarkerStruct& choice) {
    RawDataFile* data = Document->GetData();
    if (data) {
        if (choice.TargetPosition && Graph) {
            TPoint none(-1, -1);
            Graph->SetTargetPoint(none);
        }
        if (choice.MarkedPosition) {
            // Type 3 is cleared by this choice; types 0 to 2 belong to the EMG level choice below.
            Document->MarkEGNPosition(MarkedPositionType(3), 0, 0, 0);
            Document->SetDirty(true);
        }
        if (choice.EMGLevelMarkers) {
            for (int t = 0; t < 3; ++t) {
                Document->MarkEGNPosition(static_cast<MarkedPositionType>(t), 0, 0, 0);
            }
            // The count is read once, before deletion shrinks it. Deleting index 0 each time
            // relies on the next marker moving into that place.
            const int count = data->GetNumZQVPositions();
            for (int i = 0; i < count; ++i) {
                data->DeleteZQVMarker(0);
            }
            if (Graph) {
                Graph->GetDataSet()->RefeshMarkers();
            }
            Document->SetDirty(true);
        }
        if (choice.EdgePosition) {
            data->MarkZQVEdgePosition(0, 0, 0);
            Document->SetDirty(true);
        }
        if (choice.ShimbashiMeasurement) {
            data->SetShimbashiNumber(0);
            data->SetZQVToothWidth(0);
            data->SetZQVGoldenVertical(0);
            Document->SetDirty(true);
        }
        if (choice.HorizontalLine) {
            // Zero means no line both in the recording and in the graph, so the line stays away
            // when a graph is built again.
            data->MarkVerticalPosition(0);
            if (Graph) {
                GetBiteRegGraph()->AddHorizontalLine(0);
            }
            Document->SetDirty(true);
        }
    }
    Invalidate(false);
}

// ---- Events and enablers -----------------------------------------------------------------

void TBiteRegView::EvRButtonUp(UINT, const TPoint& p) {
    RawDataFile* data = Document->GetData();
    TDataChannel* sagittal = Graph ? Graph->SagittalChannel() : nullptr;
    if (!sagittal || !data) {
        return;
    }
    GetBiteRegGraph()->AddHorizontalLine(p.y);
    const TPoint o = sagittal->Origin();
    // The click is stored as a distance from the sagittal origin divided by the scale, not as a
    // pixel, so a graph with another size or scale can place it again. Upward is positive: a click
    // at 200 with the origin at 300 and a scale of 2 stores 50.
    const double v = -(p.y - o.y) / sagittal->VerticalScale();
    data->MarkVerticalPosition(static_cast<float>(v));
    Document->SetDirty(true);
    Invalidate(false);
}

void TBiteRegView::EvSize(UINT sizeType, const OWL::TSize& size) {
    // Live drawing ends before the base handles the new size. It is not resumed here;
    // Start_Realtime_Mode has to be called again.
    if (Live) {
        End_Realtime_Mode();
    }
    TXYView::EvSize(sizeType, size);
}

void TBiteRegView::CmEnableBiteVerticalScale(OWL::TCommandEnabler& ce) {
    // The scale menu is locked while live drawing runs; with no graph it stays enabled.
    ce.Enable(!(Graph && Graph->IsRealtime()));
}

void TBiteRegView::CmEnableBiteScale(OWL::TCommandEnabler& ce, double scale) {
    // The check mark follows the current scale even while the item is disabled.
    ce.SetCheck(IsCurrentScale(scale) ? OWL::TCommandEnabler::Checked
                                      : OWL::TCommandEnabler::Unchecked);
    ce.Enable(!(Graph && Graph->IsRealtime()));
}
