/*
 * Draws a sweep with up to three jaw channels (numbers 0, 1 and 3) as traces in stacked bands, and
 * the EMG channels as level bars above them. The data set's constructor picks the slots and fixes
 * bands, scales and bars. Display takes the baselines once, when there is enough data, and then
 * lets DrawColumns read frames, feed the level filters and plot one pixel column at a time. Traces
 * and levels are both measured from the same per-slot baselines, so these must be set before the
 * first column. The graph class owns the data set through its base and adds a millimetre scale and
 * a marker line to the grid.
 */
#include "views/emg/TENSSweepGraph.h"

#include "data/Filter.h"
#include "data/RawDataFile.h"
#include "docview/BarGraph.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EMGIndicator.h"
#include "docview/GraphDrawing.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace clydocvw;
using OWL::TColor;
using OWL::TPoint;

namespace {

bool IsPrinter(const OWL::TDC& dc) {
    return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

// Microvolts at the top of the bars by the EMG channels' magnification;
// unlike the level bars, no magnification stands at the 1X scale.
float FullScaleFor(int magnification) {
    return magnification == 0 ? 200.0f : BarFullScale(magnification);
}

} // namespace

TTENSSweepDataSet::TTENSSweepDataSet(RawDataFile* recording, double* scales, TPoint origin,
                                     TPoint topLeft, TPoint bottomRight, TColor* colours,
                                     unsigned short mask, double multiplier)
    : TSweepDataSet(recording, scales, origin, topLeft, bottomRight, colours, mask, multiplier) {
    // The list must hold only the channels added below, because DrawColumns pairs Channels[k] with
    // jawSlots[k].
    Channels.clear();
    const TPoint T = topLeft, B = bottomRight, O = origin;
    // The number of frames in 200 ms: 200 at 1000 Hz. Rates under 5 Hz would come out as 0, hence
    // the lower limit of 1.
    levelFilterWidth = std::max(1, static_cast<int>(recording->SampleRate() * 200 / 1000));
    for (auto& filter : levelFilters) {
        filter = std::make_unique<Filter<int>>(levelFilterWidth);
    }
    // Size 12 gives -11; GDI takes a negative font height as character height rather than cell
    // height.
    labelFontHeight = 1 - std::abs(FontSize());

    // The jaw channels, in slot order; each is drawn from its own slot.
    const int slots = std::min<int>(recording->NumberOfChannels(), MaxChannels);
    for (int slot = 0; slot < slots && jawCount < 3; ++slot) {
        const int number = recording->GetChannelNumber(slot);
        if (number == 0 || number == 1 || number == 3) {
            jawSlots[jawCount++] = slot;
        }
    }

    // Bands over the lower three quarters, the first at the bottom.
    const int n = jawCount;
    // A height of 400 with three jaw channels gives bands of 100, with two 150. Without jaw
    // channels the band height is 0, which also avoids a division by zero.
    const int e = n > 0 ? static_cast<int>((B.y - T.y) * 0.75 / n) : 0;
    bandHeight = e;
    // The erase line stays below the bars.
    DataTop = B.y - n * e;

    OWL::TScreenDC screen;
    // The label font: as large as fits twelve lines in the graph's height.
    int size = std::abs(FontSize());
    // Shrinks one step at a time and settles for size 6 even if twelve lines still do not fit.
    while (size > 6) {
        OWL::TFont probe(FontName(), size, 0, 0, 0, FW_NORMAL);
        // The previous font is selected back before the probe goes out of scope, since GDI cannot
        // delete a font that is still selected into a DC.
        const HFONT old = ::SelectObject(screen, static_cast<HFONT>(probe));
        const int height = screen.GetTextExtent("O").cy;
        ::SelectObject(screen, old);
        if (12 * height <= B.y) {
            break;
        }
        --size;
    }
    OWL::TFont labelFont(FontName(), size, 0, 0, 0, FW_NORMAL);
    const HFONT oldFont = ::SelectObject(screen, static_cast<HFONT>(labelFont));
    const OWL::TSize letterO = screen.GetTextExtent("O");

    if (n > 0) {
        // Pixels per count before the channel factors: a band of 100 pixels, a maximum value of
        // 4095 and a multiplier of 1 give 100/4096, about 0.024.
        double base = e * multiplier / (recording->MaximumValue() + 1.0);
        if (recording->ScaleFactor() > 1.0f) {
            base = 0.8 * recording->ScaleFactor() * base;
        }
        const double verticalFactor = n == 1 ? base / 2 : base;
        const double horizontalFactor = recording->VoltageScaleFactor() * base;
        const double k = multiplier < 4.0 ? 4.0 : 1.0;

        // Both positions start at the middle of the bottom band and move up by one band height per
        // channel.
        TPoint p0(O.x + T.x, O.y + B.y - e / 2);
        int ly = B.y - e / 2;
        for (int band = 0; band < n; ++band) {
            const int slot = jawSlots[band];
            const int number = recording->GetChannelNumber(slot);
            // The factors are negative because y grows downwards on the screen while larger values
            // are to be plotted higher.
            double scale = number == 1 ? static_cast<float>(-0.5 * verticalFactor * k)
                                       : -0.5 * horizontalFactor * k;
            // Dividing by the magnification takes the recording gain out again, so the same signal
            // recorded at a higher gain is not drawn larger.
            scale *= Scale(slot) / RawDataFile::GainToMagnification(recording->ChannelGain(slot));
            TPoint offset(0, 0);
            // Moves the zero line down from the middle of the band. With a band of 100, channel 0
            // sits 25 pixels lower; channel 1 sits 25 lower in the bottom band and 50 lower, on
            // the band's edge, in any other. Channel 3 stays centred. Display measures channel 1
            // from its minimum, so its trace needs most of its room above the line.
            if (number == 0) {
                offset = TPoint(0, e / 4);
            } else if (number == 1) {
                offset = band == 0 ? TPoint(0, e / 4) : TPoint(0, e / 2);
            }
            const TPoint channelOrigin(p0.x + offset.x, p0.y + offset.y);
            const TPoint opposite(channelOrigin.x + (B.x - T.x), channelOrigin.y + e);
            const std::string label = recording->ChannelLabel(slot);
            const OWL::TSize labelSize = screen.GetTextExtent(label);
            const TPoint labelPoint(T.x - 5 - letterO.cx, ly + labelSize.cy / 2);
            const TColor colour = GlobalGraphColors()[number];
            auto channel = std::make_shared<TDataChannel>(
                static_cast<short>(number), channelOrigin, opposite, labelPoint, label.c_str(),
                colour, 1.0, scale, false, RightAligned);

            UINT upper = IDS_POSTERIOR, lower = IDS_ANTERIOR;
            if (number == 1) {
                upper = IDS_OPEN;
                lower = IDS_CLOSE;
            } else if (number == 3) {
                upper = IDS_LEFT;
                lower = IDS_RIGHT;
            }
            // The direction labels lie up to three text lines from the middle, but no further than
            // half a band: with text 16 high, 48 pixels in a band of 100 and 40 in a band of 80.
            const int h = std::min(e / 2, 3 * static_cast<int>(labelSize.cy));
            const int lx = T.x - 9 - letterO.cx;
            channel->AddSymbol(std::make_shared<TGraphLabel>(lx, ly + h, colour,
                                                             LoadAppString(lower).c_str()));
            channel->AddSymbol(std::make_shared<TGraphLabel>(lx, ly - h + letterO.cy, colour,
                                                             LoadAppString(upper).c_str()));
            const int ax = T.x - 6;
            // The two shafts stop one pixel short of the middle on either side, so they stay apart
            // there.
            channel->AddSymbol(std::make_shared<TGraphArrow>(ax, ly + h - 1, ax, ly + 1, colour, true, false));
            channel->AddSymbol(std::make_shared<TGraphArrow>(ax, ly - 1, ax, ly - h + 1, colour, false, true));
            AddChannel(channel);
            p0.y -= e;
            ly -= e;
        }
    }
    ::SelectObject(screen, oldFont);

    // The EMG channels as level bars across the top.
    const bool vibration = recording->VibrationData();
    // One scale serves all bars: each EMG channel found overwrites these two, and the last one's
    // values remain.
    int magnification = 1;
    double gain = 1.0;
    for (int slot = 0; slot < slots && emgCount < MaxEMG; ++slot) {
        const int number = recording->GetChannelNumber(slot);
        // EMG has the numbers 4 to 11, but 8 and 11 carry joint vibrations in a vibration
        // recording and get no bar.
        if (number < 4 || number > 11 || (vibration && (number == 8 || number == 11))) {
            continue;
        }
        emgChannels[emgCount] = number;
        emgSlots[emgCount] = slot;
        ++emgCount;
        magnification = recording->ChannelMagnification(slot);
        gain = recording->gain_as_float(slot);
    }
    fullScale = FullScaleFor(magnification);
    if (emgCount > 0) {
        const int m = emgCount;
        // LevelOf multiplies the filter output by this so that it can be drawn against fullScale.
        levelScale = static_cast<float>(gain * 1600.0);
        const int barHeight = static_cast<int>((B.y - T.y) * 0.25);
        // The bars are about half a slot wide. For B.x = 600, T.x = 0 and four channels, the slot
        // is 100, the margin 50 and the step 125, so the bars span 50 to 100, 175 to 225 and so
        // on.
        const int slotWidth = B.x / (m + 2);
        const int margin = (B.x - m * slotWidth) / 4;
        const int step = slotWidth / m + slotWidth;
        for (int j = 0; j < m; ++j) {
            const OWL::TRect rect(margin + T.x + j * step, 50, slotWidth + T.x + j * step, 50 + barHeight);
            indicators[j] = std::make_unique<TEMGIndicator>(
                rect, recording->ChannelLabel(emgSlots[j]), GlobalGraphColors()[emgChannels[j]],
                fullScale, 10, ReadingRight);
        }
    }
}

TTENSSweepDataSet::~TTENSSweepDataSet() = default;

// The indicator stays owned by the data set; an index without a bar gives null.
const TEMGIndicator* TTENSSweepDataSet::Indicator(int j) const {
    return j >= 0 && j < emgCount ? indicators[j].get() : nullptr;
}

// The filter is fed absolute deviations from the baseline, so this is the level of the rectified
// signal; an index without a bar gives 0.
double TTENSSweepDataSet::LevelOf(int j) const {
    return j >= 0 && j < emgCount ? levelFilters[j]->Output() * static_cast<double>(levelScale) : 0.0;
}

// Replaces the baselines of the jaw channels, skipping those the recording lacks. Call it after
// Display has taken its own baselines, because that step overwrites every slot.
void TTENSSweepDataSet::ZeroPoint(unsigned short vertical, unsigned short ap, unsigned short lateral) {
    const int numbers[] = {1, 0, 3};
    const unsigned short values[] = {vertical, ap, lateral};
    for (int i = 0; i < 3; ++i) {
        const int slot = Data->GetChannelOrder(numbers[i]);
        if (slot >= 0 && slot < MaxChannels) {
            Baseline[slot] = values[i];
        }
    }
}

void TTENSSweepDataSet::DrawBars(OWL::TDC& dc, bool empty) {
    TDisplayFontScope font(dc, labelFontHeight, FontStyle());
    for (int j = 0; j < emgCount; ++j) {
        if (empty) {
            indicators[j]->Draw(dc);
        } else {
            // The level is cut to a whole number first: 37.8 is drawn as 37.
            indicators[j]->DrawLevel(dc, static_cast<float>(static_cast<int>(LevelOf(j))));
        }
    }
}

void TTENSSweepDataSet::StartDisplay(OWL::TDC& dc, bool recompute) {
    TSweepDataSet::StartDisplay(dc, recompute);
    const bool printer = IsPrinter(dc);
    dc.SetTextColor(printer ? TColor::Black : GetGridColor());
    dc.SetBkColor(printer ? TColor::White : GetBackgroundColor());
    // The first live redraw of the bars then waits until more than 100 has built up again.
    levelClock = 0;
    if (emgCount == 0) {
        return;
    }
    DrawBars(dc, true);
    TDisplayFontScope font(dc, labelFontHeight, FW_NORMAL);
    char caption[48];
    // The hex escape is the micro sign in the Windows Latin code page; it ends before the V, which
    // is not a hex digit.
    std::snprintf(caption, sizeof caption, "%g \xB5V EMG scale", static_cast<double>(fullScale));
    const OWL::TSize size = dc.GetTextExtent(caption);
    // Centred on the DC's viewport; a device mapping (whose viewport extent
    // is 1) centres it on the graph's width instead of cutting it off.
    int width = std::abs(dc.GetViewportExt().cx);
    if (width <= 1) {
        width = DataRight;
    }
    dc.TextOut((width - size.cx) / 2, size.cy, caption);
}

// A positive `elapsed` means live drawing, where `pace` is ignored; otherwise recorded data is
// drawn and `pace` applies.
void TTENSSweepDataSet::Display(OWL::TDC& dc, int elapsed, int pace) {
    const bool live = elapsed > 0;
    // Cleared before any early return and set again only if DrawColumns reports that a paced
    // drawing has columns left.
    PacedDivisor = 0;
    levelClock += std::max(elapsed, 0);
    const int channels = Data->NumberOfChannels();
    if (channels <= 0 || channels > MaxChannels) {
        return;
    }
    const unsigned rate = std::max<unsigned>(Data->SampleRate(), 1);
    if (!Initialized) {
        // A rate of 60 Hz needs 120 frames, two seconds; from 100 Hz on, 50 frames are enough.
        const unsigned minFrames = rate < 100 ? 2 * rate : 50;
        unsigned count = Data->SampleCount();
        if (live && count < minFrames) {
            return; // too little to take a baseline from; try again next time
        }
        Initialized = true;
        // Live baselines come from the first 1000 frames at most, those of recorded data from the
        // whole recording.
        if (live) {
            count = std::min(count, 1000u);
        }
        Data->CalculateStatistics(count, live);
        for (int slot = 0; slot < channels; ++slot) {
            Baseline[slot] = Data->GetAverage(Data->GetChannelNumber(slot));
        }
        // Channel 1 is measured from its lowest value instead of its average.
        if (Data->ChannelPresent(1)) {
            Baseline[Data->GetChannelOrder(1)] = Data->GetMinimum(1);
        }
        reset();
        if (Offset != 0) {
            skip(Offset);
        }
    }
    const int paced = live ? 0 : std::max(pace, 0);
    // Lets the first column through the due-time check at the top of DrawColumns, which is called
    // with an elapsed time of 0.
    NextStepDue = 0.0;
    if (DrawColumns(dc, live, paced, 0.0)) {
        PacedDivisor = paced;
    }
}

// Returns true only when a paced drawing must wait for its next column, and false when the sweep
// is full or the data has run out. The position and the partly used step stay in members, so a
// later call carries on from there.
bool TTENSSweepDataSet::DrawColumns(OWL::TDC& dc, bool live, int pace, double elapsedMs) {
    if (NextStepDue > elapsedMs) {
        return true;
    }
    const int channels = Data->NumberOfChannels();
    const unsigned rate = std::max<unsigned>(Data->SampleRate(), 1);
    // Milliseconds per single value: 1000 Hz with 8 channels gives 0.125.
    const double msPerWord = 1000.0 / rate / channels;
    for (;;) {
        // A full sweep ends the call even if more data is waiting; the next call starts again at
        // the left edge.
        if (XPosition >= DataRight - DataLeft) {
            XPosition = 0.0;
            for (const auto& channel : Channels) {
                channel->StartDisplay(dc);
            }
            return false;
        }
        // Carries fractions of a frame from column to column. At 2.5 frames per pixel, 2.5 reads
        // two frames and keeps 0.5, and the next column has 3.0 and reads three. Below 1.0 nothing
        // is read and the column repeats the last frame.
        if (StepAccumulator >= 1.0) {
            const int steps = static_cast<int>(std::floor(StepAccumulator));
            for (int s = 0; s < steps; ++s) {
                const int got = read(channels, CurrentFrame);
                StepAccumulator -= 1.0;
                if (got == 0) {
                    return false; // the end of the recorded data: continue here next time
                }
                // Every frame read counts towards the levels, whereas the traces show only the
                // last frame of each column.
                for (int j = 0; j < emgCount; ++j) {
                    const int slot = emgSlots[j];
                    levelFilters[j]->Add(std::abs(static_cast<int>(CurrentFrame[slot]) - Baseline[slot]));
                }
            }
        }
        for (int k = 0; k < static_cast<int>(Channels.size()); ++k) {
            const int slot = jawSlots[k];
            Channels[k]->DisplayPoint(dc, XPosition, static_cast<double>(CurrentFrame[slot]) - Baseline[slot],
                                      nullptr);
        }
        // levelClock grows only in Display, so the bars are redrawn at most once per call however
        // many columns are drawn.
        if (live && levelClock > 100) {
            levelClock = 0;
            DrawBars(dc, false);
        }
        XPosition += 1.0;
        StepAccumulator += SamplesPerPixel;
        if (live && EraseAhead && Data->Continuous()) {
            const int x = DataLeft + EraseColumn;
            dc.MoveTo(x, DataTop);
            dc.LineTo(x, DataBottom);
            // The erase line advances one pixel per column drawn and wraps to the left edge before
            // reaching DataRight.
            if (++EraseColumn + DataLeft >= DataRight) {
                EraseColumn = 0;
            }
        }
        // A paced drawing keeps to the recording's clock: the next column
        // waits for a later call.
        if (!live && pace >= 1 && NextColumnLater(pace, msPerWord, elapsedMs)) {
            return true;
        }
    }
}

// ---------------------------------------------------------------------------

TTENSSweepGraph::TTENSSweepGraph(int x, int y, int left, int top, int right, int bottom,
                                 RawDataFile* recording, double* scales, TColor* colours,
                                 unsigned short mask, double multiplier)
    : TSweepGraph(x, y, left, top, right, bottom, recording, scales), RightEdge(right) {
    auto set = std::make_unique<TTENSSweepDataSet>(recording, Scales, TPoint(x, y),
                                                   TPoint(x + left, y + top),
                                                   TPoint(x + right, y + bottom), colours, mask,
                                                   multiplier);
    // The pointer is taken before the move, which empties `set`. It does not own the data set;
    // SetDataSet receives the ownership.
    TENS = set.get();
    SetDataSet(std::move(set));
}

TTENSSweepGraph::~TTENSSweepGraph() = default;

void TTENSSweepGraph::ZeroPoint(unsigned short vertical, unsigned short ap, unsigned short lateral) {
    if (TENS) {
        TENS->ZeroPoint(vertical, ap, lateral);
    }
}

void TTENSSweepGraph::DrawGrid(OWL::TDC& dc) {
    TSweepGraph::DrawGrid(dc);
    const float shimbashi = Data->GetShimbashiNumber();
    const float golden = Data->GetZQVGoldenVertical();
    // Both values must be at least 1, otherwise the plain grid is all that is drawn.
    if (shimbashi < 1.0f || golden < 1.0f) {
        return;
    }
    TDataChannel* vertical = GetDataChannel(1);
    const int slot = Data->GetChannelOrder(1);
    if (!vertical || slot < 0 || slot >= MaxChannels) {
        return;
    }
    TDisplayFontScope font(dc, std::abs(FontSize()), FontStyle());
    TColor colour = LabelClr;
    // White text would not show on paper.
    if (IsPrinter(dc) && colour == TColor::White) {
        colour = TColor::Black;
    }
    dc.SetTextColor(colour);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    // A scale of 0 counts as 1 because it is a divisor below.
    const double sc = Scale(slot) != 0.0 ? Scale(slot) : 1.0;
    const double step10 = (Data->MaximumValue() + 1.0) * 0.1;
    // The channel's scale already contains Scale(slot). Dividing it out keeps the labels at a
    // fixed spacing, while the millimetres between them shrink instead: at a scale of 2 the step
    // is halved.
    const double px = vertical->VerticalScale() * step10 / sc;
    const double mm = Data->GainInMM(1) / sc;
    const TPoint o = vertical->Origin();
    // Nine labels, the first at the channel's zero line; px is negative, so the following ones go
    // upwards.
    for (int k = 0; k <= 8; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "%3.1f", shimbashi + k * mm);
        const int h = dc.GetTextExtent(text).cy;
        dc.TextOut(o.x + 2, static_cast<int>(o.y + k * px + h / 2), text);
    }
    // GDI draws dotted pens only at a width of one pixel, which is what width 0 gives.
    OWL::TPen pen(TColor(255, 205, 0), 0, PS_DOT);
    const HPEN oldPen = ::SelectObject(dc, static_cast<HPEN>(pen));
    // Multiplying by sc puts the slot's scale back in, so the line moves with the trace when the
    // scale changes.
    const int y = static_cast<int>(o.y + (golden - shimbashi) * px * sc * 0.1);
    dc.MoveTo(0, y);
    dc.LineTo(RightEdge, y);
    char text[32];
    std::snprintf(text, sizeof text, "ZQV GV=%3.1f", golden);
    const OWL::TSize size = dc.GetTextExtent(text);
    dc.TextOut(RightEdge - 2 * size.cx, y + size.cy / 2, text);
    ::SelectObject(dc, oldPen);
    dc.SetBkMode(oldMode);
}
