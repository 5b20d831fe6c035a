/*
 * Adds to the sweep graph a second data set over the same recording and area, in which one channel
 * is restyled to lie inverted on another channel's baseline. The overrides run the base class
 * first and then hand the same limits, preparation or drawing to the mirror set, which keeps the
 * two in step and puts the mirror on top.
 */
#include "views/jva/MirrorSweepGraph.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>

using OWL::TPoint;

TMirrorSweepGraph::TMirrorSweepGraph(int x, int y, int left, int top, int right, int bottom,
                                     RawDataFile* recording, double* scales, OWL::TColor* colours,
                                     unsigned short mask, int originator, int other,
                                     double multiplier)
    : TSweepGraph(x, y, left, top, right, bottom, recording, scales, colours, mask, multiplier),
      Originator(originator), Other(other) {
    // The mirror data set covers the sweep's area channel for channel, so
    // only the moved channel shows as a second trace.
    MirrorData =
        std::make_unique<TSweepDataSet>(recording, Scales, TPoint(x, y), TPoint(x + left, y + top),
                                        TPoint(x + right, y + bottom), colours, mask, 4.0);
    TDataChannel* mirrored = MirrorData->GetDataChannelFromChannelNumber(Other);
    TDataChannel* base = GetDataChannel(Originator);
    TDataChannel* unmirrored = GetDataChannel(Other);
    // The restyling needs all three channels; if one is not found, the mirror set keeps the look
    // it was built with.
    if (mirrored && base && unmirrored) {
        TPoint origin = base->Origin();
        mirrored->Origin(origin);
        mirrored->PlotColor(GetGridColor(), 1, PS_DOT);
        // Negating the sweep's scale turns the trace over: 2.0 becomes -2.0.
        mirrored->VerticalScale(-unmirrored->VerticalScale());
    }
    MirrorData->SetDataLimits(0, recording ? recording->SampleTotal() : 0);
}

TMirrorSweepGraph::~TMirrorSweepGraph() = default;

void TMirrorSweepGraph::DataLimits(unsigned int first, unsigned int count, bool wholeTrace) {
    TSweepGraph::DataLimits(first, count, wholeTrace);
    // An empty range reaches the sweep only; the mirror set keeps its earlier limits.
    if (count == 0 || !MirrorData) {
        return;
    }
    MirrorData->SetDataLimits(first, count);
    // 5000 samples over 500 pixels give 10 per pixel; the lower bound of 1 avoids a division by
    // zero.
    MirrorData->NumberOfSamplesPerPixel(static_cast<double>(count) /
                                        std::max(1, GraphWidth - XOrg));
}

void TMirrorSweepGraph::InitializeData(OWL::TDC& dc, bool recalculate) {
    TSweepGraph::InitializeData(dc, recalculate);
    MirrorData->StartDisplay(dc, recalculate);
}

void TMirrorSweepGraph::DrawData(OWL::TDC& dc, int live, int slow) {
    TSweepGraph::DrawData(dc, live, slow);
    OWL::TPen pen(BackgroundClr, 1, PS_SOLID);
    const HPEN old = ::SelectObject(dc, static_cast<HPEN>(pen));
    // Saved after the pen is selected, so RestoreDC lifts the clipping but leaves the pen in; the
    // old pen must then go back before the local one is destroyed.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(
        OWL::TRect(XPos, YPos + YOrg, XPos + GraphWidth + 1, YPos + GraphHeight + 1));
    try {
        MirrorData->Display(dc, live, slow);
    } catch (...) {
        // As in the sweep: a failed read ends this drawing only.
    }
    dc.RestoreDC(saved);
    ::SelectObject(dc, old);
}

void TMirrorSweepGraph::SetMirrorScale(double factor) {
    for (const int number : {8, 11}) {
        if (TDataChannel* channel = MirrorData->GetDataChannelFromChannelNumber(number)) {
            // Only the size changes: with factor 3, a channel at -2 goes to -3 and one at 2 to 3.
            channel->VerticalScale(channel->VerticalScale() < 0.0 ? -factor : factor);
        }
    }
}
