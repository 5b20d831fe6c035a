/*
 * Draws recorded or incoming multi-channel samples as stacked traces, one pixel column at a time.
 * The constructor picks the slots to show and gives each a band, a zero line and a scale;
 * StartDisplay then prepares a pass and Display draws it. A step accumulator shares the frames out
 * over the columns: ReadColumn takes those due, and DrawColumns turns the values it kept into
 * points. A slowed drawing of stored data stops with its state in the members, and ContinueDisplay
 * takes it up from there. The averaging variant shares the reading but draws some channels as
 * bars.
 */
#include "docview/SweepDataSet.h"

#include "data/FrameMinMax.h"
#include "data/RawDataFile.h"
#include "data/SamplePyramid.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

using OWL::TColor;
using OWL::TPoint;

namespace {

// Slots that carry this number are passed over when the graph channels are built.
constexpr int kNoChannel = 0xFF;

// These channels are drawn in their own way: as a stroke from minimum to maximum for stored data,
// and as bars in the averaging variant.
bool IsEmgNumber(int number) { return number >= 4 && number <= 11; }

// Channels with direction letters and arrows, drawn with 2-pixel pens.
bool IsAnnotatedNumber(int number) {
    return number == 0 || number == 1 || number == 2 || number == 3 || number == 12 || number == 13;
}

// Text size with a font of the display face at `size` and `weight`.
OWL::TSize MeasureText(OWL::TDC& dc, const char* text, int size, int weight) {
    // A negative height asks GDI for the character height without internal leading, so the
    // measured extent can be taller than `size`.
    OWL::TFont font(FontName(), -size, 0, 0, 0, weight);
    // The earlier font must be selected again before the local font is destroyed, because GDI
    // can't delete an object that is still selected.
    const HFONT old = ::SelectObject(dc, static_cast<HFONT>(font));
    const OWL::TSize extent = dc.GetTextExtent(text);
    ::SelectObject(dc, old);
    return extent;
}

// The letters beside a jaw-tracking band: (below the centre, above it).
struct DirectionLetters {
    std::string below;
    std::string above;
    bool compound = false; // two-part texts, right-aligned
};

// Numbers without letters give empty strings. The texts come from the string resources, so their
// widths depend on the language and are measured by the caller.
DirectionLetters LettersFor(int number) {
    using namespace clydocvw;
    auto s = [](UINT id) { return LoadAppString(id); };
    switch (number) {
    case 1: return {s(IDS_CLOSE), s(IDS_OPEN), false};
    case 0: return {s(IDS_ANTERIOR), s(IDS_POSTERIOR), false};
    case 3: return {s(IDS_RIGHT), s(IDS_LEFT), false};
    case 2: return {s(IDS_RIGHT_PREFIX) + s(IDS_FORWARD), s(IDS_LEFT_PREFIX) + s(IDS_FORWARD), true};
    case 12: return {s(IDS_RIGHT_PREFIX) + s(IDS_DOWN), s(IDS_LEFT_PREFIX) + s(IDS_DOWN), true};
    case 13: return {s(IDS_OPEN), s(IDS_CLOSE), true};
    default: return {};
    }
}

} // namespace

// Tries sizes downwards from the configured one. With a setting of 9 it measures 9, 8 and 7, then
// returns 6 without measuring; a setting of 6 or less also gives 6.
int SweepFontSize(OWL::TDC& dc, const char* probe, int limit) {
    for (int size = std::abs(FontSize()); size > 6; --size) {
        if (MeasureText(dc, probe, size, FW_NORMAL).cy <= limit) {
            return size;
        }
    }
    return 6;
}

// ---- Construction ----------------------------------------------------------------------

TSweepDataSet::TSweepDataSet(RawDataFile* data, double* scales, TPoint p1, TPoint p2, TPoint p3,
                             TColor* colors, unsigned short mask, double multiplier)
    : TDataSet(data, scales), DataLeft(p2.x), DataTop(p2.y), DataRight(p3.x), DataBottom(p3.y),
      Multiplier(multiplier), MaxValue(data->MaximumValue()) {
    // Both pens live as long as the data set, which lets SaturationPen hand out their handles
    // without creating a pen for each drawing.
    SaturationGrid = std::make_unique<OWL::TPen>(GetGridColor(), 3, PS_SOLID);
    SaturationBlack = std::make_unique<OWL::TPen>(TColor::Black, 3, PS_SOLID);
    // Must come after the initializer list, since it reads the data bounds, the multiplier and the
    // maximum value set there.
    BuildChannels(p1, colors, mask);
}

TSweepDataSet::~TSweepDataSet() = default;

// Eight-bit data stores a gain code that has to be converted; other widths have the magnification
// at hand.
double TSweepDataSet::SlotMagnification(int slot) const {
    if (Data->DataWidth() == 8) {
        return RawDataFile::GainToMagnification(Data->ChannelGain(slot));
    }
    return Data->ChannelMagnification(slot);
}

// Works in three steps: collect the slots to show, settle the mode and threshold, then lay out one
// band per remaining slot. The number of bands must be final before the layout, because band
// height and scales depend on it.
void TSweepDataSet::BuildChannels(TPoint p1, TColor* colors, unsigned short mask) {
    const int recorded = Data->NumberOfChannels();
    struct Shown {
        int slot;
        int number;
        std::string label;
    };
    std::vector<Shown> shown;
    for (int slot = 0; slot < MaxChannels && static_cast<int>(shown.size()) < recorded; ++slot) {
        const int number = Data->GetChannelNumber(slot) & 0xFF;
        // Channel number n needs bit n of the mask, so number 3 needs the value 8. The mask has 16
        // bits, hence numbers 16 to 31 never pass.
        if (number == kNoChannel || !(mask & (1u << (number % 32)))) {
            continue;
        }
        const char* label = Data->ChannelLabel(slot);
        shown.push_back({slot, number, label ? label : ""});
    }

    // The slant (jaw opening along the joint's path) replaces the vertical
    // and anterior/posterior bands when vibration and translation data are
    // both present and the joint-vibration display is off.
    const bool vibration = Data->VibrationData();
    const bool translation = Data->TranslationData();
    auto hide = [&shown](int number) {
        shown.erase(std::remove_if(shown.begin(), shown.end(),
                                   [number](const Shown& s) { return s.number == number; }),
                    shown.end());
    };
    if (!SpecialLicense() && vibration && translation) {
        SlantMode = true;
        for (Shown& s : shown) {
            if (s.number == 1) {
                s.label = clydocvw::LoadAppString(clydocvw::IDS_SLANT);
            }
        }
        // Channel 0 loses its band, but its slot is remembered because DrawColumns still combines
        // its samples with those of channel 1.
        HiddenSlot = Data->GetChannelOrder(0);
        hide(0);
    } else if (Data->QuickScan()) {
        hide(0);
        hide(3);
    }
    VibrationWithTranslation = vibration && translation;

    // Channel 1's gain and the centric-occlusion threshold.
    const int slot1 = Data->GetChannelOrder(1);
    if (slot1 >= 0) {
        const int code = Data->ChannelGain(slot1);
        const int magnification = Data->ChannelMagnification(slot1);
        // Either the gain code or the magnification is enough to switch the mode on. It lowers the
        // threshold below and shifts the live baselines in ComputeBaselines.
        HighGainMode = code == 32 || magnification == 5 || code == 48 || magnification == 10;
    }
    // In slant mode channel 1's value is converted to scaled units before the comparison, so the
    // threshold is fixed and doesn't depend on the gain. The other branches give a threshold in
    // raw units.
    if (SlantMode) {
        Threshold = 4;
    } else if (Data->DataWidth() == 8) {
        Threshold = 3;
    } else {
        // For a gain of 0.0078125 the unit is 0.625, and 4 / 0.625 = 6.4 is cut to a threshold of
        // 6. A gain of zero falls back to 4.
        const double unit = Data->gain_as_float(slot1) * 80.0;
        Threshold = unit > 0.0 ? static_cast<int>(4.0 / unit) : 4;
    }
    if (HighGainMode) {
        // Integer division: 6 becomes 1, 4 becomes 1 and 3 becomes 0.
        Threshold /= 4;
    }

    // Leaves the data set without channels, which Display checks for, and keeps the division by
    // `count` below from dividing by zero.
    if (shown.empty()) {
        return;
    }
    const int count = static_cast<int>(shown.size());
    // A height of 602 with four channels gives bands of 150. Bands are stacked from the bottom, so
    // the two pixels left over stay at the top. With a multiplier of 1 and a maximum of 4095, the
    // base scale is then 150 / 4096, about 0.037 pixels per raw unit.
    const int band = (DataBottom - DataTop) / count;

    // Pixels per raw unit.
    double base = band * Multiplier / (MaxValue + 1.0);
    if (Data->ScaleFactor() > 1.0f) {
        base *= 0.8 * Data->ScaleFactor();
    }
    // Taken before the voltage factor is applied to `base`, so that factor doesn't reach channel
    // 1. In slant mode the scale factor is left out as well, because the value is no longer in raw
    // units.
    double slantScale = SlantMode ? 0.0125 * band * Multiplier : base;
    base *= Data->VoltageScaleFactor();
    if (count == 1) {
        slantScale /= 2.0;
    }
    // Used only by the numbered cases of the switch below; the default case ignores it.
    const double f = Multiplier < 4.0 ? 4.0 : 1.0;

    // The channel font: the largest that keeps an "O" within a twelfth of
    // the data area's height.
    OWL::TScreenDC screen;
    const int fontSize = SweepFontSize(screen, "O", DataBottom / 12);
    const OWL::TSize letter = MeasureText(screen, "O", fontSize, FW_NORMAL);
    const int labelHeight = letter.cy;

    for (int k = 0; k < count; ++k) {
        const Shown& s = shown[static_cast<std::size_t>(k)];
        // Channel 0 of the loop is the lowest band: with a bottom of 600 and bands of 150, the
        // centres are 525, 375, 225 and 75.
        const int centre = DataBottom - band / 2 - k * band;
        int offset = 0;
        double scale = 0.0;
        // The numbered cases get a scale of the opposite sign to the default case, so their traces
        // deflect the other way. `offset` moves the zero line down from the band's centre.
        switch (s.number) {
        case 0:
            offset = band / 4;
            scale = -0.5 * base * f;
            break;
        case 1:
            // Half a band puts the zero line on the band's lower edge. The lowest band uses a
            // quarter, which keeps the line above the bottom of the data area.
            offset = k == 0 ? band / 4 : band / 2;
            scale = -0.5 * slantScale * f;
            break;
        case 3:
        case 12: scale = -0.5 * base * f; break;
        case 13: scale = -1.0 * base * f; break;
        default: {
            // Divides by the channel's full range in its own unit; a gain of zero would make that
            // range zero, so the plain base scale is used.
            const double unit = (MaxValue + 1.0) * Data->gain_as_float(s.slot);
            scale = unit > 0.0 ? base / unit : base;
            break;
        }
        }
        const double magnification = RawDataFile::GainToMagnification(Data->ChannelGain(s.slot));
        // The user's scale is taken relative to the recorded magnification, with a magnification
        // of zero counted as 1 to avoid dividing by it.
        scale *= Scales[s.slot] / (magnification != 0.0 ? magnification : 1.0);

        const TPoint origin(p1.x + DataLeft, p1.y + centre + offset);
        const TPoint extent(origin.x + (DataRight - DataLeft), origin.y + band);
        // Numbers beyond the colour table, or a call without a table, get the grid colour.
        const TColor colour =
            s.number < kGraphColorCount && colors ? colors[s.number] : GetGridColor();
        const TPoint labelPoint(DataLeft - 5 - letter.cx, centre + labelHeight / 2);
        auto channel = std::make_shared<TDataChannel>(static_cast<short>(s.number), origin, extent,
                                                      labelPoint, s.label.c_str(), colour, 1.0,
                                                      scale, false, RightAligned);

        if (IsAnnotatedNumber(s.number)) {
            // Distance of the letters from the centre, held to half a band so that they don't
            // reach into the neighbouring one. A band of 150 and a label height of 20 give min(75,
            // 60) = 60.
            const int d = std::min(band / 2, 3 * labelHeight);
            const DirectionLetters letters = LettersFor(s.number);
            if (letters.compound) {
                const int belowWidth = MeasureText(screen, letters.below.c_str(), fontSize, FW_NORMAL).cx;
                const int aboveWidth = MeasureText(screen, letters.above.c_str(), fontSize, FW_NORMAL).cx;
                // Long texts end 9 pixels left of the data area; when they are wider than the
                // space there, they start at 0 instead of a negative position.
                channel->AddSymbol(new TGraphLabel(std::max(0, DataLeft - 9 - belowWidth), centre + (d - 4),
                                                   colour, letters.below.c_str()));
                channel->AddSymbol(new TGraphLabel(std::max(0, DataLeft - 9 - aboveWidth),
                                                   centre - (d - 4) + labelHeight, colour,
                                                   letters.above.c_str()));
            } else {
                const int x = DataLeft - 9 - letter.cx;
                channel->AddSymbol(new TGraphLabel(x, centre + d, colour, letters.below.c_str()));
                channel->AddSymbol(
                    new TGraphLabel(x, centre - d + labelHeight, colour, letters.above.c_str()));
            }
            const int arrowX = DataLeft - 6;
            channel->AddSymbol(new TGraphArrow(arrowX, centre + d - 1, arrowX, centre + 1, colour, true, false));
            channel->AddSymbol(new TGraphArrow(arrowX, centre - 1, arrowX, centre - d + 1, colour, false, true));
            channel->PlotColor(colour, 2, PS_SOLID);
        }
        // Entry k must belong to the channel added as number k, because the drawing loops use this
        // table to find a channel's samples. Keep both statements together.
        ShownSlots[k] = s.slot;
        AddChannel(std::move(channel));
    }
}

// ---- Drawing ---------------------------------------------------------------------------------

void TSweepDataSet::StartDisplay(OWL::TDC& dc, bool recalculate) {
    PacedDivisor = 0; // a new pass: nothing of an earlier one is pending
    XPosition = 0.0;
    // Starts a little ahead of the trace: with a left edge of 50 and a right edge of 1000 it is
    // column 70, 20 pixels in.
    EraseColumn = DataRight / 50 + DataLeft;
    for (const auto& channel : Channels) {
        channel->StartDisplay(dc);
    }
    if (!recalculate) {
        reset();
        Initialized = true;
    } else {
        Initialized = false;
    }
    const int width = DataRight - DataLeft;
    // Frames per pixel column: a length of 5000 over 1000 pixels gives 5. An area without width
    // gets 1 so that nothing is divided by zero.
    SamplesPerPixel = width > 0 ? static_cast<double>(Length) / width : 1.0;
    // Makes the first column take exactly one frame; each later column adds SamplesPerPixel.
    StepAccumulator = 1.0;
    ColumnRead = false;
}

// `first` and `end` are columns counted from the left of the data area, with `end` left out.
// LineTo doesn't draw its end point, so the row at DataBottom stays.
void TSweepDataSet::EraseData(OWL::TDC& dc, int first, int end) {
    OWL::TPen pen(GetBackgroundColor(), 1, PS_SOLID);
    const HPEN old = ::SelectObject(dc, static_cast<HPEN>(pen));
    for (int i = first; i < end; ++i) {
        dc.MoveTo(DataLeft + i, DataTop);
        dc.LineTo(DataLeft + i, DataBottom);
    }
    ::SelectObject(dc, old);
}

// Converts the distance to raw units: 2 mm at 0.5 mm per unit gives 4. Without a usable gain the
// previous threshold stays.
void TSweepDataSet::SetCOThreshold(double millimetres) {
    const double unit = Data->gain_as_float(Data->GetChannelOrder(1)) * 80.0;
    if (unit > 0.0) {
        Threshold = static_cast<int>(millimetres / unit);
    }
}

void TSweepDataSet::InitChannels() {
    for (const auto& channel : Channels) {
        channel->InitLastPoint();
    }
}

// The data set owns both pens, so callers must not delete the handle or keep it longer than the
// data set.
HPEN TSweepDataSet::SaturationPen(const OWL::TDC& dc) const {
    return static_cast<HPEN>(IsPrinterDC(dc) ? *SaturationBlack : *SaturationGrid);
}

// A rate of 60 waits for 120 frames, two seconds of data; rates from 100 upwards wait for 50
// frames.
unsigned int TSweepDataSet::LiveStartFrames() const {
    const unsigned int rate = Data->SampleRate();
    return rate < 100 ? 2 * rate : 50;
}

// Sets the raw value that counts as zero for each slot. Averages are stored first, then the
// entries for channels 1 and 0 are adjusted, so the loop must stay ahead of those two steps.
void TSweepDataSet::ComputeBaselines(bool live) {
    unsigned int count = Data->SampleCount();
    // A live recording is still growing, so its baselines rest on 1000 samples at most.
    if (live) {
        count = std::min(count, 1000u);
    }
    Data->CalculateStatistics(count, false);
    const int slots = std::min<int>(Data->NumberOfChannels(), MaxChannels);
    for (int slot = 0; slot < slots; ++slot) {
        Baseline[slot] = Data->GetAverage(Data->GetChannelNumber(slot));
    }
    const int slot1 = Data->GetChannelOrder(1);
    if (slot1 >= 0 && slot1 < MaxChannels) {
        // The jaw zero: the vertical channel's smallest value.
        Baseline[slot1] = Data->GetMinimum(1);
        // Lowers the zero by the raw span that magnification, scale and multiplier give.
        // Magnification 5, maximum 255, scale 10 and multiplier 1 give 127.5, so a minimum of 200
        // becomes 72. The tests keep the divisors from being zero.
        if (HighGainMode && live && Scales[slot1] != 0.0 && Multiplier != 0.0) {
            Baseline[slot1] = static_cast<int>(Baseline[slot1] - SlotMagnification(slot1) * MaxValue /
                                                                      Scales[slot1] / Multiplier);
        }
    }
    const int slot0 = Data->GetChannelOrder(0);
    if (slot0 >= 0 && slot0 < MaxChannels && HighGainMode && live && Scales[slot0] != 0.0 &&
        Multiplier != 0.0) {
        Baseline[slot0] = static_cast<int>(Baseline[slot0] - SlotMagnification(slot0) * MaxValue /
                                                                  Scales[slot0] / Multiplier);
    }
    // Puts reading back at the beginning and past the offset, so the first column starts where the
    // drawing should.
    reset();
    skip(Offset);
}

namespace {

// Four blocks of the pyramid's lowest level: narrower columns gain little
// over their ragged ends.
std::atomic<unsigned int>& PyramidFrames() {
    // One value shared by all data sets, created on first use and therefore ready even during
    // static initialization. It is atomic because it may be set while another thread draws.
    static std::atomic<unsigned int> frames{4 * SamplePyramid::BlockFrames};
    return frames;
}

} // namespace

// Repeats the starting value used in PyramidFrames; the two have to be changed together.
const unsigned int TSweepDataSet::DefaultPyramidColumnFrames = 4 * SamplePyramid::BlockFrames;

// Zero turns the pyramid off, since DrawColumns tests for a positive value.
void TSweepDataSet::PyramidColumnFrames(unsigned int frames) { PyramidFrames() = frames; }

unsigned int TSweepDataSet::PyramidColumnFrames() { return PyramidFrames(); }

// Takes all frames of a stored column in one step from the sample buffer. On false nothing has
// been changed, so ReadColumn can read the same frames one by one.
bool TSweepDataSet::ScanColumn(unsigned int frames) {
    const int slots = std::min<int>(Data->NumberOfChannels(), MaxChannels);
    if (!Samples || frames == 0 || slots == 0 || Data->SampleCount() == 0) {
        return false;
    }
    // Computed in 64 bits so that a large index plus a wide column can't wrap round and pass the
    // range test. Starting at 0, 10 frames of 8 slots end at 80.
    const unsigned long long start = SampleIndex;
    const unsigned long long end = start + static_cast<unsigned long long>(frames) * slots;
    const unsigned int dataEnd = Data->DataEnd();
    if (start >= dataEnd || end > dataEnd || end > Data->MaxIndex() ||
        static_cast<long long>(FrameCount) + frames > static_cast<long long>(dataEnd)) {
        return false;
    }
    // The pyramid answers only for whole frames it covers, and only while the edit count matches
    // the one noted before it was fetched. Otherwise the samples themselves are scanned.
    const unsigned long long firstFrame = start / static_cast<unsigned int>(slots);
    if (Pyramid && start % static_cast<unsigned int>(slots) == 0 && firstFrame + frames <= Pyramid->Frames() &&
        Data->SampleEdits() == PyramidEdits) {
        Pyramid->MinMax(static_cast<unsigned int>(firstFrame), frames, PixelMin, PixelMax, ColumnRead);
        // The pyramid yields only extremes, so the column's last frame is copied from the buffer.
        // With an end of 80 and 8 slots it starts at index 72.
        const unsigned long long last = end - static_cast<unsigned int>(slots);
        for (int s = 0; s < slots; ++s) {
            CurrentFrame[s] = ByteSamples ? static_cast<const unsigned char*>(Samples)[last + s]
                                          : static_cast<const unsigned short*>(Samples)[last + s];
        }
    } else if (ByteSamples) {
        FrameMinMax(static_cast<const unsigned char*>(Samples) + start, frames, slots, PixelMin, PixelMax,
                    CurrentFrame, ColumnRead);
    } else {
        FrameMinMax(static_cast<const unsigned short*>(Samples) + start, frames, slots, PixelMin, PixelMax,
                    CurrentFrame, ColumnRead);
    }
    // Leaves the same state as the frame loop would: an accumulator of 5.4 has 5 frames taken and
    // carries 0.4 into the next column.
    ColumnRead = true;
    SampleIndex = static_cast<unsigned int>(end);
    FrameCount += static_cast<int>(frames);
    StepAccumulator -= frames;
    return true;
}

// Reads the frames due for one column. Live data keeps only the newest frame, stored data also the
// smallest and largest value per slot. At 0.4 frames per pixel, the second and third columns read
// nothing and draw the first one's values again. False means that the data ran out.
bool TSweepDataSet::ReadColumn(bool live) {
    // Cleared only when a new frame is due; otherwise the extremes of the previous column remain
    // valid for this one.
    if (StepAccumulator >= 1.0) {
        ColumnRead = false;
    }
    const int slots = std::min<int>(Data->NumberOfChannels(), MaxChannels);
    unsigned short frame[MaxChannels];
    if (!live && StepAccumulator >= 1.0 && ScanColumn(static_cast<unsigned int>(StepAccumulator))) {
        return true;
    }
    while (StepAccumulator >= 1.0) {
        // The frames still owed stay in the accumulator, so a later live call carries on with the
        // same column.
        if (read(slots, frame) == 0) {
            return false;
        }
        if (!live) {
            if (!ColumnRead) {
                std::copy_n(frame, slots, PixelMin);
                std::copy_n(frame, slots, PixelMax);
                ColumnRead = true;
            } else {
                for (int s = 0; s < slots; ++s) {
                    PixelMin[s] = std::min(PixelMin[s], frame[s]);
                    PixelMax[s] = std::max(PixelMax[s], frame[s]);
                }
            }
        }
        std::copy_n(frame, slots, CurrentFrame);
        StepAccumulator -= 1.0;
    }
    return true;
}

// At 1000 frames per second and 8 channels one value lasts 0.125 ms. Index 4000 with `slow` 2 is
// therefore due at 1000 ms, half the recording's speed.
bool TSweepDataSet::NextColumnLater(int slow, double msPerValue, double elapsedMs) {
    // The sample index counts from the start of the buffer, the skipped
    // offset included, so a slowed drawing keeps the recording's own time.
    NextStepDue = std::trunc(slow * msPerValue * SampleIndex);
    return NextStepDue > elapsedMs;
}

// Starts a pass, or for live data adds the columns that have arrived since the last call. Live
// drawing is never paced. A stored one that stops early leaves its divisor in PacedDivisor, which
// is what ContinueDisplay goes by.
void TSweepDataSet::Display(OWL::TDC& dc, int live, int slow) {
    const bool isLive = live > 0;
    PacedDivisor = 0;
    if (Channels.empty() || Data->NumberOfChannels() == 0) {
        return;
    }
    if (!Initialized) {
        if (isLive && Data->SampleCount() < LiveStartFrames()) {
            return;
        }
        Initialized = true;
        ComputeBaselines(isLive);
    }
    const int pace = isLive ? 0 : std::max(slow, 0);
    // Clears the due time of an earlier pass, which would otherwise make DrawColumns return before
    // its first column.
    NextStepDue = 0.0;
    if (DrawColumns(dc, isLive, pace, 0.0)) {
        PacedDivisor = pace;
    }
}

// Takes up a paced drawing. `elapsedMs` counts from the start of the pass, the same clock as
// NextStepDue. The divisor is cleared first and set again only if columns remain, so a finished
// drawing can't be continued; true asks for another call.
bool TSweepDataSet::ContinueDisplay(OWL::TDC& dc, double elapsedMs) {
    const int pace = PacedDivisor;
    PacedDivisor = 0;
    if (pace <= 0 || Channels.empty() || Data->NumberOfChannels() == 0) {
        return false;
    }
    if (!DrawColumns(dc, false, pace, elapsedMs)) {
        return false;
    }
    PacedDivisor = pace;
    return true;
}

// Returns true when it stopped to wait for the next due time, and false when the pass or the data
// at hand has come to an end. Position, accumulator and sample index are members, so the next call
// goes on at the following column.
bool TSweepDataSet::DrawColumns(OWL::TDC& dc, bool isLive, int slow, double elapsedMs) {
    if (NextStepDue > elapsedMs) {
        return true;
    }
    const bool paper = IsPrinterDC(dc);
    const TColor saturation = paper ? TColor::Black : GetGridColor();
    const HPEN limitPen = SaturationPen(dc);
    OWL::TPen thresholdPen(saturation, 2, PS_SOLID); // channel 1 at the threshold
    OWL::TPen vibrationPen(saturation, 1, PS_SOLID); // channels 8 and 11 meanwhile

    const double rate = Data->SampleRate() != 0 ? Data->SampleRate() : 1.0;
    // Divides by the channel count, which Display and ContinueDisplay have already found to be
    // other than zero.
    const double msPerValue = 1000.0 / rate / Data->NumberOfChannels();
    const double width = DataRight - DataLeft;
    Samples = Data->SampleBuffer();
    // ScanColumn casts the untyped buffer by this flag, so it has to be set together with Samples.
    ByteSamples = dynamic_cast<RawDataFile8*>(Data) != nullptr;
    const unsigned int pyramidFrames = PyramidColumnFrames();
    // Below this width a column holds too few frames for the pyramid to pay off, and live data is
    // still changing.
    if (!isLive && Samples && pyramidFrames > 0 && SamplesPerPixel >= pyramidFrames) {
        // The count first: a change while the pyramid is brought up to
        // date makes the columns scan.
        PyramidEdits = Data->SampleEdits();
        Pyramid = Data->MinMaxPyramid();
    }
    // The buffer and the pyramid belong to the data file. Dropping both pointers on every return
    // keeps a later call from using them after the buffer has changed.
    struct Forget {
        const void*& samples;
        const SamplePyramid*& pyramid;
        ~Forget() {
            samples = nullptr;
            pyramid = nullptr;
        }
    } forget{Samples, Pyramid};
    // A stored trace's lines are gathered into polylines (see TDataChannel);
    // a live drawing draws each line at once, among the erase-ahead lines.
    struct Batch {
        const std::vector<std::shared_ptr<TDataChannel>>& channels;
        bool on;
        // Runs on every way out of the function. Locals are destroyed in reverse order, so the
        // gathered lines are finished while the pens declared above still exist.
        ~Batch() {
            for (const auto& channel : channels) {
                channel->EndBatch();
            }
        }
        void Flush() const {
            for (const auto& channel : channels) {
                channel->FlushBatch();
            }
        }
    } batch{Channels, !isLive};
    if (batch.on) {
        for (const auto& channel : Channels) {
            channel->BeginBatch();
        }
    }

    for (;;) {
        // A continuous recording goes back to the left edge, but this call still ends; the next
        // one draws there.
        if (XPosition >= width) {
            if (Data->Continuous()) {
                XPosition = 0.0;
                for (const auto& channel : Channels) {
                    channel->StartDisplay(dc);
                }
            }
            // A stored or filled recording ends at the right edge: nothing
            // beyond it belongs to the graph.
            return false;
        }
        if (!ReadColumn(isLive)) {
            return false;
        }

        for (int k = 0; k < NumberOfGraphChannels(); ++k) {
            TDataChannel& channel = *Channels[static_cast<std::size_t>(k)];
            const int s = ShownSlots[k];
            const int number = channel.ChannelNumber();
            if (number == 1) {
                // Stored columns use the largest value, so a short peak between two pixels still
                // shows; live ones use the newest frame.
                double value = (isLive ? CurrentFrame[s] : PixelMax[s]) - Baseline[s];
                if (SlantMode) {
                    const double vertical = value * Data->gain_as_float(s) * 80.0;
                    double ap = 0.0;
                    if (HiddenSlot >= 0 && HiddenSlot < MaxChannels) {
                        ap = ((isLive ? CurrentFrame[HiddenSlot] : PixelMax[HiddenSlot]) -
                              Baseline[HiddenSlot]) *
                             Data->gain_as_float(HiddenSlot) * 80.0;
                    }
                    // Joins both movements into one distance: 3 vertical and 4 along the other
                    // axis give 5. The result is in scaled units, which is why slant mode has its
                    // own threshold and scale.
                    value = std::hypot(vertical, ap);
                }
                if (value > Threshold) {
                    channel.DisplayPoint(dc, XPosition, value, nullptr);
                    AtThreshold = false;
                } else {
                    // The flag still holds the previous point's state here, so the thick pen needs
                    // two points in a row at or below the threshold.
                    channel.DisplayPoint(dc, XPosition, value,
                                         AtThreshold ? static_cast<HPEN>(thresholdPen) : nullptr);
                    AtThreshold = true;
                }
                continue;
            }
            if (!isLive && IsEmgNumber(number)) {
                HPEN pen = nullptr;
                // AtThreshold was last set by channel 1. A channel drawn before it in this loop
                // sees the state of the previous column.
                if (AtThreshold && VibrationWithTranslation && (number == 8 || number == 11)) {
                    pen = static_cast<HPEN>(vibrationPen);
                }
                const unsigned short lo = PixelMin[s];
                const unsigned short hi = PixelMax[s];
                // Two points at the same column make a vertical stroke from the smallest to the
                // largest value, so no spike is lost. The limit test uses the raw value, because
                // subtracting the baseline would shift it.
                channel.DisplayPoint(dc, XPosition, static_cast<double>(lo) - Baseline[s],
                                     AtLimit(lo) ? limitPen : pen);
                channel.DisplayPoint(dc, XPosition, static_cast<double>(hi) - Baseline[s],
                                     AtLimit(hi) ? limitPen : pen);
                continue;
            }
            // The remaining channels show the last frame of the column, not its extremes.
            const unsigned short raw = CurrentFrame[s];
            channel.DisplayPoint(dc, XPosition, static_cast<double>(raw) - Baseline[s],
                                 AtLimit(raw) ? limitPen : nullptr);
        }

        XPosition += 1.0;
        // The fraction left by ReadColumn is kept in the sum, so columns of uneven size still add
        // up to the whole length.
        StepAccumulator += SamplesPerPixel;
        // Draws one line ahead of the trace with whatever pen the device context has selected, and
        // starts again at the left when it reaches the right edge.
        if (isLive && EraseAhead && Data->Continuous()) {
            dc.MoveTo(EraseColumn, DataTop);
            dc.LineTo(EraseColumn, DataBottom);
            if (++EraseColumn >= DataRight) {
                EraseColumn = DataLeft;
            }
        }
        if (slow > 0 && !isLive) {
            batch.Flush(); // what is drawn shows while the drawing waits
            // The column just drawn is complete and the position already advanced, so waiting here
            // neither repeats nor skips a column.
            if (NextColumnLater(slow, msPerValue, elapsedMs)) {
                return true;
            }
        }
    }
}

// ---- TSweepAverageDataSet ----------------------------------------------------------------------

TSweepAverageDataSet::TSweepAverageDataSet(RawDataFile* data, double* scales, TPoint p1, TPoint p2,
                                           TPoint p3, TColor* colors, unsigned short mask,
                                           double multiplier)
    : TSweepDataSet(data, scales, p1, p2, p3, colors, mask, multiplier) {
    // The base constructor has already built the channels with their scales and symbols; only
    // origins and extents are replaced here.
    const int count = NumberOfGraphChannels();
    if (count == 0) {
        return;
    }
    // Keeps 20 pixels free above the bands: from 0 to 620, four channels get 150 each. The first
    // band then runs from 470 to 620, with its origin on the upper edge.
    const int band = (p3.y - p2.y - 20) / count;
    for (int k = 0; k < count; ++k) {
        TPoint origin(p2.x, p3.y - band * (k + 1));
        TPoint extent(origin.x + (DataRight - DataLeft), origin.y + band);
        TDataChannel& channel = *Channels[static_cast<std::size_t>(k)];
        channel.Origin(origin);
        channel.Extent(extent);
    }
}

// Unlike the base version, it goes back to the beginning of the data on each call and computes no
// baselines. The column position isn't touched here; StartDisplay sets it to zero.
void TSweepAverageDataSet::Display(OWL::TDC& dc, int live, int slow) {
    const bool isLive = live > 0;
    PacedDivisor = 0;
    if (Channels.empty() || Data->NumberOfChannels() == 0) {
        return;
    }
    if (isLive && Data->SampleCount() < LiveStartFrames()) {
        return;
    }
    reset();
    skip(Offset);
    const int pace = isLive ? 0 : std::max(slow, 0);
    NextStepDue = 0.0;
    if (DrawColumns(dc, isLive, pace, 0.0)) {
        PacedDivisor = pace;
    }
}

// Follows the same return rule as the base version. Samples isn't set here, so ReadColumn takes
// its frames one by one without the pyramid, and the loop ends at the right edge without wrapping.
bool TSweepAverageDataSet::DrawColumns(OWL::TDC& dc, bool isLive, int slow, double elapsedMs) {
    if (NextStepDue > elapsedMs) {
        return true;
    }
    const bool paper = IsPrinterDC(dc);
    const TColor saturation = paper ? TColor::Black : GetGridColor();
    const HPEN limitPen = SaturationPen(dc);
    OWL::TPen thresholdPen(saturation, 2, PS_SOLID);
    const double rate = Data->SampleRate() != 0 ? Data->SampleRate() : 1.0;
    const double msPerValue = 1000.0 / rate / Data->NumberOfChannels();
    const double width = DataRight - DataLeft;

    while (XPosition < width) {
        if (!ReadColumn(isLive)) {
            return false;
        }
        for (int k = 0; k < NumberOfGraphChannels(); ++k) {
            TDataChannel& channel = *Channels[static_cast<std::size_t>(k)];
            const int s = ShownSlots[k];
            const int number = channel.ChannelNumber();
            // One value stands for the column: the largest for stored data, the newest for live
            // data.
            const unsigned short raw = isLive ? CurrentFrame[s] : PixelMax[s];
            if (IsEmgNumber(number)) {
                // A bar from the channel's zero line up to the value.
                channel.InitLastPoint();
                // Sets the foot of the bar at the current column. Without it the line would start
                // at the previous column's value and join the bars into a trace.
                channel.LastPoint(TPoint(static_cast<int>(XPosition), 0));
                // The raw value is passed without subtracting a baseline, so the bar's height
                // shows the full reading.
                channel.DisplayPoint(dc, XPosition, raw, AtLimit(raw) ? limitPen : nullptr);
                continue;
            }
            const double value = static_cast<double>(raw) - Baseline[s];
            if (number == 1) {
                if (value <= Threshold) {
                    channel.DisplayPoint(dc, XPosition, value,
                                         AtThreshold ? static_cast<HPEN>(thresholdPen) : nullptr);
                    AtThreshold = true;
                } else {
                    AtThreshold = false;
                }
            }
            channel.DisplayPoint(dc, XPosition, value, AtLimit(raw) ? limitPen : nullptr);
        }
        XPosition += 1.0;
        StepAccumulator += SamplesPerPixel;
        // Tested after the position has advanced, so ContinueDisplay resumes with the next column.
        if (slow > 0 && !isLive && NextColumnLater(slow, msPerValue, elapsedMs)) {
            return true;
        }
    }
    return false;
}
