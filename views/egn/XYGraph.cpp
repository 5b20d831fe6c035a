/*
 * Draws a jaw-tracking recording as X-Y plots and passes live operations on to the data set that
 * plots the samples. Show paints everything behind the trace, from the faces and the grid to the
 * labels, the time line and the date. DrawData then plots the recording, and a paced pass is
 * carried on by ContinueData until no step is pending. Target crosses, their text and the golden
 * triangle go on last, so they lie over the finished trace. Grid, scale texts and target text all
 * depend on the origins and scales of the data set's plots, and a plot that is absent is skipped.
 */
#include "views/egn/XYGraph.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphFrame.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/win/DateFormat.h"
#include "platform/win/FileTime.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/GoldenTriangle.h"
#include "views/egn/Protractor.h"
#include "views/egn/RotationIndicator.h"
#include "views/egn/TimeLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using OWL::TColor;
using OWL::TPoint;

namespace {

// Cuts towards zero, not down: 2.7 gives 2 and -2.7 gives -2.
int Trunc(double v) {
    return static_cast<int>(v);
}

// On a printer the grid takes this fixed grey in place of GridClr.
const TColor kPaperGrid(192, 192, 192);
const TColor kGold(255, 205, 0);

// The format must consume exactly one double, since nothing checks it against the argument.
// Results longer than 127 characters are cut.
std::string FormatText(const std::string& format, double value) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    return buffer;
}

} // namespace

// The order of the steps matters: the measurements come first, and the time line must exist before
// the data set, which keeps a plain pointer to it without owning it.
TXYGraph::TXYGraph(int x, int y, int axisX, int axisY, int width, int height,
                   RawDataFile* recording, double* magnifications, TColor* colours,
                   bool showVelocity, bool showHorizontal)
    : TGraph(x, y, axisX, axisY, width, height, magnifications), Recording(recording),
      ShowVelocity(showVelocity), ShowHorizontal(showHorizontal) {
    if (!Recording->EGNMeasurementsCalculated()) {
        Recording->CalculateEGNMeasurements();
    }
    YOrg = y + kTimeLineHeight;
    TimeLine = std::make_unique<TTimeLine>(static_cast<double>(Recording->SamplePeriod()),
                                           OWL::TRect(0, 0, width, kTimeLineHeight));
    DataSet = std::make_unique<TXYDataSet>(
        Recording, magnifications, TPoint(x, y + kTimeLineHeight), TPoint(x + axisX, y + axisY),
        TPoint(width, height), TimeLine.get(), colours, showVelocity, showHorizontal);
    // Comes last because the override passes the range on only once DataSet exists.
    DataLimits(0, Recording->SampleTotal(), true);
}

TXYGraph::~TXYGraph() = default;

// A count of 0 reaches the base class alone; the data set then keeps the limits it had.
void TXYGraph::DataLimits(unsigned int first, unsigned int count, bool flag) {
    TGraph::DataLimits(first, count, flag);
    if (count != 0 && DataSet) {
        DataSet->SetDataLimits(first, count);
    }
}

TDataChannel* TXYGraph::GetDataChannel(int number) {
    return DataSet ? DataSet->GetDataChannelFromChannelNumber(number) : nullptr;
}

// Call this before DrawData: it resets the reader and the filters that the plotting pass runs on.
void TXYGraph::InitializeData(OWL::TDC& dc, bool recompute) {
    DataSet->StartDisplay(dc, recompute);
}

// An unpaced pass is complete when Display returns, so the overlays follow at once. A paced pass
// is still pending here, and overlays drawn now would end up under the later steps.
void TXYGraph::DrawData(OWL::TDC& dc, int live, int pace) {
    DataSet->Display(dc, live, pace);
    if (!DataSet->DisplayPending()) {
        DrawOverTrace(dc);
    }
}

// Returns true while steps remain. The check at the start keeps a call made after the end from
// drawing the overlays a second time; they are drawn once, by the call that plots the last step.
bool TXYGraph::ContinueData(OWL::TDC& dc, double elapsedMs) {
    if (!DataSet->DisplayPending()) {
        return false;
    }
    if (DataSet->ContinueDisplay(dc, elapsedMs)) {
        return true;
    }
    DrawOverTrace(dc);
    return false;
}

bool TXYGraph::DataPending() const {
    return DataSet && DataSet->DisplayPending();
}

// The point (-1, -1) stands for a target that is not set.
void TXYGraph::DrawOverTrace(OWL::TDC& dc) {
    if (SagittalTarget != TPoint(-1, -1) || FrontalTarget != TPoint(-1, -1)) {
        DataSet->DrawTargetPoint(dc, SagittalTarget);
        DataSet->DrawTargetPoint(dc, FrontalTarget);
        DrawTargetText(dc);
    }
    if (Triangle) {
        Triangle->Display(dc);
    }
}

// Turns the target points back into offsets from the plots' origins by dividing by the scales. It
// needs both the sagittal and the frontal plot, because the lateral value comes from the frontal
// one.
void TXYGraph::DrawTargetText(OWL::TDC& dc) {
    TDataChannel* sagittal = SagittalChannel();
    TDataChannel* frontal = FrontalChannel();
    if (!sagittal || !frontal) {
        return;
    }
    const bool paper = IsPrinterDC(dc);
    const TColor oldBack = dc.SetBkColor(paper ? TColor::White : BackgroundClr);
    const TColor oldText = dc.SetTextColor(paper ? CheckColor(GetGridColor()) : GetGridColor());
    OWL::TFont font(FontName(), 3 - std::abs(FontSize()), 0, 0, 0, FontStyle());
    dc.SelectObject(font);
    const TPoint o = sagittal->Origin();
    // With y pointing up, a target below the origin gives a positive value: origin 400, target 300
    // and scale 10 make 10.
    const float vertical = static_cast<float>((o.y - SagittalTarget.y) / sagittal->VerticalScale());
    const float ap = static_cast<float>((SagittalTarget.x - o.x) / sagittal->HorizontalScale());
    const float lateral =
        static_cast<float>((FrontalTarget.x - frontal->Origin().x) / frontal->HorizontalScale());
    // The straight distance within the sagittal plane, without the lateral part: offsets of 3 and
    // 4 give 5.
    const float slant = std::sqrt(vertical * vertical + ap * ap);
    const std::string format =
        clyegnvw::Module().LoadString(clyegnvw::IDS_TARGET_POSITION).substr(0, 100);
    char text[256];
    // The loaded format must take four doubles in this order: vertical, anteroposterior, lateral,
    // slant.
    std::snprintf(text, sizeof text, format.c_str(), static_cast<double>(vertical),
                  static_cast<double>(ap), static_cast<double>(lateral),
                  static_cast<double>(slant));
    const int h = dc.GetTextExtent(text).cy;
    dc.TextOut(10, o.y + 3 * h, text);
    dc.RestoreFont();
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);
}

int TXYGraph::SettledFontSize(OWL::TDC& dc) const {
    return clydocvw::FontSizeForLines(dc, GraphHeight, 16);
}

// Lays dots along whole divisions, five steps to a division. mmX and mmY are the sizes of one
// division, which the plot's scales turn into logical units dx and dy.
void TXYGraph::DrawPlotGrid(OWL::TDC& dc, TDataChannel* plot, double mmX, double mmY,
                            bool horizontalPlot, int lastColumnLess, const TColor& colour,
                            int gridFloor) {
    const TPoint o = plot->Origin();
    const TPoint size = plot->Extent() - plot->Origin();
    const double dx = plot->HorizontalScale() * mmX;
    const double dy = plot->VerticalScale() * mmY;
    // The divisions below need a usable step, and converting an infinite or NaN result to int is
    // undefined.
    if (dx == 0.0 || dy == 0.0 || !std::isfinite(dx) || !std::isfinite(dy)) {
        return;
    }
    // Counts whole divisions only; fabs keeps the counts positive when a scale is negative.
    const int columns = Trunc(std::fabs(size.x / dx));
    const int rows = Trunc(std::fabs(size.y / dy));
    const int x0 = Trunc(o.x - Trunc(columns / 2) * dx);
    // The horizontal plot has its origin in the middle, so its rows start half the rows above it;
    // the other plots start at the origin and run down. With 6 rows, the horizontal plot's go from
    // 3 divisions above the origin to 2 below.
    const int top = horizontalPlot ? Trunc(o.y + Trunc(rows / 2) * dy) : o.y;
    const int lastRow = horizontalPlot ? rows - 1 : rows;
    // This can become -1 when no whole column fits; both loops below then draw nothing.
    const int lastColumn = columns - lastColumnLess;
    // Only the rows at or above the floor: below it lie the scale line and
    // the description, which the dots would run through. The rows kept are
    // a run of whole divisions, still counted from the plot's origin.
    const GridRowRun kept =
        RowsAtOrAboveFloor(lastRow, gridFloor, [&](int k) { return Trunc(top - k * dy); });
    const int firstKept = kept.first;
    const int lastKept = kept.last;
    if (firstKept > lastKept) {
        return;
    }
    const bool paper = IsPrinterDC(dc);
    TColor dotColour = colour;
    // Dots along each kept row. Each position is computed from the start and not by adding up
    // rounded steps, so errors don't accumulate: with dx 33 the dots fall at 6, 13, 19, 26 and 33
    // past x0.
    for (int k = firstKept; k <= lastKept; ++k) {
        const int y = Trunc(top - k * dy);
        for (int i = 0; i <= 5 * lastColumn; ++i) {
            DrawDot(dc, Trunc(x0 + i * dx / 5), y, dotColour, paper);
        }
    }
    // Dots down each column. Counting in fifths from 5 * firstKept to 5 * lastKept makes the
    // columns begin and end exactly on kept rows.
    for (int k = 0; k <= lastColumn; ++k) {
        const int x = Trunc(x0 + k * dx);
        for (int i = 5 * firstKept; i <= 5 * lastKept; ++i) {
            DrawDot(dc, x, Trunc(top - i * dy / 5), dotColour, paper);
        }
    }
}

void TXYGraph::DrawScaleLine(OWL::TDC& dc, const std::vector<std::pair<std::string, std::string>>& scale,
                             int y, int size) {
    // The whole line in the grid's font, or in a smaller one when that
    // would run past the graph's right edge (a narrow window, a printed
    // page): every entry is read in full, none is cut.
    auto lineWidth = [&](int n) {
        // The sum must mirror the drawing loop below: the margin of 10, the bold label, the
        // regular value and the gap of 5. A change to one needs the same change in the other, or
        // the fit is judged wrongly.
        OWL::TFont regular(FontName(), -n, 0, 0, 0, 400);
        OWL::TFont bold(FontName(), -n, 0, 0, 0, 700);
        int width = 10;
        for (const auto& [label, value] : scale) {
            dc.SelectObject(bold);
            width += dc.GetTextExtent(label).cx;
            dc.SelectObject(regular);
            width += dc.GetTextExtent(value).cx + 5;
            // Both fonts are local to the lambda, and GDI can't delete a font that is still
            // selected, so the DC lets go of them first.
            dc.RestoreFont();
        }
        return width;
    };
    // Shrinks one unit at a time and stops at 4, whatever the width is then.
    while (size > 4 && lineWidth(size) > GraphWidth) {
        --size;
    }
    OWL::TFont regular(FontName(), -size, 0, 0, 0, 400);
    OWL::TFont bold(FontName(), -size, 0, 0, 0, 700);
    int x = 10;
    for (const auto& [label, value] : scale) {
        dc.SelectObject(bold);
        dc.TextOut(x, y, label);
        x += dc.GetTextExtent(label).cx;
        dc.SelectObject(regular);
        dc.TextOut(x, y, value);
        x += dc.GetTextExtent(value).cx + 5;
        dc.RestoreFont();
    }
}

// Each plot block draws its own grid and adds its scale entries, so the scale line lists only what
// the visible plots supply. The horizontal plot adds none: its axes are the anteroposterior and
// lateral ones of the other plots.
void TXYGraph::DrawGrid(OWL::TDC& dc) {
    RawDataFile& data = *Recording;
    const int n = SettledFontSize(dc);
    OWL::TFont regular(FontName(), -n, 0, 0, 0, 400);
    OWL::TFont bold(FontName(), -n, 0, 0, 0, 700);
    const bool paper = IsPrinterDC(dc);
    const TColor oldText = dc.SetTextColor(paper ? CheckColor(LabelClr) : LabelClr);
    const TColor gridColour = paper ? kPaperGrid : GridClr;
    OWL::TPen pen(gridColour, 1, PS_SOLID);
    OWL::TBrush brush(gridColour);
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    dc.SelectObject(regular);

    // Leaves room for two lines of text above the time line: the description and, over it, the
    // scale line. With YOrg 20 and a text height of 14, y is 49 and the scale line reaches down to
    // 35, where the description starts.
    const int y = 2 * dc.GetTextExtent("Text").cy + YOrg + 1;
    // The scale line's top (text hangs down from y); the grids keep a
    // pixel's gap above it.
    const int gridFloor = y + 2;
    const std::string mmFormat = clydocvw::LoadAppString(5054).substr(0, 40);
    const std::string velocityFormat = clydocvw::LoadAppString(5055).substr(0, 40);
    // The scale line's entries (a bold label, a regular value), written
    // once the grids are drawn.
    std::vector<std::pair<std::string, std::string>> scale;
    auto entry = [&](unsigned labelId, double value, const std::string& format) {
        scale.emplace_back(clydocvw::LoadAppString(labelId) + ":", FormatText(format, value));
    };
    // How much larger the plot shows a channel than its recorded gain would, or 1 for a channel
    // without a valid slot. Division sizes are divided by it: at a ratio of 2, a division of 5 is
    // labelled 2.5.
    auto magnification = [&](int number) {
        const int slot = data.GetChannelOrder(number);
        if (slot < 0 || slot >= MaxChannels) {
            return 1.0;
        }
        return Scales[slot] / RawDataFile::GainToMagnification(data.ChannelGain(slot));
    };
    const double magV = magnification(1);
    const double magAP = magnification(0);
    const double magLat = magnification(3);
    auto mm = [&data](int number) { return static_cast<double>(data.GainInMM(number)); };

    if (TDataChannel* frontal = FrontalChannel()) {
        entry(5012, mm(1) / magV, mmFormat);
        // The fan goes down before the grid, so the dots stay visible over it.
        if (Protractor) {
            DrawFrontalProtractor(dc, frontal->Origin(), (frontal->Extent().y) / 9, gridColour);
        }
        DrawPlotGrid(dc, frontal, mm(3) / magLat, mm(1) / magV, false, 1, gridColour, gridFloor);
        entry(5014, mm(3) / magLat, mmFormat);
    }
    if (TDataChannel* sagittal = SagittalChannel()) {
        if (Protractor) {
            DrawSagittalProtractor(dc, sagittal->Origin(), (sagittal->Extent().y) / 4, gridColour);
        }
        DrawPlotGrid(dc, sagittal, mm(0) / magAP, mm(1) / magV, false, 0, gridColour, gridFloor);
        entry(5013, mm(0) / magAP, mmFormat);
        const float shimbashi = data.GetShimbashiNumber();
        const float golden = data.GetZQVGoldenVertical();
        // Both values must be positive for the text and the lines to appear.
        if (shimbashi > 0 && golden > 0) {
            const int h = dc.GetTextExtent("0").cy;
            const TPoint o = sagittal->Origin();
            dc.TextOut(5, o.y + h / 2, FormatText("Shimbashi=%3.1f", shimbashi));
            OWL::TPen goldPen(kGold, 0, PS_DOT);
            dc.SelectObject(goldPen);
            const double dy = sagittal->VerticalScale() * mm(1) / magV;
            // dy already contains a division by magV, so the factor magV here cancels it. With a
            // positive scale, a golden value above the Shimbashi number puts the line below the
            // origin.
            const int gy = Trunc(o.y - (golden - shimbashi) * dy * magV * 0.1);
            dc.MoveTo(0, gy);
            dc.LineTo(GraphWidth, gy);
            // GDI draws dotted pens only one pixel wide, so a second line beside the first gives
            // the thickness.
            dc.MoveTo(0, gy + 1);
            dc.LineTo(GraphWidth, gy + 1);
            dc.TextOut(5, gy + h / 2, FormatText("ZQV GV=%3.1f", golden));
            // Puts the grid pen back before goldPen goes out of scope while selected.
            dc.SelectObject(pen);
        }
    }
    if (TDataChannel* horizontal = HorizontalChannel()) {
        DrawPlotGrid(dc, horizontal, mm(0) / magAP, mm(3) / magLat, true, 0, gridColour, gridFloor);
    }
    if (TDataChannel* velocity = VelocityChannel()) {
        DrawPlotGrid(dc, velocity, data.VelocityGain() / magV, mm(1) / magV, false, 0, gridColour, gridFloor);
        entry(5047, data.VelocityGain() / magV, velocityFormat);
    }
    DrawScaleLine(dc, scale, y, n);

    // Font, brush and pen are locals of this method and must leave the DC before they are
    // destroyed.
    dc.RestoreFont();
    dc.RestoreBrush();
    dc.RestorePen();
    dc.SetTextColor(oldText);
}

// Every face is sized from u, a sixth of the shorter side of the frontal plot; without that plot
// none is drawn.
void TXYGraph::DrawFaces(OWL::TDC& dc, DWORD rop) {
    TDataChannel* frontal = FrontalChannel();
    int u = 0;
    if (frontal) {
        const TPoint size = frontal->Extent() - frontal->Origin();
        u = std::min(size.x, size.y) / 6;
    }
    if (u <= 0) {
        return;
    }
    const bool left = AnteriorToLeft();
    // A negative width makes StretchBlt mirror the picture and extend it to the left of x, so one
    // bitmap serves both viewing directions.
    const int a = left ? u : -u;
    const int w = left ? 2 * u : -2 * u;
    const bool female = FemalePatient();
    // heightFor gives the direction from y: with -1 the picture hangs down from y, with 1 it
    // stands on it.
    auto blit = [&](unsigned id, int x, int y, int width, int heightFor) {
        OWL::TBitmap bitmap(clyegnvw::Module(), id);
        // A picture that fails to load is skipped, and a zero width would break the ratio below.
        if (!bitmap.IsValid() || bitmap.Width() == 0) {
            return;
        }
        const double r = static_cast<double>(bitmap.Height()) / bitmap.Width();
        const int height = heightFor * Trunc(u * r);
        // Lowered where it would lie under a plot's title, so that the
        // title stays readable.
        const int top = std::max(y, y + height);
        // Only the shift of the top edge is added to y, so the height is kept. For a picture
        // standing on y 300 with height 50, a cleared top of 330 instead of 350 moves y to 280.
        y += clydocvw::FaceTopClearOfTitles(dc, *DataSet, x, x + width, top, std::abs(height)) - top;
        OWL::TMemoryDC memory(dc);
        memory.SelectObject(bitmap);
        dc.StretchBlt(x, y, width, height, memory, 0, 0, bitmap.Width(), bitmap.Height(), rop);
        memory.RestoreBitmap();
    };
    if (TDataChannel* sagittal = SagittalChannel()) {
        const TPoint o = sagittal->Origin();
        // Keeping x at u or more leaves room for a mirrored picture. With u 40 and the origin at
        // 80, 80 - 60 = 20 is raised to 40, and the picture spans 40 down to 0.
        blit(female ? clyegnvw::kFemaleProfileBitmap : clyegnvw::kMaleProfileBitmap,
             std::max(u, Trunc(o.x + 0.75 * w)), o.y + u, a, -1);
    }
    {
        const TPoint o = frontal->Origin();
        blit(female ? clyegnvw::kFemaleFrontBitmap : clyegnvw::kMaleFrontBitmap, o.x + u, o.y + u,
             u, -1);
    }
    if (TDataChannel* horizontal = HorizontalChannel()) {
        const TPoint o = horizontal->Origin();
        blit(female ? clyegnvw::kFemaleTopBitmap : clyegnvw::kMaleTopBitmap,
             std::max(u, Trunc(o.x + 0.75 * w)), o.y - Trunc(u / 2.0) + 1, a, 1);
    }
}

// Paints from back to front: background, faces, grid, then texts and time line. The DC's text
// colour and stretch mode are saved at the start and put back at the end.
void TXYGraph::Show(OWL::TDC& dc) {
    // Real-time cursors are XORed away while they are still on the screen; doing so after the
    // erase would draw them instead of removing them.
    if (DataSet->GetRealtimeDC()) {
        DataSet->RemoveCursors(DataSet->GetRealtimeDC());
    }
    // Erasing the graph wipes the XOR cursors and the readout.
    DataSet->ForgetCursors();
    const TColor savedText = dc.GetTextColor();
    const int oldStretch = dc.SetStretchBltMode(HALFTONE);
    const bool paper = IsPrinterDC(dc);
    const DWORD rop = clydocvw::SetFaceColours(dc, *this);
    Erase(dc);

    const int n = SettledFontSize(dc);
    OWL::TFont labelFont(FontName(), n, 0, 0, 0, FontStyle());
    // Some devices, such as plotters, can't transfer bitmaps; they get the graph without faces.
    if (FacesOn() && (dc.GetDeviceCaps(RASTERCAPS) & RC_BITBLT)) {
        // The faces keep clear of the titles as the label font draws them.
        dc.SelectObject(labelFont);
        DrawFaces(dc, rop);
        dc.RestoreFont();
    }
    if (GridOn) {
        DrawGrid(dc);
    }

    dc.SelectObject(labelFont);
    DrawLabels(dc);
    DataSet->ShowLabels(dc);

    const TColor labelColour = paper ? CheckColor(LabelClr) : LabelClr;
    dc.SetTextColor(labelColour);
    const char* description = Recording->Description();
    const int textHeight = dc.GetTextExtent("0").cy;
    dc.TextOut(0, YOrg + textHeight + 1, description ? description : "");
    dc.RestoreFont();

    TimeLine->Draw(dc);
    TimeLine->ForgetCursor();

    OWL::TFont small(FontName(), 4 - std::abs(FontSize()), 0, 0, 0, 400);
    dc.SelectObject(small);
    dc.SetTextColor(labelColour);
    const char* date = Recording->Date();
    const std::string dateText = date ? date : "";
    // Text hangs down from its y, so the date sits at the very top of the graph and the time goes
    // one line lower.
    dc.TextOut(0, GraphHeight, dateText);
    FILETIME start{};
    Recording->GetTime(start);
    // The high half is zero only for the first seven minutes or so of 1601, where FILETIME begins,
    // so zero serves as "no time recorded".
    if (start.dwHighDateTime != 0) {
        FILETIME local{};
        SYSTEMTIME time{};
        if (FileTimeToLocalFileTime(&start, &local) && FileTimeToSystemTime(&local, &time)) {
            char text[101] = {};
            if (GetTimeFormat(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, "hh':'mm tt", text,
                              sizeof text) > 0) {
                // An empty date is measured as "0", so the time keeps its place on the second
                // line.
                const int dateHeight =
                    dc.GetTextExtent(dateText.empty() ? std::string("0") : dateText).cy;
                dc.TextOut(0, GraphHeight - dateHeight, text);
            }
        }
    }
    dc.RestoreFont();
    dc.SetStretchBltMode(oldStretch);
    dc.SetTextColor(savedText);
}

void TXYGraph::UpdateDisplay(unsigned short vertical, unsigned short ap, unsigned short lateral,
                             double velocity, OWL::TDC* dc) {
    DataSet->UpdateDisplay(vertical, ap, lateral, velocity, dc);
}

void TXYGraph::UpdateRotations(unsigned short frontal, unsigned short horizontal,
                               unsigned short sagittal, OWL::TDC* dc) {
    DataSet->UpdateRotations(frontal, horizontal, sagittal, dc);
}

void TXYGraph::ZeroPoint(unsigned short vertical, unsigned short ap, unsigned short lateral) {
    DataSet->ZeroPoint(vertical, ap, lateral);
}

void TXYGraph::MarkCurrentPosition(MarkedPositionType type, int& vertical, int& ap, int& lateral) {
    DataSet->MarkCurrentPosition(type, vertical, ap, lateral);
}

// The drag DC is given up first, which takes its cursors and readout off the screen before the
// data set starts drawing cursors on dc. The data set owns dc from then on.
void TXYGraph::Start_Realtime_Mode(OWL::TDC* dc) {
    ReleaseCursorDC();
    DataSet->Start_Realtime_Mode(dc);
    Realtime = true;
}

void TXYGraph::End_Realtime_Mode() {
    DataSet->End_Realtime_Mode();
    Realtime = false;
}
