/*
 * Shows a level bar for each channel chosen by the mask and gathers the channels' samples in
 * moving averages. The data set's constructor picks the channels, fills arrays that share the bar
 * number as index, and places the bars. StartDisplay rewinds, draws the bars and clears the
 * averages; Display then drains the waiting frames into them, using Positions to find a bar's
 * sample in a frame. The graph puts its mapping and font around both calls.
 */
#include "docview/BarGraph.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using OWL::TColor;
using OWL::TPoint;
using OWL::TRect;

// The match is exact: 1 and any value not listed get 200, so a magnification of 3 does not take
// the nearest entry.
float BarFullScale(int magnification) {
    switch (magnification) {
    case 0:
        return 400.0f;
    case 2:
        return 50.0f;
    case 5:
        return 10.0f;
    case 10:
        return 5.0f;
    case 20:
        return 2.5f;
    default:
        return 200.0f;
    }
}

// ---- TBarIndicator -------------------------------------------------------------------------

TBarIndicator::TBarIndicator(int number, const TRect& rect, const char* label, const TColor& colour,
                             double fullScale, int divisions, Reading_Position where)
    : TDataChannel(static_cast<short>(number), TPoint(rect.left, rect.bottom),
                   TPoint(rect.right, rect.top), TPoint(0, 0), label, colour, 1.0, 1.0, false,
                   LeftAligned),
      TEMGIndicator(rect, label, colour, fullScale, divisions, where) {}

TBarIndicator::~TBarIndicator() = default;

// ---- TBarGraphDataSet ----------------------------------------------------------------------

TBarGraphDataSet::TBarGraphDataSet(RawDataFile* data, unsigned short mask, double* scales, TPoint,
                                   TPoint, TPoint size, TColor* colors, int smoothingWidth)
    : TDataSet(data, scales), Size(size), Smooth(smoothingWidth), MaxValue(data->MaximumValue()) {
    const int channels = data->NumberOfChannels();
    int magnification = 1;
    double gain = 1.0;
    const char* labels[MaxChannels] = {};
    // i is the slot in the recording and Count the next free bar, so a skipped slot advances i
    // alone. Slots with the numbers 4, 5 and 6 under mask 0x50 (bits 4 and 6) give bars 0 and 1
    // with Positions 0 and 2.
    for (int i = 0; i < MaxChannels && Count < channels; ++i) {
        const int number = data->GetChannelNumber(i);
        // Numbers outside 0 to 15 are dropped before the shift and before they index the colour
        // table; the mask has 16 bits.
        if (number == 0xFF || number < 0 || number >= 16 || !(mask & (1u << number))) {
            continue;
        }
        Numbers[Count] = number;
        Colours[Count] = colors ? colors[number] : GetGridColor();
        labels[Count] = data->ChannelLabel(i);
        Positions[Count] = i;
        // Overwritten by each chosen channel, so the last one sets the Full and Factor that all
        // bars share. With no channel chosen, the starting values give 200 and 1600.
        magnification = data->ChannelMagnification(i);
        gain = data->gain_as_float(i);
        Short[Count] = std::make_unique<Filter<int>>(smoothingWidth);
        // The width counts samples: at 1000 samples a second, two seconds are 2000.
        Long[Count] = std::make_unique<Filter<int>>(2 * data->SampleRate());
        ++Count;
    }
    Full = BarFullScale(magnification);
    Factor = static_cast<float>(gain * 1600.0);

    // Layout: two columns in a tall area, two rows otherwise.
    const int half = std::max(1, Count / 2);
    const int width = size.x;
    const int height = size.y;
    const bool tall = width < height;
    TRect rect;
    int rowStep = 0;
    int columnStep = 0;
    int firstLeft = 0;
    int firstTop = 0;
    int barSize = 0; // bar width (tall) or bar height
    if (tall) {
        // For 8 bars in an area 300 wide and 600 high, half is 4 and a bar is 600 / 6 = 100 long
        // and 50 wide. The columns start at x 75 and 200, the rows at y 25, 165, 305 and 445, so
        // the last bar ends at 545.
        const int length = height / (half + 2);
        const int top = length / 4;
        barSize = width / 6;
        columnStep = (width - barSize) / 2;
        firstLeft = width - 2 * barSize - columnStep;
        rect = TRect(firstLeft, top, firstLeft + barSize, top + length);
        rowStep = static_cast<int>(1.4 * length);
    } else {
        // The same with the axes exchanged: 8 bars in an area 600 wide and 300 high are 135 - 16 =
        // 119 long and 50 high, in rows at y 75 and 200, with a column every 148.
        const int length = static_cast<int>(0.9 * width / half);
        barSize = height / 6;
        rowStep = (height - barSize) / 2;
        firstTop = height - 2 * barSize - rowStep;
        rect = TRect(length / 8, firstTop, length, firstTop + barSize);
        columnStep = static_cast<int>(1.1 * length);
    }
    for (int i = 0; i < Count; ++i) {
        Indicators[i] = std::make_unique<TBarIndicator>(Numbers[i], rect, labels[i], Colours[i],
                                                        Full, 10, ReadingRight);
        // The rectangle is moved on after use, for the next bar. Bars are placed in pairs: in a
        // tall area 0 and 1 stand side by side and 2 starts the next row; in a wide one 1 lies
        // under 0 and 2 starts the next column.
        const bool even = i % 2 == 0;
        if (tall) {
            if (even) {
                rect.left += columnStep;
                rect.right += columnStep;
            } else {
                rect.right = firstLeft + barSize;
                rect.left = firstLeft;
                rect.top += rowStep;
                rect.bottom += rowStep;
            }
        } else if (even) {
            rect.top += rowStep;
            rect.bottom += rowStep;
        } else {
            rect.left += columnStep;
            rect.right += columnStep;
            rect.top = firstTop;
            rect.bottom = firstTop + barSize;
        }
    }
}

TBarGraphDataSet::~TBarGraphDataSet() = default;

void TBarGraphDataSet::StartDisplay(OWL::TDC& dc, bool) {
    reset();
    for (int i = 0; i < Count; ++i) {
        // Naming the class selects the data channel's side of the indicator, which has two base
        // classes.
        Indicators[i]->TDataChannel::StartDisplay(dc);
        Indicators[i]->Draw(dc);
        // After the rewind the frames are read again, so samples left in the averages would be
        // mixed with their own repeats.
        Short[i]->Reset();
        Long[i]->Reset();
    }
    char caption[48];
    // The hex escape ends at V because V is no hex digit; a letter from A to F there would become
    // part of it.
    std::snprintf(caption, sizeof caption, "%5g \xB5V full scale", static_cast<double>(Full));
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_NORMAL);
    const HFONT oldFont = ::SelectObject(dc, static_cast<HFONT>(font));
    const OWL::TSize text = dc.GetTextExtent(caption);
    const OWL::TSize viewport = dc.GetViewportExt();
    // A viewport 400 wide and a caption 120 wide give x 140; a caption wider than the viewport
    // starts at 0 instead of left of it.
    dc.TextOut(std::max(0, (viewport.cx - text.cx) / 2), viewport.cy - text.cy, caption);
    ::SelectObject(dc, oldFont);
}

void TBarGraphDataSet::Display(OWL::TDC&, int, int) {
    const int channels = std::min<int>(Data->NumberOfChannels(), MaxChannels);
    if (channels == 0) {
        return;
    }
    unsigned short frame[MaxChannels];
    while (read(channels, frame) != 0) {
        for (int i = 0; i < Count; ++i) {
            // The raw sample goes in, with neither baseline nor Factor applied.
            const int sample = frame[Positions[i]];
            Short[i]->Add(sample);
            Long[i]->Add(sample);
        }
    }
}

// ---- TBarGraph -----------------------------------------------------------------------------

TBarGraph::TBarGraph(int x, int y, int xOrigin, int yOrigin, int right, int top, RawDataFile* data,
                     double* scales, TColor* colors, unsigned short mask, int smoothingWidth)
    : TGraph(x, y, xOrigin, yOrigin, right, top, scales),
      DataSet(std::make_unique<TBarGraphDataSet>(data, mask, Scales, TPoint(xOrigin, yOrigin),
                                                 TPoint(xOrigin, yOrigin), TPoint(right, top),
                                                 colors, smoothingWidth)),
      Height(-std::abs(FontSize()) - 3) {}

TBarGraph::~TBarGraph() = default;

// Show and DrawData both call this first, so neither relies on the other having mapped the DC.
void TBarGraph::MapArea(OWL::TDC& dc) const {
    dc.SetWindowOrg(TPoint(0, 0));
    dc.SetViewportExt(OWL::TSize(GraphWidth, GraphHeight));
}

void TBarGraph::Show(OWL::TDC& dc) {
    const bool paper = IsPrinterDC(dc);
    const TColor background = paper ? TColor::White : GetBackgroundColor();
    dc.SetTextColor(paper ? TColor::Black : GetGridColor());
    dc.SetBkColor(background);
    MapArea(dc);
    OWL::TBrush brush(background);
    dc.FillRect(TRect(XOrg, YOrg, GraphWidth, GraphHeight), brush);
    // Height is negative, which GDI takes as character height, not cell height: a FontSize of 12
    // or -12 gives -15.
    OWL::TFont font(FontName(), Height, 0, 0, 0, FontStyle());
    const HFONT oldFont = ::SelectObject(dc, static_cast<HFONT>(font));
    DataSet->StartDisplay(dc, false);
    ::SelectObject(dc, oldFont);
}

void TBarGraph::DrawData(OWL::TDC& dc, int live, int) {
    MapArea(dc);
    OWL::TFont font(FontName(), Height, 0, 0, 0, FontStyle());
    // The old font is selected back before the new one goes out of scope, since a GDI object must
    // not be deleted while a DC holds it.
    const HFONT oldFont = ::SelectObject(dc, static_cast<HFONT>(font));
    DataSet->Display(dc, live, 0);
    ::SelectObject(dc, oldFont);
}
