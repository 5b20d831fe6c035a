/*
 * Extends the zoom view with marks taken from an EMG summary. Painting first lets the base class
 * draw the traces, then adds ticks at the ends of silent periods and at muscle onsets. Both kinds
 * of mark turn a recording sample into an offset from the first shown sample and find their height
 * from the channel's origin in the graph. The menu and accelerators come from this library's
 * module, and the zoom command is disabled because the view is already zoomed.
 */
#include "views/emg/EMGZoomView.h"

#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGViewModule.h"

#include "docview/DataChannel.h"
#include "docview/DocViewModule.h"
#include "docview/SweepGraph.h"
#include "platform/owl/Menu.h"

#include <cstring>

const OWL::TResponseTable<TEMGZoomView> TEMGZoomView::ResponseTable{
    {&TZoomView::ResponseTable},
    {
        OWL::OnCommandEnable(clydocvw::CM_ZOOM, &TEMGZoomView::CmZoomEnable),
    }};

TEMGZoomView::TEMGZoomView(TDataDocument& doc, OWL::TWindow* parent) : TZoomView(doc, parent) {
    // The six numbers are OWL's popup counts per menu group; the single 1 puts the one popup into
    // the container group.
    SetViewMenu(
        new OWL::TMenuDescr(clyemgvw::kEMGZoomViewMenu, 0, 0, 1, 0, 0, 0, &clyemgvw::Module()));
}

TEMGZoomView::~TEMGZoomView() = default;

const char* TEMGZoomView::StaticName() {
    return TZoomView::StaticName();
}

const char* TEMGZoomView::GetViewName() {
    return StaticName();
}

void TEMGZoomView::SetupWindow() {
    TZoomView::SetupWindow();
    LoadAcceleratorTable(clyemgvw::kEMGZoomViewAccelerators, clyemgvw::Module());
}

void TEMGZoomView::CmZoomEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(false);
}

// A missing graph counts as a channel that is not shown. On false, y is left untouched, so callers
// must skip the mark.
bool TEMGZoomView::ChannelOriginY(int number, int& y) {
    TDataChannel* channel = Graph ? Graph->GetDataChannel(number) : nullptr;
    if (!channel) {
        return false;
    }
    y = channel->Origin().y;
    return true;
}

void TEMGZoomView::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
    TZoomView::Paint(dc, erase, rect);
    // This test guards both drawing calls, which use Summary unchecked. A summary without markers
    // therefore shows no silent periods either.
    if (!Summary || Summary->NumberOfMarkers() == 0 || (Parent && Parent->IsIconic())) {
        return;
    }
    DrawSilentPeriods(dc);
    DrawOnsets(dc);
}

void TEMGZoomView::DrawSilentPeriods(OWL::TDC& dc) {
    const unsigned first = ShownFirstSample;
    const unsigned end = ShownFirstSample + ShownWidth;
    OWL::TPen pen(OWL::TColor(50, 255, 100), 1, PS_DOT);
    dc.SelectObject(pen);
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    for (const EMGSilentPeriod& period : Summary->SilentPeriods()) {
        int y = 0;
        if (!ChannelOriginY(period.Channel, y)) {
            continue;
        }
        // Each end is tested alone, so a period half in view gets one tick. With first 1000 and
        // width 500, samples 1001 to 1499 are drawn, and sample 1200 is placed at offset 200.
        // Negative samples are dropped before the cast, which would make them huge.
        for (const std::int32_t sample : {period.Start, period.End}) {
            if (sample < 0 || static_cast<unsigned>(sample) <= first ||
                static_cast<unsigned>(sample) >= end) {
                continue;
            }
            const int x =
                static_cast<int>(CursorPositionFromSample(static_cast<unsigned>(sample) - first));
            dc.MoveTo(x, y + 10);
            dc.LineTo(x, y - 10);
        }
    }
    dc.SetBkMode(oldBkMode);
    // The pen must leave the device context before it is destroyed at the end of this function.
    dc.RestorePen();
}

void TEMGZoomView::DrawOnsets(OWL::TDC& dc) {
    const unsigned first = ShownFirstSample;
    TEMGRecord* record = nullptr;
    // An overlapping marker that is not a TEMGRecord leaves record null, so the search goes on to
    // the next one.
    for (int i = 0; i < Summary->NumberOfMarkers() && !record; ++i) {
        TDataMarker* marker = Summary->GetMark(static_cast<short>(i));
        if (marker && marker->Overlaps(first, ShownWidth)) {
            record = dynamic_cast<TEMGRecord*>(marker);
        }
    }
    if (!record) {
        return;
    }
    OWL::TPen pen(OWL::TColor::White, 1, PS_DOT);
    dc.SelectObject(pen);
    // XOR with white inverts the pixels below, which keeps the line visible on any trace colour.
    const int oldRop = dc.SetROP2(R2_XORPEN);
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < Summary->NumberOfChannels(); ++i) {
        const unsigned onset = record->OnsetSample(i);
        int y = 0;
        // A negative onset time marks a muscle to skip. Rejecting onsets at or before first also
        // keeps the unsigned subtraction below from wrapping.
        if (record->OnsetTime(i) < 0.0 || onset <= first ||
            !ChannelOriginY(Summary->ChannelNumber(i), y)) {
            continue;
        }
        const int x = static_cast<int>(CursorPositionFromSample(onset - first));
        dc.MoveTo(x, y + 20);
        dc.LineTo(x, y - 20);
    }
    dc.SetBkMode(oldBkMode);
    dc.SetROP2(oldRop);
    dc.RestorePen();
}
