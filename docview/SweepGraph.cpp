/*
 * Paints a time sweep of a recording: a data set object draws the traces, and the code here draws
 * zero lines, dotted grid, labels, date and time axis around them. DataLimits turns a range of
 * frames into frames per pixel, and SetOffset and DrawVerticalLine divide by that same factor to
 * turn a frame into an x position. AxisStep gives the time axis and both grids one common step. A
 * data set must be installed through SetDataSet before anything else is called, since the methods
 * use it unchecked. Show paints everything but the traces; InitializeData and then DrawData bring
 * those, and ContinueData carries a paced drawing on.
 */
#include "docview/SweepGraph.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphDrawing.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/DateFormat.h"
#include "platform/win/FileTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using OWL::TColor;
using OWL::TPoint;

namespace {

const TColor kZeroLineGrey(128, 128, 128);

// Takes a channel number, not a slot or a graph index; 4 and 11 are both included.
bool IsEmgNumber(int number) { return number >= 4 && number <= 11; }

// The format must consume exactly one double. Text beyond 63 characters is cut off, but the result
// is still terminated.
std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The format must consume a double and then a string, in that order; the result is cut at 95
// characters.
std::string Format(const char* format, double value, const std::string& unit) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, value, unit.c_str());
    return buffer;
}

// The recording's date text, month/day/year; a two-digit year below 20 is
// 20xx, any other two-digit year 19xx.
bool ParseRecordingDate(const char* text, SYSTEMTIME& date) {
    int month = 0;
    int day = 0;
    int year = 0;
    // All three numbers must be there; text after the year is ignored. On failure `date` is left
    // untouched, so the caller may use it only after a true result.
    if (!text || std::sscanf(text, "%d/%d/%d", &month, &day, &year) != 3) {
        return false;
    }
    if (year >= 0 && year < 100) {
        year += year < 20 ? 2000 : 1900;
    }
    // Windows system times start in 1601, hence the lower limit. The day is not checked against
    // the month: 2/31 passes here, and GetDateFormat then refuses it, so no date is drawn.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1601 || year > 9999) {
        return false;
    }
    // Clears the time fields and the weekday, which the text does not supply; GetDateFormat works
    // out the weekday itself.
    date = SYSTEMTIME{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    return true;
}

} // namespace

// ---- Construction --------------------------------------------------------------------------

TSweepGraph::TSweepGraph(int x, int y, int xOrigin, int yOrigin, int width, int height,
                         RawDataFile* data, double* scales)
    : TGraph(x, y, xOrigin, yOrigin, width, height, scales), Data(data) {}

TSweepGraph::TSweepGraph(int x, int y, int xOrigin, int yOrigin, int width, int height,
                         RawDataFile* data, double* scales, TColor* colors, unsigned short mask,
                         double multiplier)
    : TSweepGraph(x, y, xOrigin, yOrigin, width, height, data, scales) {
    // The delegated constructor installs no data set, so that a derived graph can install one of
    // its own kind. The data area runs from the origin offset to the full width and height, all
    // shifted by the graph's position.
    SetDataSet(std::make_unique<TSweepDataSet>(data, Scales, TPoint(x, y),
                                               TPoint(x + xOrigin, y + yOrigin),
                                               TPoint(x + width, y + height), colors, mask,
                                               multiplier));
}

TSweepGraph::~TSweepGraph() = default;

void TSweepGraph::SetDataSet(std::unique_ptr<TSweepDataSet> dataSet) {
    // The data set has to be stored first, because DataLimits works on it. With a recording that
    // has no samples yet DataLimits returns at once, and InitializeData sets the limits later.
    DataSet = std::move(dataSet);
    DataLimits(0, Data->SampleTotal(), true);
}

// ---- Data --------------------------------------------------------------------------------------

void TSweepGraph::DataLimits(unsigned int first, unsigned int count, bool wholeTrace) {
    // An empty range is ignored and the earlier limits stay, so the factor never becomes zero
    // through this call.
    if (count == 0) {
        return;
    }
    Whole = wholeTrace;
    DataSet->SetDataLimits(first, count);
    // The factor may be fractional: 900 frames over a graph 660 wide with an origin at 60 give 900
    // / 600 = 1.5 frames per pixel. The lower bound of 1 avoids dividing by zero when the graph is
    // no wider than its left margin.
    DataSet->NumberOfSamplesPerPixel(static_cast<double>(count) / std::max(1, GraphWidth - XOrg));
}

double TSweepGraph::DataFactor() const { return DataSet->NumberOfSamplesPerPixel(); }

void TSweepGraph::EraseWhileRecording(bool on) { DataSet->EraseWhileRecording(on); }

void TSweepGraph::InitializeData(OWL::TDC& dc, bool recalculate) {
    DataSet->StartDisplay(dc, recalculate);
    // A length of zero means no limits have been set so far, as for a recording that was empty
    // when the graph was built. The whole trace is taken now; if the recording is still empty,
    // nothing changes.
    if (DataSet->TotalSampleLength() == 0) {
        DataLimits(DataSet->DataOffset(), Data->SampleTotal(), true);
    }
}

void TSweepGraph::DrawData(OWL::TDC& dc, int live, int slow) {
    OWL::TPen pen(BackgroundClr, 1, PS_SOLID);
    // The pen is selected before SaveDC, so RestoreDC brings it back whatever pen the data set
    // left selected. Only then is the old pen selected again, which must happen before `pen` is
    // destroyed, as GDI does not delete a selected pen.
    const HPEN old = ::SelectObject(dc, static_cast<HPEN>(pen));
    // The traces stay above the time axis and its labels, however far a
    // burst swings beyond its channel's band.
    const int saved = dc.SaveDC();
    // A clip rectangle excludes its right and bottom edges; the added 1 keeps the last column and
    // row drawable.
    dc.IntersectClipRect(OWL::TRect(XPos, YPos + YOrg, XPos + GraphWidth + 1, YPos + GraphHeight + 1));
    try {
        DataSet->Display(dc, live, slow);
    } catch (...) {
        // A failure while reading or drawing ends this drawing; the next
        // paint starts afresh.
    }
    dc.RestoreDC(saved);
    ::SelectObject(dc, old);
}

// Returns true while a paced drawing still has columns to come. After an exception `more` is still
// false, so the caller stops asking.
bool TSweepGraph::ContinueData(OWL::TDC& dc, double elapsedMs) {
    OWL::TPen pen(BackgroundClr, 1, PS_SOLID);
    const HPEN old = ::SelectObject(dc, static_cast<HPEN>(pen));
    bool more = false;
    try {
        more = DataSet->ContinueDisplay(dc, elapsedMs);
    } catch (...) {
        // As in DrawData: the failure ends the drawing.
    }
    ::SelectObject(dc, old);
    return more;
}

// Moves the display to a frame. With 10 frames per pixel, frame 1500 lands on x = 150. The old x
// position must be read before it is overwritten, because it decides how far to erase.
void TSweepGraph::SetOffset(unsigned int frame, OWL::TDC* dc) {
    DataSet->SetOffset(frame);
    const double factor = DataFactor();
    const int newX = factor > 0.0 ? static_cast<int>(std::lround(frame / factor)) : 0;
    const int oldX = static_cast<int>(DataSet->GetXPosition());
    if (dc) {
        // Moving back erases from just before the new position up to the old one; moving forward
        // erases on to the graph's width. Without a DC only the positions change.
        DataSet->EraseData(*dc, newX - 1, oldX < newX ? GraphWidth : oldX);
    }
    DataSet->SetXPosition(newX);
    // Resets every channel's last point, so that the trace does not go on from where it stood
    // before the jump.
    DataSet->InitChannels();
}

// The argument type picks the overload: an int is looked up as a channel number, a short as an
// index among the shown channels. Passing an index held in an int therefore looks up a different
// channel. The result is null for a channel that is not shown.
TDataChannel* TSweepGraph::GetDataChannel(int number) {
    return DataSet->GetDataChannelFromChannelNumber(number);
}

TDataChannel* TSweepGraph::GetDataChannel(short index) { return DataSet->GetDataChannel(index); }

void TSweepGraph::DrawVerticalLine(int sample, OWL::TDC* dc) {
    if (!dc) {
        return;
    }
    const double factor = DataFactor();
    // Measured from the left of the data area: sample 300 at 1.5 frames per pixel is 200 pixels
    // in. Without a factor the line falls on the left edge.
    const int x = DataSet->Left() + (factor > 0.0 ? static_cast<int>(std::lround(sample / factor)) : 0);
    OWL::TPen pen(GetGridColor(), 2, PS_SOLID);
    const HPEN old = ::SelectObject(*dc, static_cast<HPEN>(pen));
    dc->MoveTo(x, DataSet->Bottom());
    dc->LineTo(x, DataSet->Top());
    ::SelectObject(*dc, old);
}

// ---- Show --------------------------------------------------------------------------------------

void TSweepGraph::DrawZeroLines(OWL::TDC& dc) {
    OWL::TPen pen(kZeroLineGrey, 1, PS_SOLID);
    const HPEN old = ::SelectObject(dc, static_cast<HPEN>(pen));
    // These are channel numbers; those not shown yield null and are skipped.
    for (int number : {1, 0, 3, 12, 2, 13}) {
        if (TDataChannel* channel = DataSet->GetDataChannelFromChannelNumber(number)) {
            const TPoint origin = channel->Origin();
            dc.MoveTo(origin.x + XPos, origin.y + YPos);
            dc.LineTo(GraphWidth, origin.y + YPos);
        }
    }
    ::SelectObject(dc, old);
}

void TSweepGraph::DrawDateAndTime(OWL::TDC& dc, int channelFontSize) {
    TDisplayFontScope font(dc, -std::max(4, channelFontSize - 4), FW_NORMAL);
    const int lineHeight = dc.GetTextExtent("0").cy;
    SYSTEMTIME date;
    // Date and time have fixed lines, so a date that cannot be read leaves its line blank and the
    // time does not move up.
    if (ParseRecordingDate(Data->Date(), date)) {
        char text[64] = {};
        if (GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, text, sizeof text) > 0) {
            dc.TextOut(XPos + 2, YPos + lineHeight, text);
        }
    }
    FILETIME start;
    Data->GetTime(start);
    // A start time of zero counts as not recorded and draws nothing. Otherwise it is converted to
    // local time first, as GetTimeFormat prints the fields just as they are given.
    if (win::FileTimeToUInt64(start) != 0) {
        FILETIME local;
        SYSTEMTIME time;
        char text[64] = {};
        if (FileTimeToLocalFileTime(&start, &local) && FileTimeToSystemTime(&local, &time) &&
            GetTimeFormat(LOCALE_USER_DEFAULT, 0, &time, "hh':'mm tt", text, sizeof text) > 0) {
            dc.TextOut(XPos + 2, YPos + 2 * lineHeight, text);
        }
    }
}

// Stacks the texts upward from the bottom of the graph: the description, then the EMG
// magnification, then the JT magnification.
void TSweepGraph::DrawDescription(OWL::TDC& dc, int channelFontSize) {
    int y = YPos + GraphHeight;
    {
        TDisplayFontScope font(dc, -channelFontSize, FW_NORMAL);
        DataSet->ShowLabels(dc);
        const char* description = Data->Description();
        if (description && *description) {
            dc.TextOut(5, y, description);
        }
        // The line is used up even when the description is empty, so the magnifications keep their
        // height. It is measured while the larger font is still selected; the block ends that font
        // before the smaller one is made.
        y -= dc.GetTextExtent("ABCD").cy;
    }
    TDisplayFontScope small(dc, -std::max(4, channelFontSize - 5), FW_NORMAL);
    const int lineHeight = dc.GetTextExtent("ABCD").cy;
    const bool vibration = Data->VibrationData();
    for (int k = 0; k < DataSet->NumberOfGraphChannels(); ++k) {
        const int number = DataSet->GetDataChannel(k)->ChannelNumber();
        if (!IsEmgNumber(number)) {
            continue;
        }
        // Gains and scales are stored by slot, so the channel number has to be translated first. A
        // gain of 1000X with a scale of 2 reads "EMG: 2000X".
        const int slot = Data->GetChannelOrder(number);
        const double magnification = RawDataFile::GainToMagnification(Data->ChannelGain(slot)) * Scale(slot);
        const bool joint = vibration && (number == 8 || number == 11);
        dc.TextOut(5, y, Format(joint ? "JVA: %gX" : "EMG: %gX", magnification));
        y -= lineHeight;
        // Only the first shown EMG channel is reported. Without one, y has not moved and the JT
        // line takes this place.
        break;
    }
    if (DataSet->GetDataChannelFromChannelNumber(1)) {
        const int slot = Data->GetChannelOrder(1);
        const double magnification = RawDataFile::GainToMagnification(Data->ChannelGain(slot)) * Scale(slot);
        dc.TextOut(5, y, Format("JT: %gX", magnification));
    }
}

namespace {

// The spacing of the grid's dot columns: half the time axis's step (a
// step of 1 ms stays whole) at `pixelsPerMs`, at least one pixel.
int GridColumnSpacing(long step, double pixelsPerMs) {
    // A step of 100 ms at 0.6 pixels per ms gives 50 * 0.6 = 30 pixels. The result must not be 0:
    // the grids divide by it and advance their column loop by it.
    if (step > 1) {
        step /= 2;
    }
    return std::max(1, static_cast<int>(step * pixelsPerMs));
}

} // namespace

// Returns the milliseconds between two ticks and sets `pixelsPerMs` for the range shown, aiming at
// 25 to 100 pixels per tick. A missing sample rate or an empty range counts as one second.
long TSweepGraph::AxisStep(double& pixelsPerMs) const {
    const unsigned int shown = DataSet->TotalSampleLength();
    const unsigned int rate = Data->SampleRate();
    double duration = rate != 0 ? shown * 1000.0 / rate : 0.0;
    if (duration <= 0.0) {
        duration = 1000.0;
    }
    pixelsPerMs = (GraphWidth - XOrg) / duration;
    long step = TimeStep(static_cast<long>(duration));
    // For 6000 ms over 600 pixels (0.1 pixels per ms), a start of 100 ms is only 10 pixels and
    // doubles to 400 ms, which is 40. The upper bound ends the loop when the scale is tiny and
    // keeps the step within a 32-bit long.
    while (step * pixelsPerMs < 25.0 && step < 100000000L) {
        step *= 2;
    }
    // Halving starts above 100 pixels and so cannot fall back below the 25 reached above.
    while (step * pixelsPerMs > 100.0 && step > 1) {
        step /= 2;
    }
    return step;
}

void TSweepGraph::DrawTimeAxis(OWL::TDC& dc, int channelFontSize) {
    // A plot without width would give a scale of zero or less, and the tick loop below, which ends
    // only once x passes the right edge, would not finish.
    if (!TimeAxis || GraphWidth - XOrg < 1) {
        return;
    }
    double pixelsPerMs = 0.0;
    const long step = AxisStep(pixelsPerMs);
    // Finer steps get more decimals, so that neighbouring labels differ: a step of 400 ms is
    // labelled 0.00, 0.80, 1.60.
    const char* format = step >= 10000 ? "%g" : step >= 500 ? "%3.1f" : step >= 100 ? "%3.2f" : "%4.3f";
    const int axisY = YPos + YOrg - 1;
    const int left = XPos + XOrg - 1;
    const int right = XPos + GraphWidth;
    // Labels count from the start of the recording, not of the range shown: an offset of 3000
    // frames at 1000 per second makes the first label 3 seconds.
    const double firstMs =
        Data->SampleRate() != 0 ? DataSet->DataOffset() * 1000.0 / Data->SampleRate() : 0.0;

    OWL::TPen pen(IsPrinterDC(dc) ? CheckColor(AxisClr) : AxisClr, 1, PS_SOLID);
    const HPEN old = ::SelectObject(dc, static_cast<HPEN>(pen));
    TDisplayFontScope font(dc, -std::max(4, channelFontSize - 4), FW_NORMAL);
    const int textHeight = dc.GetTextExtent("0").cy;
    for (long i = 0;; ++i) {
        // Each tick is computed from the left edge rather than from the tick before, so cut-off
        // fractions do not add up.
        const int x = left + static_cast<int>(i * step * pixelsPerMs);
        if (x > right) {
            break;
        }
        dc.MoveTo(x, axisY);
        dc.LineTo(x, axisY - 5);
        // Only every second tick is labelled, which leaves at least two steps of room for each
        // text.
        if (i % 2 == 0) {
            const std::string text = Format(format, (firstMs + i * step) / 1000.0);
            const int width = dc.GetTextExtent(text).cx;
            int tx = x - width / 2;
            // A label that would cross the right edge moves left by its full width: with x = 650,
            // width 40 and the edge at 660 it goes from 630 to 590.
            if (tx + width > right) {
                tx -= width;
            }
            dc.TextOut(tx, axisY - 6, text);
        }
        // Short ticks every 100 ms, only for steps where they fit: a step of 400 ms gets three, at
        // 100, 200 and 300. Longer steps would crowd them together.
        if (step > 200 && step <= 1000) {
            for (long minor = 100; minor < step; minor += 100) {
                const int mx = x + static_cast<int>(minor * pixelsPerMs);
                if (mx > right) {
                    break;
                }
                dc.MoveTo(mx, axisY);
                dc.LineTo(mx, axisY - 3);
            }
        }
    }
    const std::string seconds = clydocvw::LoadAppString(clydocvw::IDS_SECONDS);
    if (!seconds.empty()) {
        const int width = dc.GetTextExtent(seconds).cx;
        // Right-aligned with the graph's edge and one text height above the tick labels, so the
        // two do not overlap.
        dc.TextOut(XPos + XOrg + GraphWidth - XOrg - width, axisY - 6 - textHeight, seconds);
    }
    ::SelectObject(dc, old);
}

// Erase has to come first, since it clears what the other calls paint. The traces are not drawn
// here. Text colour and background mode are put back at the end for the next user of the DC.
void TSweepGraph::Show(OWL::TDC& dc) {
    const int bkMode = dc.GetBkMode();
    const bool paper = IsPrinterDC(dc);
    Erase(dc);
    DrawZeroLines(dc);
    if (GridOn) {
        DrawGrid(dc);
    }
    if (AxesOn) {
        DrawAxes(dc);
    }
    // One text line may take a twelfth of the graph's height, 40 pixels for a height of 480; the
    // smaller texts are derived from this size.
    const int fontSize = SweepFontSize(dc, "ABCD", GraphHeight / 12);
    const TColor oldText = dc.SetTextColor(paper ? CheckColor(LabelClr) : LabelClr);
    dc.SetBkMode(TRANSPARENT);
    DrawDateAndTime(dc, fontSize);
    DrawDescription(dc, fontSize);
    {
        TDisplayFontScope bold(dc, -fontSize, FW_BOLD);
        DrawLabels(dc);
    }
    DrawTimeAxis(dc, fontSize);
    dc.SetTextColor(oldText);
    dc.SetBkMode(bkMode);
}

// ---- Grid --------------------------------------------------------------------------------------

namespace {

// Dots along a line from (x0, y0), `count` dots `dx`, `dy` apart.
void DotRun(OWL::TDC& dc, int x0, int y0, double dx, double dy, int count, TColor& colour, bool big) {
    // Positions are worked out from the start and only then cut to whole pixels. With a spacing of
    // 6.4 the dots fall at 0, 6, 12, 19, 25 and 32, so every fifth one meets the next grid column.
    for (int i = 0; i < count; ++i) {
        DrawDot(dc, static_cast<int>(x0 + i * dx), static_cast<int>(y0 + i * dy), colour, big);
    }
}

} // namespace

void TSweepGraph::DrawGrid(OWL::TDC& dc) {
    const bool paper = IsPrinterDC(dc);
    TColor dotColour = paper ? TColor::Black : GridClr;
    OWL::TPen dotPen(dotColour, 1, PS_SOLID);
    OWL::TBrush dotBrush(dotColour);
    const HPEN oldPen = ::SelectObject(dc, static_cast<HPEN>(dotPen));
    const HBRUSH oldBrush = ::SelectObject(dc, static_cast<HBRUSH>(dotBrush));
    const int fontSize = std::max(4, SweepFontSize(dc, "ABCD", GraphHeight / 12) - 2);
    TDisplayFontScope font(dc, -fontSize, FontStyle());
    // White labels would vanish on paper and are printed black.
    const TColor textColour = paper && LabelClr == TColor::White ? TColor::Black : LabelClr;
    const TColor oldText = dc.SetTextColor(textColour);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const std::string mm = clydocvw::LoadAppString(clydocvw::IDS_MM);
    const std::string microvolt = clydocvw::LoadAppString(clydocvw::IDS_MICROVOLT);

    double pixelsPerMs = 0.0;
    const long step = AxisStep(pixelsPerMs);
    const int columnSpacing = GridColumnSpacing(step, pixelsPerMs);
    const int right = XPos + GraphWidth;
    const double maxPlusOne = Data->MaximumValue() + 1.0;
    // The raw values between two rows: with a maximum of 255 in an 8-bit recording 256 / 8 = 32,
    // with a maximum of 4095 in a wider one 409.6.
    const double rowValue = Data->DataWidth() == 8 ? maxPlusOne / 8 : maxPlusOne * 0.1;
    const bool slant = !SpecialLicense() && Data->VibrationData() && Data->TranslationData();
    const bool vibration = Data->VibrationData();

    // Rows of dots every fifth of a column and columns of dots every fifth
    // of a row, from the channel's origin to the right edge.
    auto dotGrid = [&](const TDataChannel& channel, int rows, double r) {
        const TPoint origin = channel.Origin();
        // Counts fifths of a column plus the starting dot: 600 pixels at a spacing of 30 give 101
        // dots, the last one on the right edge.
        const int across = (right - origin.x) * 5 / columnSpacing + 1;
        for (int row = 0; row < rows; ++row) {
            DotRun(dc, origin.x, static_cast<int>(origin.y + row * r), columnSpacing / 5.0, 0.0, across,
                   dotColour, paper);
        }
        for (int x = origin.x; x <= right; x += columnSpacing) {
            DotRun(dc, x, origin.y, 0.0, r / 5.0, (rows - 1) * 5 + 1, dotColour, paper);
        }
    };

    for (int number : {1, 0, 3}) {
        TDataChannel* channel = DataSet->GetDataChannelFromChannelNumber(number);
        if (!channel || (number == 0 && slant)) {
            continue;
        }
        const int slot = Data->GetChannelOrder(number);
        const int rows = number == 1 ? 6 : 5;
        double value = rowValue;
        if (number == 1 && slant) {
            // The maximum cancels out here, leaving 10 raw values per row in 8-bit recordings and
            // 8 in others. In this mode channel 0 gets no grid at all.
            value *= 80.0 / maxPlusOne;
        }
        // Cut to whole pixels, so that rows are evenly spaced; the sign of the vertical scale
        // decides whether they run up or down from the origin.
        const double r = static_cast<int>(value * channel->VerticalScale());
        dotGrid(*channel, rows, r);
        const double scale = Scale(slot);
        // The value is cut to a whole number, and a scale of zero shows 0 instead of dividing by
        // it.
        const std::string text =
            Format("%g %s", scale != 0.0 ? static_cast<int>(Data->GainInMM(number) / scale) : 0.0, mm);
        const TPoint origin = channel->Origin();
        const int x = (origin.x - dc.GetTextExtent(text).cx) / 8;
        // Beside the second grid row for channel 3 and the third for the others, counting the
        // origin as the first.
        const int y = static_cast<int>(origin.y + (number == 3 ? r : 2 * r));
        dc.TextOut(x, y, text);
    }

    bool emgNoteDrawn = false;
    for (int k = 0; k < DataSet->NumberOfGraphChannels(); ++k) {
        TDataChannel* channel = DataSet->GetDataChannel(k);
        const int number = channel->ChannelNumber();
        if (!IsEmgNumber(number)) {
            continue;
        }
        const int slot = Data->GetChannelOrder(number);
        const double scale = Scale(slot);
        // A sixteenth of the raw range per row, 256 raw values for a maximum of 4095. The rows lie
        // on both sides of the origin because EMG swings both ways.
        const double r = static_cast<int>(maxPlusOne * 0.000625 * 100 * channel->VerticalScale());
        const TPoint origin = channel->Origin();
        for (int row = -2; row <= 2; ++row) {
            const int y = static_cast<int>(origin.y + row * r);
            // The outer rows of a channel can reach beyond the data area and would run into the
            // time axis above it.
            if (y < YPos + YOrg || y > YPos + GraphHeight) {
                continue;
            }
            DotRun(dc, origin.x, y, columnSpacing / 5.0, 0.0, (right - origin.x) * 5 / columnSpacing + 1,
                   dotColour, paper);
        }
        if (vibration && (number == 8 || number == 11)) {
            const std::string text =
                Format("%gX", RawDataFile::GainToMagnification(Data->ChannelGain(slot)) * scale);
            dc.TextOut((origin.x - dc.GetTextExtent(text).cx) / 8, static_cast<int>(origin.y + 0.5 * r), text);
        }
        // Written once, for the first EMG channel with a usable scale: a scale of 2 gives 50 per
        // division.
        if (!emgNoteDrawn && scale != 0.0) {
            const std::string note = Format("%g%s per div.", 100.0 / scale, microvolt);
            dc.TextOut(0, YOrg + dc.GetTextExtent(note).cy, note);
            emgNoteDrawn = true;
        }
    }

    // Pen and brush must be deselected before they are destroyed at the end of this method, so
    // these lines have to stay last.
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
}

// ---- TSweepAverageGraph --------------------------------------------------------------------------

TSweepAverageGraph::TSweepAverageGraph(int x, int y, int xOrigin, int yOrigin, int width, int height,
                                       RawDataFile* data, double* scales, TColor* colors,
                                       unsigned short mask, double multiplier)
    : TSweepGraph(x, y, xOrigin, yOrigin, width, height, data, scales) {
    // The base constructor used above leaves the data set open; the averaging one goes in here,
    // and the inherited methods then reach its bars through the virtual Display.
    SetDataSet(std::make_unique<TSweepAverageDataSet>(data, Scales, TPoint(x, y),
                                                      TPoint(x + xOrigin, y + yOrigin),
                                                      TPoint(width, height), colors, mask, multiplier));
}

// Draws each EMG channel's zero line in the channel's own colour first, so that the bars come on
// top of it, then lets the base class draw the data.
void TSweepAverageGraph::DrawData(OWL::TDC& dc, int live, int slow) {
    const bool paper = IsPrinterDC(dc);
    for (int k = 0; k < DataSet->NumberOfGraphChannels(); ++k) {
        TDataChannel* channel = DataSet->GetDataChannel(k);
        if (!IsEmgNumber(channel->ChannelNumber())) {
            continue;
        }
        const TColor colour = paper ? CheckColor(channel->PlotColor()) : channel->PlotColor();
        OWL::TPen pen(colour, 1, PS_SOLID);
        const HPEN old = ::SelectObject(dc, static_cast<HPEN>(pen));
        const TPoint origin = channel->Origin();
        dc.MoveTo(origin.x, origin.y);
        dc.LineTo(GraphWidth, origin.y);
        ::SelectObject(dc, old);
    }
    TSweepGraph::DrawData(dc, live, slow);
}

void TSweepAverageGraph::DrawGrid(OWL::TDC& dc) {
    if (!GridOn) {
        return;
    }
    const bool paper = IsPrinterDC(dc);
    TColor dotColour = paper ? TColor(192, 192, 192) : GridClr;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const TColor oldText = dc.SetTextColor(paper ? CheckColor(LabelClr) : LabelClr);
    double pixelsPerMs = 0.0;
    const long step = AxisStep(pixelsPerMs);
    const int columnSpacing = GridColumnSpacing(step, pixelsPerMs);
    const int right = XPos + GraphWidth;
    const double maxPlusOne = Data->MaximumValue() + 1.0;
    // A factor of zero is replaced by 1, as it divides the row value below.
    const float scaleFactor = Data->ScaleFactor() != 0.0f ? Data->ScaleFactor() : 1.0f;
    const std::string microvolt = clydocvw::LoadAppString(clydocvw::IDS_MICROVOLT);
    bool noteDrawn = false;
    for (int k = 0; k < DataSet->NumberOfGraphChannels(); ++k) {
        TDataChannel* channel = DataSet->GetDataChannel(k);
        if (!IsEmgNumber(channel->ChannelNumber())) {
            continue;
        }
        const int slot = Data->GetChannelOrder(channel->ChannelNumber());
        const double scale = Scale(slot);
        const double multiplier = DataSet->GetMultiplier();
        // Both values divide the row height, so such a channel gets neither rows nor the note.
        if (scale == 0.0 || multiplier == 0.0) {
            continue;
        }
        // With a maximum of 4095, a scale factor and multiplier of 1 and a scale of 2 this is 256
        // * 4 / 2 = 512 raw values per row.
        const double rowValue = maxPlusOne * 100 * 0.000625 / scaleFactor * 4.0 / (multiplier * scale);
        const double r = static_cast<int>(rowValue * channel->VerticalScale());
        const TPoint origin = channel->Origin();
        // Rows go to one side only, starting on the zero line. A height that was cut to 0 would
        // put all five on that line, so none is drawn.
        for (int row = 0; row < 5 && r != 0.0; ++row) {
            DotRun(dc, origin.x, static_cast<int>(origin.y + row * r), columnSpacing / 5.0, 0.0,
                   (right - origin.x) * 5 / columnSpacing + 1, dotColour, false);
        }
        if (!noteDrawn) {
            dc.TextOut(0, YOrg + YRange() / 2, Format("%g%s per div", 100.0 / scale, microvolt));
            noteDrawn = true;
        }
    }
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
}
