/*
 * Draws the EMG channels of a recording, averaged or raw, and writes amplitude figures on them.
 * Painting starts in Show, which has the graph built when there is none, draws it and then puts
 * the labels over it; label positions come from that graph and label values from the shared
 * average document. Most changes work by dropping the graph, so that the next paint builds a new
 * one from the current settings. The display choice and the filter width live in the shared
 * document, so a change to either goes through RedrawRecordingViews to reach the other views of
 * the recording.
 */
#include "views/zqv/ZQVEMGSweepView.h"

#include "views/zqv/ZQVAverageDocument.h"
#include "views/zqv/ZQVViewModule.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphSymbol.h"
#include "docview/InputDialogs.h"
#include "docview/SweepGraph.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/win/WinMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace clyzqvvw;
using clydocvw::LoadAppString;

namespace {

// The kind of view of notification 105 that asks for this view.
constexpr LPARAM kSwitchToAveragedEMGView = 7;
constexpr UINT kKeyA = 65;
constexpr UINT kKeyNumpad1 = 97;
constexpr double kMicrovoltsPerGainUnit = 1600.0;
constexpr int kNoSlot = 255;

// The slot of the first EMG channel (4 to 11) the recording holds; with
// vibration data recorded, channels 8 and 11 carry joint sounds and are
// passed over. kNoSlot when there is none.
int FirstEMGSlot(RawDataFile& recording) {
    const bool vibration = recording.VibrationData();
    for (int number = 4; number <= 11; ++number) {
        if (vibration && (number == 8 || number == 11)) {
            continue;
        }
        const int slot = recording.GetChannelOrder(number);
        if (slot >= 0 && slot < recording.NumberOfChannels()) {
            return slot;
        }
    }
    return kNoSlot;
}

} // namespace

// The table of TEMGSweepView is chained in, so messages not listed here are still looked up there.
const OWL::TResponseTable<TZQV_EMGSweepView> TZQV_EMGSweepView::ResponseTable{
    {&TEMGSweepView::ResponseTable},
    {
        OWL::OnViewNotify(vnScaleChanged, &TZQV_EMGSweepView::VnScaleChanged),
        OWL::OnViewNotify(vnSwitchViewGroup, &TZQV_EMGSweepView::VnSwitchView),
        OWL::OnCommand(clydocvw::CM_ZOOM, &TZQV_EMGSweepView::EvZoom),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TZQV_EMGSweepView::CmSaveImage),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TZQV_EMGSweepView::EvCopyView),
        OWL::OnCommand(CM_FILTERWIDTH, &TZQV_EMGSweepView::CmFilterWidth),
        OWL::OnCommand(CM_AVERAGED, &TZQV_EMGSweepView::CmAveraged),
        OWL::OnCommandEnable(CM_AVERAGED, &TZQV_EMGSweepView::CmAveragedEnable),
    }};

TZQV_EMGSweepView::TZQV_EMGSweepView(TDataDocument& doc, OWL::TWindow* parent)
    : TEMGSweepView(doc, parent) {
    // This is the starting value only: GraphMultiplier may raise it, and CreateGraph halves the
    // result for the raw display.
    Multiplier = 8.0;
    // Bits 4 to 11 are set in 0x0FF0, one for each EMG channel number.
    SetChannelMask(0x0FF0);
    // Every ZQV view of the recording draws the one filtered copy.
    AverageDoc = &TZQVAverageDocument::ForDocument(doc);
    SetViewMenu(new OWL::TMenuDescr(kZQVSweepViewMenu, 0, 0, 1, 0, 0, 0, &clyzqvvw::Module()));
}

TZQV_EMGSweepView::~TZQV_EMGSweepView() = default;

const char* TZQV_EMGSweepView::StaticName() {
    // Static storage starts as zeros and at most 39 characters are copied, so the last byte stays
    // a terminator and a longer string is cut. The returned pointer stays valid, but calls share
    // the one buffer.
    static char name[40];
    const std::string text = LoadAppString(IDS_EMG_AVERAGED_VIEW);
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    return name;
}

const char* TZQV_EMGSweepView::GetViewName() {
    return StaticName();
}

// The grid setting is stored on each attempt to close, even when the document then refuses.
bool TZQV_EMGSweepView::CanClose() {
    SaveGridSetting();
    return Document->CanClose();
}

// ---------------------------------------------------------------------------
// Graph

double TZQV_EMGSweepView::GraphMultiplier() const {
    // The filtered copy is asked first and the document's own recording only when there is no
    // copy; with neither, the plain Multiplier is used.
    RawDataFile* recording = AverageDoc ? AverageDoc->GetAveragedData() : nullptr;
    if (!recording) {
        recording = Document->GetData();
    }
    if (!recording) {
        return Multiplier;
    }
    const int slot = FirstEMGSlot(*recording);
    if (slot == kNoSlot) {
        return Multiplier;
    }
    // The limit itself does not count: from a Multiplier of 8.0, a magnification of 5 keeps 8.0
    // and one of 6 gives 32.0.
    return recording->ChannelMagnification(slot) > 5 ? Multiplier * 4.0 : Multiplier;
}

// Does nothing while a graph exists, so Show can call it on each paint. Size, scales, channel mask
// and multiplier are handed over at construction, so code that changes one of them must delete the
// graph first. Graph stays null when there is no recording to draw, and callers have to allow for
// that.
void TZQV_EMGSweepView::CreateGraph() {
    if (Graph || !AverageDoc) {
        return;
    }
    double scales[16];
    for (int slot = 0; slot < 16; ++slot) {
        scales[slot] = AverageDoc->SourceScale(slot);
    }
    const double multiplier = GraphMultiplier();
    const OWL::TRect client = GetClientRect();
    RawDataFile* averaged = AverageDoc->GetAveragedData();
    // Without a filtered copy the raw recording is drawn, even though Averaged is set.
    if (AverageDoc->Averaged && averaged) {
        Graph =
            new TSweepAverageGraph(0, 0, Origin.x, Origin.y, client.right, client.bottom, averaged,
                                   scales, GlobalGraphColors(), ChannelMask, multiplier);
    } else if (RawDataFile* recording = Document->GetData()) {
        // Raw traces get half the multiplier of the averaged ones: 8.0 becomes 4.0 and 32.0
        // becomes 16.0.
        Graph = new TSweepGraph(0, 0, Origin.x, Origin.y, client.right, client.bottom, recording,
                                scales, GlobalGraphColors(), ChannelMask, multiplier / 2.0);
    }
    if (Graph) {
        Graph->Grid(GridOn);
    }
}

void TZQV_EMGSweepView::DropGraph() {
    if (!Graph) {
        return;
    }
    // SlowDrawing is stopped before the graph is deleted, here and in EvSize; keep that order. The
    // repaint asked for below makes Show build the new graph.
    SlowDrawing.Stop();
    delete Graph;
    Graph = nullptr;
    Invalidate(true);
}

void TZQV_EMGSweepView::RedrawRecordingViews() {
    for (OWL::TView* view = Document->GetViewList(); view; view = Document->NextView(view)) {
        // The cast also matches views derived from this class and passes over the recording's
        // other kinds of view, which do not draw from the filtered copy through this class.
        if (auto* zqv = dynamic_cast<TZQV_EMGSweepView*>(view)) {
            zqv->DropGraph();
        }
    }
}

void TZQV_EMGSweepView::Show(OWL::TDC& dc) {
    CreateGraph();
    // Labels go on after the traces, and only when ShowGraph reports success.
    if (ShowGraph(dc)) {
        DrawLabels(dc);
    }
}

TZQV_EMGSweepView::TLabelSpacing TZQV_EMGSweepView::LabelSpacing() const {
    TLabelSpacing spacing;
    RawDataFile* averaged = AverageDoc ? AverageDoc->GetAveragedData() : nullptr;
    const unsigned points = AverageDoc ? AverageDoc->GetPointCount() : 0;
    if (!averaged || points == 0) {
        return spacing; // nothing to label
    }
    // The recording's length in seconds, at least one (also without a
    // sample rate). The filtered copy ends at its last averaged point, so
    // the length is the recording's own.
    const unsigned rate = averaged->SampleRate();
    double seconds = rate > 0 ? static_cast<double>(RecordingLength()) / rate : 1.0;
    seconds = std::max(seconds, 1.0);
    unsigned labels = 0;
    // The labels per second fall from four to two to one as recordings get longer: 8 s gives 32
    // labels, 15 s gives 30 and 60 s gives 60. Fractions are cut off, so 2.6 s gives 10.
    if (seconds <= 10.0) {
        labels = static_cast<unsigned>(4.0 * seconds);
    } else if (seconds <= 20.0) {
        labels = static_cast<unsigned>(2.0 * seconds);
    } else {
        labels = static_cast<unsigned>(seconds);
    }
    // The step may be fractional: 200 points and 32 labels give 6.25, and ChannelLabels cuts each
    // multiple down to an index, so the first labels fall on points 0, 6, 12 and 18. When there
    // are no more points than labels wanted, each point gets one.
    if (labels > 0 && labels < points) {
        spacing.Count = labels;
        spacing.Step = static_cast<double>(points) / labels;
    } else {
        spacing.Count = points;
        spacing.Step = 1.0;
    }
    return spacing;
}

unsigned TZQV_EMGSweepView::RecordingLength() const {
    RawDataFile* source = AverageDoc ? AverageDoc->GetSourceData() : nullptr;
    if (source) {
        return source->SampleCount();
    }
    RawDataFile* averaged = AverageDoc ? AverageDoc->GetAveragedData() : nullptr;
    return averaged ? averaged->SampleCount() : 0;
}

double TZQV_EMGSweepView::AverageBetween(int number, unsigned from, unsigned to) const {
    return AverageDoc ? AverageDoc->AverageBetween(number, from, to) : 0.0;
}

std::vector<TZQV_EMGSweepView::TValueLabel> TZQV_EMGSweepView::ChannelLabels(int number) {
    std::vector<TValueLabel> labels;
    RawDataFile* averaged = AverageDoc ? AverageDoc->GetAveragedData() : nullptr;
    const double samplesPerPixel = Graph ? Graph->DataFactor() : 0.0;
    TDataChannel* channel = Graph ? Graph->GetDataChannel(number) : nullptr;
    // The factor must be above zero because xOf divides by it. A null channel means the graph does
    // not show this number, which gives an empty list rather than an error.
    if (!averaged || !channel || averaged->SampleCount() == 0 || samplesPerPixel <= 0.0) {
        return labels;
    }
    const int slot = averaged->GetChannelOrder(number);
    if (slot < 0 || slot >= averaged->NumberOfChannels()) {
        return labels;
    }
    // One factor, taken from this channel's gain, converts both the point values and the stretch
    // means, so the two kinds of label can be compared.
    const double factor = averaged->gain_as_float(slot) * kMicrovoltsPerGainUnit;
    const unsigned char gain = averaged->ChannelGain(slot);
    const char* format = gain == 32 || gain == 48 ? "%5.1f" : "%3.1f";
    const OWL::TPoint origin(channel->Origin().x + 1, channel->Origin().y + 2);
    auto xOf = [&](double sample) { return origin.x + static_cast<int>(sample / samplesPerPixel); };
    auto text = [format](double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, format, value);
        return std::string(buffer);
    };

    const TLabelSpacing spacing = LabelSpacing();
    const std::vector<unsigned>& samples = AverageDoc->GetPointSamples();
    const std::vector<double>& values = AverageDoc->GetPointValues(number);
    for (unsigned j = 0; j < spacing.Count; ++j) {
        const auto p = static_cast<std::size_t>(j * spacing.Step);
        // The two lists are checked separately, so a channel with fewer values than there are
        // positions just ends its labels early.
        if (p >= values.size() || p >= samples.size()) {
            break;
        }
        labels.push_back({xOf(samples[p]), origin.y, text(values[p] * factor), false});
    }

    // The mean of each stretch between pauses, and of the last one up to
    // the end of the recording.
    const unsigned count = RecordingLength();
    const int pauses = averaged->NumberOfPauses();
    unsigned from = 0;
    // The loop runs once more than there are pauses, so a recording without pauses still gets one
    // mean. Pauses at 1000 and 2500 in 4000 samples give the stretches 0 to 1000, 1000 to 2500 and
    // 2500 to 4000, with labels centred on 500, 1750 and 3250.
    for (int i = 0; i <= pauses; ++i) {
        // A negative pause position is raised to 0 before the cast, which would otherwise turn it
        // into a huge unsigned number.
        const unsigned to =
            i < pauses ? static_cast<unsigned>(std::max(0, averaged->GetPause(i))) : count;
        const double middle = (static_cast<double>(from) + to) / 2.0;
        // A stretch that holds no averaged point still gets a label, showing zero.
        labels.push_back(
            {xOf(middle), origin.y, text(AverageBetween(number, from, to) * factor), true});
        from = to;
    }
    return labels;
}

void TZQV_EMGSweepView::DrawLabels(OWL::TDC& dc) {
    if (!Graph) {
        return;
    }
    // The sign is dropped first because a negative height asks GDI for a character height, which
    // is what both fonts below use. Point values are 4 units smaller than the means.
    const int size = std::abs(FontSize());
    OWL::TFont normal(FontName(), -(size - 4), 0, 0, 0, FW_NORMAL);
    OWL::TFont bold(FontName(), -size, 0, 0, 0, FW_BOLD);
    const OWL::TColor grid = GetGridColor();
    const OWL::TColor oldText = dc.SetTextColor(IsPrinter(dc) ? CheckColor(grid) : grid);
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc.GetTextAlign();
    for (int number = 4; number <= 11; ++number) {
        for (const TValueLabel& label : ChannelLabels(number)) {
            dc.SelectObject(label.Bold ? bold : normal);
            // The alignment decides what X means: the centre of the text for a stretch mean, its
            // left end for a point value. It has to match the positions that ChannelLabels
            // computes.
            dc.SetTextAlign(label.Bold ? TA_CENTER | TA_TOP : TA_LEFT | TA_TOP);
            dc.TextOut(label.X, label.Y, label.Text.c_str());
            // The font is deselected after each label, so neither local font is still selected in
            // the device context when it is destroyed at the end of the method.
            dc.RestoreFont();
        }
    }
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldBkMode);
    dc.SetTextColor(oldText);
}

// ---------------------------------------------------------------------------
// Messages and commands

void TZQV_EMGSweepView::EvSize(UINT sizeType, const OWL::TSize& size) {
    // The window's handler is called directly, passing over the one of the sweep classes in
    // between, because the graph and cursor are rebuilt here. A minimized or empty window returns
    // early and keeps its old graph.
    OWL::TWindowView::EvSize(sizeType, size);
    if (sizeType == SIZE_MINIMIZED || size.cx == 0 || size.cy == 0) {
        return;
    }
    if (size.cx != ClientRect.right || size.cy != ClientRect.bottom) {
        // The zoom cursor is kept as a sample number, since its pixel position is wrong once the
        // width changes. It is turned back into pixels after the new graph exists.
        const unsigned cursorSample = ZoomRequest.FirstSample;
        ClientRect = OWL::TRect(0, 0, size.cx, size.cy);
        InvalidateRect(ClientRect, false);
        SlowDrawing.Stop();
        delete Graph;
        Graph = nullptr;
        CreateGraph();
        if (ZoomCursor) {
            ReplaceZoomCursor(static_cast<int>(CursorPositionFromSample(cursorSample)),
                              static_cast<int>(CursorWidthFromSample(ZoomWidth)),
                              ClientRect.bottom);
        }
    }
    MoveLabelButton();
    // Hiding and showing the label dialog again places it for the present window, also when the
    // size did not change.
    if (LabelBar) {
        HideLabelDialog();
        ShowLabelDialog();
    }
}

// Keys handled here return at once and never reach the base class; the rest are passed on to it.
void TZQV_EMGSweepView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    case kKeyA:
    case kKeyNumpad1:
        CmAveraged();
        return;
    case VK_APPS:
        ShowViewMenuPopup();
        return;
    case VK_F6:
        EvZoom();
        return;
    default:
        TEMGSweepView::EvKeyDown(key, repeatCount, flags);
    }
}

// Finds or creates the target view before closing this one, so a missing template or a view that
// is no sweep leaves this view open.
void TZQV_EMGSweepView::EvZoom() {
    RawDataFile* recording = Document->GetData();
    if (!recording || !GetDocument().HasDocManager()) {
        return;
    }
    // The combined EMG and jaw-tracking view for recordings with jaw
    // translation, else the EMG sweep.
    const bool jaw = (recording->ChannelsPresent() & 0x10) != 0;
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    OWL::TDocTemplate* tpl = manager.MatchTemplate(jaw ? "MULTI" : "EMGSWP");
    if (!tpl) {
        return;
    }
    // An open view of that kind is reused; this view never counts as one.
    const std::string sweepName = LoadAppString(IDS_SWEEP);
    const char* kindName = tpl->GetViewName();
    OWL::TView* other = nullptr;
    for (OWL::TView* view = Document->GetViewList(); view && !other;
         view = Document->NextView(view)) {
        if (view == this || !tpl->IsMyKindOfView(*view)) {
            continue;
        }
        // The template's kind test alone is not enough to reuse a view: its name must also equal
        // the application's sweep string or the template's own view name.
        const char* name = view->GetViewName();
        if (name && (sweepName == name || (kindName && std::strcmp(kindName, name) == 0))) {
            other = view;
        }
    }
    if (!other) {
        other = manager.CreateView(*Document, tpl);
    }
    auto* sweep = other ? dynamic_cast<TSweepView*>(other) : nullptr;
    if (!sweep || !tpl->IsMyKindOfView(*sweep)) {
        return;
    }
    // This view closes before the other one zooms (which may open and
    // change documents of its own); nothing of this view is used after it.
    if (OWL::TWindow* frame = Parent; frame && !Document->IsDirty()) {
        // SendMessage returns only after the close has been handled, so the zoom below starts
        // afterwards. With a dirty document the close is skipped and both views stay open.
        frame->SendMessage(WM_CLOSE);
    }
    sweep->BeginZoom(true);
}

void TZQV_EMGSweepView::CmSaveImage() {
    CmSaveAsImage();
}

LRESULT TZQV_EMGSweepView::EvCopyView(WPARAM wParam, LPARAM lParam) {
    return TSweepView::EvCopyView(wParam, lParam);
}

void TZQV_EMGSweepView::ApplyFilterWidth(const char* text) {
    if (!AverageDoc || !text) {
        return;
    }
    // The text is read up to the first character that is not a digit, so "25ms" counts as 25. A
    // result outside the limits is ignored without a message and the old width stays.
    const int ms = std::atoi(text);
    if (ms < kMinimumFilterWidth || ms > kMaximumFilterWidth) {
        return;
    }
    AverageDoc->FilterWidth(ms);
    RedrawRecordingViews();
}

void TZQV_EMGSweepView::CmFilterWidth() {
    if (!AverageDoc) {
        return;
    }
    NumberStruct buffer;
    // The dialog opens with the current width and writes the typed text back into the same buffer,
    // which is applied only after OK.
    std::snprintf(buffer.text, sizeof buffer.text, "%d", AverageDoc->GetFilterWidthMs());
    const std::string prompt = clyzqvvw::Module().LoadString(IDS_FILTER_WIDTH_PROMPT);
    // The dialog is given a writable, terminated character array, so the prompt is copied out of
    // the string; the copy lives until the dialog has finished.
    std::vector<char> caption(prompt.begin(), prompt.end());
    caption.push_back('\0');
    TIntegerDialog dialog(this, kIntegerDialog, caption.data(), kMinimumFilterWidth,
                          kMaximumFilterWidth, &buffer);
    dialog.SetModule(&clyzqvvw::Module());
    if (dialog.Execute() == IDOK) {
        ApplyFilterWidth(buffer.text);
    }
}

void TZQV_EMGSweepView::CmAveraged() {
    if (!AverageDoc) {
        return;
    }
    // The flag belongs to the shared document, so one command switches the other averaged views of
    // this recording too.
    AverageDoc->Averaged = !AverageDoc->Averaged;
    RedrawRecordingViews();
}

void TZQV_EMGSweepView::CmAveragedEnable(OWL::TCommandEnabler& ce) {
    ce.SetCheck(AverageDoc && AverageDoc->Averaged ? OWL::TCommandEnabler::Checked
                                                   : OWL::TCommandEnabler::Unchecked);
}

// The graph got its scales when it was built, so a repaint alone would show the old ones.
bool TZQV_EMGSweepView::VnScaleChanged(LPARAM) {
    DropGraph();
    return true;
}

// Other kinds are left alone and answered with true; the kind meant for this view is answered with
// false once its frame is in front.
bool TZQV_EMGSweepView::VnSwitchView(LPARAM kind) {
    if (kind != kSwitchToAveragedEMGView) {
        return true;
    }
    if (OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr) {
        // The minimizing comes first, because it goes over the children of the client window and
        // this view's frame is one of them; BringToFront then raises the frame.
        client->ForEach(DoMinimizeChildren, nullptr);
    }
    BringToFront(Parent);
    return false;
}
