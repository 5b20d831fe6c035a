/*
 * Lays out one column of three jaw movement plots for each valid cycle and draws the cycles into
 * them. InitializeSegments walks the document's cycles, creates a data set for each one it shows,
 * and hands it the frame limits and the two frames at which the phase changes. Show paints the
 * background, guides and texts, while InitializeData and DrawData pass on to the columns.
 * StartDisplay must run before each Display, because Display reads on from the current position
 * and does not rewind.
 */
#include "views/mastication/SegmentedXYGraph.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "views/mastication/FiniteValues.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using OWL::TColor;
using OWL::TPoint;
using OWL::TRect;

namespace {

// A plot l units long spans 1/1.75 of the full sample range.
constexpr double kPlotSpan = 1.75;

// Colour table entries of the three phases.
constexpr int kOpeningColour = 24;
constexpr int kClosingColour = 25;
constexpr int kOcclusalColour = 26;

// Phases of a cycle, in the order they come.
enum Phase { Opening = 1, Closing = 2, Occlusal = 3 };

// Room reserved for columns at most: a parameter from the settings may be
// any number, the columns that can be filled are far fewer.
constexpr int kReservedColumns = 500;

using chewvalues::Trunc;
using chewvalues::Ratio;

// A slot has to be within the recording's channels and also within MaxChannels, since it indexes
// the per-slot arrays such as Baseline.
bool InFrame(int slot, int channels) {
    return slot >= 0 && slot < channels && slot < TDataSet::MaxChannels;
}

} // namespace

// ---- TSegmentedXYDataSet ----------------------------------------------------------------

TSegmentedXYDataSet::TSegmentedXYDataSet(RawDataFile* data, TPoint /*position*/, TPoint lowerLeft,
                                         TPoint upperRight, double* scales, int cycle,
                                         TColor* colours)
    : TDataSet(data, scales), Cycle(static_cast<short>(cycle)),
      OpeningColor(colours[kOpeningColour]), ClosingColor(colours[kClosingColour]),
      OcclusalColor(colours[kOcclusalColour]) {
    RawDataFile& file = *data;
    // The number of distinct sample values, two to the power of the data width: 12 bits give 4096.
    const double range = std::ldexp(1.0, file.DataWidth());
    ClosingPen = std::make_unique<OWL::TPen>(ClosingColor, 1, PS_SOLID);
    OcclusalPen = std::make_unique<OWL::TPen>(OcclusalColor, 1, PS_SOLID);

    // Comes before the scale sums below, which read the jaw channels' indexes and factors.
    TakeJawChannels(file);

    const int x2 = lowerLeft.x;
    const int y2 = lowerLeft.y;
    const int x3 = upperRight.x;
    const int y3 = upperRight.y;
    const int w = x3 - x2;
    // A column from (0, 0) to (100, 600) has w = 100 and t = 200, so l = 200. Its rectangle is
    // widened by 200 / 16 = 12 on both sides, to -12 and 112, so it can overlap the neighbours.
    // The plot origins then fall at x = 50 and at y = 575 for frontal, 250 for horizontal and 215
    // for sagittal.
    const int t = (y3 - y2) / 3;
    const int l = std::max(w, t);
    SegmentRect = TRect(x2 - l / 16, y2, x3 + l / 16, y3);

    TPoint origin(x2 + w / 2, y3 - t / 8);
    TPoint label(origin.x - 15, origin.y);
    const double size = l;
    // Display multiplies the readings by the same factors, so dividing by them here leaves a scale
    // per raw count. With l = 200 and a range of 4096 that is 350 / 4096, about 0.085 units a
    // count, and some 2340 counts fill the plot's length.
    const double sAP = Ratio(size * kPlotSpan, range * APFactor);
    const double sV = Ratio(size * kPlotSpan, range * VerticalFactor);
    const double sLat = Ratio(size * kPlotSpan, range * LateralFactor);
    const double lateralScale = Scale(LateralIndex) * sLat;
    const double verticalScale = Scale(VerticalIndex) * sV;
    const double apScale = Scale(APIndex) * sAP;
    const TColor letters = GetGridColor();

    auto makePlot = [&](short number, TPoint at, TPoint extent, TPoint labelAt, const char* letter,
                        double horizontal, double vertical) {
        auto plot = std::make_shared<TDataChannel>(number, at, extent, labelAt, "", OpeningColor,
                                                   horizontal, vertical, true, LeftAligned);
        plot->AddSymbol(std::make_shared<TGraphLabel>(labelAt.x, labelAt.y, letters, letter));
        // The channel list shares ownership of the plot, which is why the data set can keep the
        // plain pointer returned below.
        AddChannel(plot);
        return plot.get();
    };

    FrontalChannel = makePlot(kSegmentFrontalPlot, origin, origin + TPoint(l, l), label, "F",
                              lateralScale, verticalScale);

    // The origin moves down by l to below the frontal plot. The horizontal plot sits a further l /
    // 2 + l / 8 down, as its points can lie on both sides of its origin.
    origin.y -= l;
    label.y -= l;
    const int d = l / 2 + l / 8;
    const TPoint horizontalOrigin(origin.x, origin.y - d);
    HorizontalChannel =
        makePlot(kSegmentHorizontalPlot, horizontalOrigin, horizontalOrigin + TPoint(l, l),
                 TPoint(label.x, label.y - d), "H", lateralScale, apScale);

    // The sagittal origin is measured from the moved origin, not from the horizontal plot's, so d
    // plays no part here.
    const int k = Trunc(0.8 * l);
    origin.y -= k;
    label.y -= k;
    SagittalChannel = makePlot(kSegmentSagittalPlot, origin, origin + TPoint(l, k), label, "S",
                               apScale, verticalScale);
}

TSegmentedXYDataSet::~TSegmentedXYDataSet() = default;

bool TSegmentedXYDataSet::HasJawChannels() const {
    const int channels = Data->NumberOfChannels();
    return InFrame(VerticalIndex, channels) && InFrame(APIndex, channels) &&
           InFrame(LateralIndex, channels);
}

void TSegmentedXYDataSet::StartDisplay(OWL::TDC& dc, bool /*recalculate*/) {
    reset();
    // A first frame beyond the recorded ones leaves nothing to draw.
    const unsigned first = std::min(Offset, Data->SampleCount());
    if (first > 0) {
        skip(first);
    }
    // These fixed values give each pass the same stepping state, whatever the previous pass left
    // behind.
    NumberOfSamplesPerPixel(1.0);
    StepAccumulator = 0.0;
    for (auto& channel : Channels) {
        channel->StartDisplay(dc);
    }
}

// The statistics are asked for over the full sample count rather than the cycle's frames, so the
// columns of one recording share the same rest position and can be compared.
void TSegmentedXYDataSet::TakeBaselines() {
    RawDataFile& data = *Data;
    data.CalculateStatistics(data.SampleCount(), false);
    const int slots = std::min<int>(data.NumberOfChannels(), MaxChannels);
    for (int slot = 0; slot < slots; ++slot) {
        Baseline[slot] = data.GetAverage(data.GetChannelNumber(slot));
    }
    if (InFrame(VerticalIndex, slots)) {
        // Replaces the average stored by the loop above, so this step has to follow it. The
        // vertical channel is measured from its lowest reading, not its mean.
        Baseline[VerticalIndex] = data.GetMinimum(kVerticalChannel);
    }
}

void TSegmentedXYDataSet::Display(OWL::TDC& dc, int, int) {
    if (!Data) {
        return;
    }
    RawDataFile& data = *Data;
    const int channels = data.NumberOfChannels();
    // A frame with more channels than MaxChannels would not fit the per-slot arrays, and a rate of
    // zero gives no time base for the step.
    if (channels <= 0 || channels > MaxChannels || data.SampleRate() == 0) {
        return;
    }
    // The flag is set once per column, so redrawing skips the pass over the whole recording.
    if (!Initialized) {
        Initialized = true;
        TakeBaselines();
    }
    // Without all three jaw-tracking channels there is nothing to plot.
    if (!HasJawChannels()) {
        return;
    }
    // At 1000 samples a second every tenth frame is plotted. At 50 the product is 0.5, which would
    // truncate to 0, so the step is held at 1 and the points lie 20 ms apart.
    const int step = std::max(1, Trunc(data.SampleRate() * 0.01));
    // The sum is made in 64 bits so that a large offset and length cannot wrap round and end the
    // plot early.
    const unsigned long long end = static_cast<unsigned long long>(Offset) + Length;
    // Anteroposterior movement runs across the sagittal plot and up the horizontal one; taking the
    // sign from the display setting once turns both together.
    const double apSign = AnteriorToLeft() ? 1.0 : -1.0;

    // The loop below leaves only by its condition or by break, so each BeginBatch is matched by
    // the EndBatch after it.
    for (auto& channel : Channels) {
        channel->BeginBatch();
    }
    int phase = Opening;
    unsigned short* frame = CurrentFrame;
    while (ReadFrames(channels, step, frame) != 0) {
        // One past the last frame read.
        const unsigned long long f = static_cast<unsigned>(FrameCount);
        // The end itself is excluded: with Offset 1000 and Length 500 a count of 1499 is still
        // plotted, and 1500 stops the loop.
        if (f >= end) {
            break;
        }
        // Occlusion is tested first because its start normally lies beyond the turning point as
        // well. With a turning point of 1200 and occlusion from 1400, a count of 1199 is opening,
        // 1200 closing and 1400 occlusal. The maximum keeps a phase from going back to an earlier
        // one.
        if (f >= OcclusionStart) {
            phase = Occlusal;
        } else if (f >= TurningPoint) {
            phase = std::max<int>(phase, Closing);
        }
        // The reading is subtracted from the minimum, so with a positive factor the plot hangs
        // down from its origin: a minimum of 1000 and a reading of 1300 give -300 times the
        // factor.
        const double vertical =
            (Baseline[VerticalIndex] - static_cast<double>(frame[VerticalIndex])) * VerticalFactor;
        const double ap =
            apSign * (static_cast<double>(frame[APIndex]) - Baseline[APIndex]) * APFactor;
        const double lateral =
            (static_cast<double>(frame[LateralIndex]) - Baseline[LateralIndex]) * LateralFactor;
        // The opening phase passes no pen, as the plots themselves were created with the opening
        // colour.
        HPEN pen = nullptr;
        if (phase == Closing) {
            pen = *ClosingPen;
        } else if (phase == Occlusal) {
            pen = *OcclusalPen;
        }
        SagittalChannel->DisplayPoint(dc, ap, vertical, pen);
        FrontalChannel->DisplayPoint(dc, lateral, vertical, pen);
        HorizontalChannel->DisplayPoint(dc, lateral, ap, pen);
    }
    for (auto& channel : Channels) {
        channel->EndBatch();
    }
}

// ---- TSegmentedXYGraph ------------------------------------------------------------------

TSegmentedXYGraph::TSegmentedXYGraph(int x, int y, int xOrigin, int yOrigin, int xEnd, int yEnd,
                                     RawDataFile* data, double* scales)
    : TGraph(x, y, xOrigin, yOrigin, xEnd, yEnd, scales), Recording(data),
      DataSets(std::make_unique<TSegmentedXYDataSetList>()) {
    // Overrides the x origin given to the base class, so the columns start at the left edge and
    // the whole graph width is shared among them.
    XOrg = 0;
    GridColor(GetGridColor());
}

TSegmentedXYGraph::~TSegmentedXYGraph() = default;

void TSegmentedXYGraph::DataLimits(unsigned int, unsigned int, bool) {}

void TSegmentedXYGraph::AddDataSet(TSegmentedXYDataSet* dataSet) {
    // The shared pointer will delete the data set, so it must come from new and have no other
    // owner.
    DataSets->push_back(SegmentedXYDataSetPtr(dataSet));
}

void TSegmentedXYGraph::InitializeSegments(TMasticationDocument* document, TColor* colours) {
    DataSets->clear();
    // A negative maximum counts as zero, and zero returns early, before the division that gives
    // the column width.
    NumberOfSegments = document ? std::max(0, document->MaxCycles()) : 0;
    if (NumberOfSegments == 0 || !Recording) {
        NumberOfSegments = 0;
        return;
    }
    RawDataFile& data = *Recording;
    TDataDocument* trace = document->GetDataDocument();
    double scales[MaxChannels];
    for (int i = 0; i < MaxChannels; ++i) {
        const double shown = trace ? trace->Scale(i) : 1.0;
        // Dividing by the channel's magnification takes the recording gain out of the plot's size:
        // a display scale of 2 on a channel magnified 4 times gives 0.5.
        scales[i] = shown / RawDataFile::GainToMagnification(data.ChannelGain(i) & 0xFF);
    }

    const int xEnd = GraphWidth;
    const int yEnd = GraphHeight;
    // Whole division may leave a strip free at the right: 1000 units for 7 columns give 142 each,
    // with 6 left over. The width depends on the maximum number of cycles, not on how many are
    // found.
    const int width = (xEnd - XOrg) / NumberOfSegments;
    TPoint lowerLeft(XOrg, YOrg);
    TPoint upperRight(width, yEnd);
    DataSets->reserve(static_cast<std::size_t>(std::min(NumberOfSegments, kReservedColumns)));

    // No drawing context is passed in, so the labels are measured on the screen.
    OWL::TScreenDC screen;
    // GetCycle takes a short, so the count is capped at 32767 before the numbers are narrowed.
    const int last =
        std::min(document->NumberOfCycles(), static_cast<int>(std::numeric_limits<short>::max()));
    int j = 0;
    // Cycles are numbered from 1 and the last one is included. Only j, the number of columns
    // placed, is held against the maximum, so a rejected cycle takes up no room.
    for (int c = std::max(1, document->StartingCycle()); c <= last && j < NumberOfSegments; ++c) {
        const TCycle cycle = document->GetCycle(static_cast<short>(c));
        // A cycle that does not carry the number asked for ends the row.
        if (cycle.Number() != c) {
            break;
        }
        if (!cycle.Valid()) {
            continue;
        }
        const std::string label = std::to_string(c);
        const OWL::TSize extent = screen.GetTextExtent(label);
        // Centres the number over its column: a label 14 wide in a column 142 wide starts 64 units
        // in. The column's top is then lowered by the label's height to leave room for it.
        AddSymbol(std::make_shared<TGraphLabel>(lowerLeft.x + (width - extent.cx) / 2, yEnd,
                                                GridClr, label.c_str()));
        auto* column =
            new TSegmentedXYDataSet(Recording, TPoint(0, 0), lowerLeft,
                                    TPoint(upperRight.x, yEnd - extent.cy), scales, c, colours);
        // The limits and phase frames must be set before the column is displayed; a turning point
        // and occlusion start left at 0 would draw it entirely in the occlusal colour.
        column->SetDataLimits(cycle.Start(), cycle.Length());
        column->SetTurningPoint(cycle.TurningPoint());
        column->SetOcclusionStart(cycle.OcclusionStart());
        AddDataSet(column);
        lowerLeft.x += width;
        upperRight.x += width;
        ++j;
    }
}

// Rewinds the columns to their first frames, so it has to come before each DrawData.
void TSegmentedXYGraph::InitializeData(OWL::TDC& dc, bool recalculate) {
    for (auto& column : *DataSets) {
        column->StartDisplay(dc, recalculate);
    }
}

void TSegmentedXYGraph::DrawData(OWL::TDC& dc, int live, int slow) {
    for (auto& column : *DataSets) {
        column->Display(dc, live, slow);
    }
}

void TSegmentedXYGraph::DrawGrid(OWL::TDC& dc) {
    OWL::TPen dots(GridClr, 1, PS_DOT);
    dc.SelectObject(dots);
    // In a graph 600 high c is 185. With y upward, the frontal and sagittal guides run 185 down
    // from their origins, the way the vertical plots hang, and the horizontal one runs 92 up.
    const int c = GraphHeight / 3 - 15;
    auto line = [&dc](TDataChannel* plot, int length) {
        if (!plot) {
            return;
        }
        const TPoint o = plot->Origin();
        dc.MoveTo(o.x, o.y);
        dc.LineTo(o.x, o.y + length);
    };
    for (auto& column : *DataSets) {
        line(column->GetFrontalChannel(), -c);
        line(column->GetHorizontalChannel(), c / 2);
        line(column->GetSagittalChannel(), -c);
    }
    dc.RestorePen();
}

// Draws everything but the movement itself, which is left to DrawData. The background colour, text
// colour and font are put back at the end, so the caller's drawing context keeps its settings.
void TSegmentedXYGraph::Show(OWL::TDC& dc) {
    const bool printing = IsPrinterDC(dc);
    const TColor oldBack = dc.SetBkColor(printing ? CheckColor(BackgroundClr) : BackgroundClr);
    Erase(dc);
    if (GridOn) {
        DrawGrid(dc);
    }
    OWL::TFont bold(FontName(), FontSize(), 0, 0, 0, 700);
    dc.SelectObject(bold);
    DrawLabels(dc);
    for (auto& column : *DataSets) {
        column->ShowLabels(dc);
    }
    if (Recording) {
        const char* description = Recording->Description();
        const std::string shown = description ? description : "";
        const TColor oldText = dc.SetTextColor(printing ? CheckColor(LabelClr) : LabelClr);
        // With y upward, a height of one text line above zero puts the description at the lower
        // left.
        dc.TextOut(0, dc.GetTextExtent(shown.empty() ? " " : shown).cy, shown);
        dc.SetTextColor(oldText);
    }
    dc.RestoreFont();
    dc.SetBkColor(oldBack);
}

int TSegmentedXYGraph::FindCycle(const TPoint& point) const {
    // Neighbouring rectangles can overlap, because each is widened beyond its column; in the
    // shared strip the column further left wins.
    for (const auto& column : *DataSets) {
        const TRect& r = column->GetSegmentRect();
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            return column->GetCycle();
        }
    }
    return -1;
}

TSegmentedXYDataSet* TSegmentedXYGraph::GetCycleData(short cycle) const {
    for (const auto& column : *DataSets) {
        if (column->GetCycle() == cycle) {
            return column.get();
        }
    }
    return nullptr;
}

TSegmentedXYDataSet* TSegmentedXYGraph::GetData(int index) const {
    // Positions out of range give null, which lets RefreshSegments ask for the neighbours of the
    // first and last columns without a test of its own.
    if (index < 0 || index >= GetDataSetCount()) {
        return nullptr;
    }
    return (*DataSets)[static_cast<std::size_t>(index)].get();
}

void TSegmentedXYGraph::RefreshSegments(OWL::TDC& dc, int cycle) {
    int k = -1;
    for (int i = 0; i < GetDataSetCount(); ++i) {
        if ((*DataSets)[static_cast<std::size_t>(i)]->GetCycle() == cycle) {
            k = i;
            break;
        }
    }
    if (k < 0) {
        return;
    }
    // Each column is rewound before it is drawn. The neighbours are included because the widened
    // rectangles reach into them.
    for (int i : {k, k - 1, k + 1}) {
        if (TSegmentedXYDataSet* column = GetData(i)) {
            column->StartDisplay(dc, false);
            column->Display(dc, 0, 0);
        }
    }
}

// ---- TCycleCursor -----------------------------------------------------------------------

TCycleCursor::TCycleCursor(const TRect& rect, int cycle, int minimum, int maximum)
    : TZoomCursor(rect, static_cast<unsigned>(std::max(0, minimum)),
                  static_cast<unsigned>(std::max(0, maximum))),
      Cycle(cycle) {}

void TCycleCursor::Draw(OWL::TDC& dc, TColor colour) {
    if (IsPrinterDC(dc)) {
        colour = CheckColor(colour);
    }
    OWL::TPen pen(colour, 1, PS_SOLID);
    dc.SelectObject(pen);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const int left = Rect.left;
    const int right = Rect.right;
    // In the bottom-up space Rect.top is the lower edge on screen; adding 1 lifts that line by one
    // unit.
    const int top = Rect.top + 1;
    const int bottom = Rect.bottom;
    dc.MoveTo(left, bottom);
    dc.LineTo(right, bottom);
    // LineTo leaves out its end point, so starting the next side at the corner is what fills the
    // corner in.
    dc.MoveTo(right, bottom);
    dc.LineTo(right, top);
    dc.MoveTo(right, top);
    dc.LineTo(left, top);
    dc.MoveTo(left, top);
    dc.LineTo(left, bottom);
    dc.SetBkMode(oldMode);
    dc.RestorePen();
}
