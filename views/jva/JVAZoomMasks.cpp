// The zoom view's use of the JVA summary: the masked areas it edits and
// draws, and the onset ticks of the first marked vibration in the section.

#include "views/jva/JVAZoomView.h"

#include "views/jva/JVASummaryDocument.h"

#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/SweepGraph.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>
#include <cstdlib>

void TJVAZoomView::NotifyMasksChanged() {
    Document->NotifyViews(vnDataChanged, 0);
}

// Both mask commands and the right click end here, and MaskStartPending decides which end is being
// set. The first call stores a sample relative to the section; the second sorts the pair, so the
// end may lie left of the start. With ShownFirstSample 1000, a start at 300 and an end at 120, the
// mask begins at 1120 and is 180 long.
void TJVAZoomView::CmMask() {
    // Without a summary there is nothing to mask into.
    if (!Summary) {
        return;
    }
    // A negative position would turn into a huge unsigned number, so it is raised to 0 before the
    // cast.
    const unsigned sample = SampleNumberFromCursor(static_cast<unsigned>(std::max(0, CursorX)));
    if (!MaskStartPending) {
        MaskStartPending = true;
        PendingStartSample = sample;
        return;
    }
    const unsigned low = std::min(PendingStartSample, sample);
    const unsigned high = std::max(PendingStartSample, sample);
    MaskStartPending = false;
    // Two presses on the same sample add no mask, but they still end the pending state.
    if (high > low) {
        Summary->Mask(ShownFirstSample + low, high - low);
    }
    Invalidate(false);
    NotifyMasksChanged();
}

void TJVAZoomView::CmMaskToEdge() {
    if (!Summary || ShownWidth == 0) {
        return;
    }
    const int toRight = std::abs(GraphRight() - CursorX);
    const int toLeft = std::abs(CursorX - GraphLeft());
    unsigned start = 0;
    unsigned length = 0;
    // The distances are in pixels, and a cursor exactly halfway goes to the left branch.
    if (toRight < toLeft) {
        // From the cursor to the window's right edge: the mask ends at the
        // last sample shown, not one beyond it.
        start = std::min(SampleNumberFromCursor(static_cast<unsigned>(CursorX)), ShownWidth);
        length = ShownWidth - start;
    } else {
        // From the section's first sample to the cursor: start stays 0, and the distance in pixels
        // becomes a length in samples, limited to the section.
        length = std::min(
            SampleNumberFromCursorWidth(static_cast<unsigned>(std::max(0, CursorX - GraphLeft()))),
            ShownWidth);
    }
    if (length > 0) {
        Summary->Mask(ShownFirstSample + start, length);
    }
    Invalidate(false);
    NotifyMasksChanged();
}

void TJVAZoomView::CmUnmask() {
    // Cleared before the summary test, so Unmask drops a pending start even when no summary is
    // set.
    MaskStartPending = false;
    if (!Summary) {
        return;
    }
    Summary->UnMaskAt(ShownFirstSample +
                      SampleNumberFromCursor(static_cast<unsigned>(std::max(0, CursorX))));
    NotifyMasksChanged();
}

// Uses Summary and Graph untested; Paint calls it only when both are set.
void TJVAZoomView::DrawOnsets(OWL::TDC& dc) {
    const unsigned first = ShownFirstSample;
    const unsigned end = ShownFirstSample + ShownWidth;
    TJVARecord* record = nullptr;
    for (short i = 0; i < Summary->NumberOfMarkers() && !record; ++i) {
        TDataMarker* marker = Summary->GetMark(i);
        if (marker && marker->Overlaps(first, ShownWidth)) {
            // An overlapping marker that is not a TJVARecord gives null here, and the loop goes on
            // to the next one.
            record = dynamic_cast<TJVARecord*>(marker);
        }
    }
    if (!record) {
        return;
    }
    OWL::TPen pen(OWL::TColor::White, 0, PS_DOT);
    dc.SelectObject(pen);
    const int oldRop = dc.SetROP2(R2_XORPEN);
    for (const int side : {JVALeftSide, JVARightSide}) {
        const int onset = record->GetOnset(side);
        TDataChannel* channel = Graph->GetDataChannel(JVAChannelOfSide(side));
        // Only onsets strictly inside the section get a tick: with first 1000 and a width of 500,
        // that means 1001 to 1499. The kNoOnset test stands before the casts to unsigned.
        if (onset == TJVARecord::kNoOnset || !channel || static_cast<unsigned>(onset) <= first ||
            static_cast<unsigned>(onset) >= end) {
            continue;
        }
        const int x =
            static_cast<int>(CursorPositionFromSample(static_cast<unsigned>(onset) - first));
        const int baseline = channel->Origin().y;
        // An eighth of the channel's band on either side of the baseline: a band 80 high gives a
        // tick from 10 above to 10 below.
        const int reach = std::abs(channel->Extent().y - channel->Origin().y) / 8;
        dc.MoveTo(x, baseline - reach);
        dc.LineTo(x, baseline + reach);
    }
    // Paint passes the same dc to DrawMasks next, so the XOR mode and the pen must not stay
    // behind.
    dc.SetROP2(oldRop);
    dc.RestorePen();
}

void TJVAZoomView::DrawMasks(OWL::TDC& dc) {
    const unsigned first = ShownFirstSample;
    const unsigned end = ShownFirstSample + ShownWidth;
    for (short i = 0; i < Summary->NumberOfMasks(); ++i) {
        const TDataMask* mask = Summary->GetMask(i);
        if (!mask || !mask->Overlaps(first, ShownWidth)) {
            continue;
        }
        // The part of the mask inside the section.
        const unsigned start = std::max(mask->GetStart(), first);
        // For a section of 1000 to 1500, a mask at 900 with length 300 is cut to 1000 to 1200 and
        // drawn from the left edge, 200 samples wide.
        const unsigned stop = std::min(mask->GetStart() + mask->GetLength(), end);
        if (stop <= start) {
            continue;
        }
        const int x = static_cast<int>(CursorPositionFromSample(start - first));
        const int width = static_cast<int>(CursorWidthFromSample(stop - start));
        // Spans the same height as the cursor line, across all the traces.
        OWL::TRect area(x, Origin.y, x + width, ClientRect.bottom);
        Draw_Mask(dc, area);
    }
}
