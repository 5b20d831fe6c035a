/*
 * Draws the mean activity curve of each chewing muscle over one mean cycle, with axes, time lines
 * and a ranking, and writes the values at a cursor time into a window. Show sets the order: axes
 * and names, then the curves, which yield one CS record per muscle; these are sorted by mean area,
 * used for the peak lines and the ranking, and kept in Ranking. Curves, threshold and time lines
 * share the same two scales, with amplitude growing from Y0 towards Y1. ShowCursorValues works
 * apart from Show and remembers the area it wrote in ReadoutBox.
 */
#include "views/mastication/ACCGraph.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/Window.h"
#include "views/mastication/FiniteValues.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/ValueText.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

using OWL::TColor;
using OWL::TPoint;
using OWL::TRect;

namespace {

// The full plot height stands for 400 µV at scale 1, one tick for 50 µV.
constexpr double kPlotMicrovolts = 400.0;
constexpr double kTickMicrovolts = 50.0;
// One time tick every 25 ms, every other one labelled.
constexpr double kTickMs = 25.0;
// The most ticks an axis draws, however short the step.
constexpr int kMaxTicks = 4000;
// The readout lists at most this many muscles; the unit text is cut to
// this length.
constexpr int kReadoutMuscles = 8;
constexpr std::size_t kUnitLength = 9;

const TColor kOpeningLineColour(0, 255, 255);
const TColor kOcclusionLineColour(255, 64, 64);

// The masseters and anterior temporales ranked by mean area; the first
// name of the list is rank 1 on the chewing side.
const char* const kRightSideNames[4] = {"MM-R", "TA-R", "TA-L", "MM-L"};
const char* const kLeftSideNames[4] = {"MM-L", "TA-L", "TA-R", "MM-R"};

std::string UpperCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

TACCGraph::TACCGraph(TEMGMasticationDocument* doc, int x0, int y0, int x1, int y1,
                     const double* scale, const TColor* colours)
    : Document(doc), X0(x0), Y0(y0), X1(x1), Y1(y1) {
    // An array that is passed must hold 16 entries, which are copied. A null one gives scale 1 or
    // white for each channel.
    for (int i = 0; i < 16; ++i) {
        Scale[i] = scale ? scale[i] : 1.0;
        Colours[i] = colours ? colours[i] : TColor::White;
    }
}

TACCGraph::~TACCGraph() = default;

// ---- Scales ----------------------------------------------------------------------------------

double TACCGraph::MuscleScale() const {
    if (!Document || Document->NumberOfMuscles() < 1)
        return 1.0;
    // The first muscle's scale applies to the whole graph, so the curves share one amplitude axis.
    const int position = Document->ChannelIndex(0);
    if (position < 0 || position >= 16)
        return 1.0;
    const double s = Scale[position];
    // The result is used as a divisor and multiplier, so zero, negative and non-finite scales fall
    // back to 1.
    return std::isfinite(s) && s > 0.0 ? s : 1.0;
}

// At scale 2 a tick stands for 25 µV, at scale 3 for 16.67 µV.
double TACCGraph::MicrovoltsPerTick() const {
    return kTickMicrovolts / MuscleScale();
}

// A plot 800 units high shows 400 µV at scale 1, so 2 units per µV; at scale 2 it shows 200 µV, so
// 4 units.
double TACCGraph::UnitsPerMicrovolt() const {
    return (Y1 - Y0) / (kPlotMicrovolts / MuscleScale());
}

double TACCGraph::TimeSpan() const {
    const int length = Document ? Document->MeanCycleLength() : 0;
    // A missing document or an empty cycle gives a span of one second, which keeps the divisions
    // by the span valid.
    return length < 1 ? 1000.0 : static_cast<double>(length);
}

double TACCGraph::UnitsPerMs() const {
    return (X1 - X0) / TimeSpan();
}

// Converts a time to the nearest x, or -1 when it lies outside the plot, which DrawTimeLine takes
// as "draw nothing". With X0 = 100, X1 = 1100 and a span of 1000 ms, 250 ms gives 350.5 and so
// 350.
int TACCGraph::TimeX(double ms) const {
    if (!std::isfinite(ms))
        return -1;
    const double x = ms * UnitsPerMs() + 0.5 + X0;
    if (x < X0 || x >= X1 + 1)
        return -1;
    return static_cast<int>(x);
}

TColor TACCGraph::ChannelColour(int muscle) const {
    // Colours are looked up by channel number, while MuscleScale looks up scales by channel index.
    // A number outside the table gets the grid colour.
    const int number = Document ? Document->ChannelNumber(muscle) : -1;
    return number >= 0 && number < 16 ? Colours[number] : GetGridColor();
}

// ---- Axes, names and description -------------------------------------------------------------

void TACCGraph::DrawAmplitudeAxis(OWL::TDC& dc) {
    const int H = Y1 - Y0;
    const double A = MicrovoltsPerTick();
    // The scale cancels out here, so ticks stand an eighth of the height apart at each scale:
    // about 100 units for a height of 800. Only the labels change with the scale.
    int step = static_cast<int>(H * A / (kPlotMicrovolts / MuscleScale()));
    // A very low plot truncates to 0, and the loop would then draw on one spot until kMaxTicks.
    if (step == 0)
        step = 1;
    dc.MoveTo(X0 - 1, Y0);
    dc.LineTo(X0 - 1, Y1);
    dc.MoveTo(X0 - 1, Y0);
    dc.LineTo(X1, Y0);
    if (step < 0)
        return;
    int v = static_cast<int>(A);
    int y = Y0 + step;
    for (int k = 0; y <= Y1 && k < kMaxTicks; ++k) {
        dc.MoveTo(X0 - 5, y);
        dc.LineTo(X0, y);
        const std::string label = FormatText("%d", v);
        const OWL::TSize size = dc.GetTextExtent(label);
        dc.TextOut(X0 - size.cx - 8, y + size.cy / 2, label);
        y += step;
        // The labels carry the truncation along: 16.67 µV reads 16, 32, 48.
        v = chewvalues::Trunc(v + A);
    }
}

void TACCGraph::DrawTimeAxis(OWL::TDC& dc) {
    const int W = X1 - X0;
    const double L = TimeSpan();
    // Kept as a double and added up unrounded, so ticks do not drift: 1000 units for 800 ms give
    // 31.25 per tick. Only the drawing position is cut to a whole unit.
    double xs = W * kTickMs / L;
    if (xs == 0.0)
        xs = 1.0;
    const std::string unit = clychwvw::Module().LoadString(clychwvw::IDS_ACPSUM_MS);
    const OWL::TSize unitSize = dc.GetTextExtent(unit);
    dc.TextOut(X1 - unitSize.cx, unitSize.cy, unit);
    // Stops for a negative or NaN step, with which the loop below could not advance across the
    // plot.
    if (!(xs > 0.0))
        return;
    const int y = Y0 - 1;
    double x = X0;
    int t = 0;
    for (int k = 0; x <= X1 && k < kMaxTicks; ++k) {
        const double xx = x + 0.5;
        dc.MoveTo(static_cast<int>(xx), y - 5);
        dc.LineTo(static_cast<int>(xx), y);
        // Even ticks are labelled, so the numbers read 0, 50, 100 and so on.
        if (k % 2 == 0) {
            const std::string label = FormatText("% 4d", t);
            const OWL::TSize size = dc.GetTextExtent(label);
            // The last labels end one unit left of their tick.
            const double d = xx + size.cx / 2 < X1 ? size.cx / 2 : size.cx + 1;
            dc.TextOut(static_cast<int>(xx - d), y - size.cy / 3, label);
        }
        x += xs;
        t += static_cast<int>(kTickMs);
    }
}

void TACCGraph::DrawMuscleNames(OWL::TDC& dc) {
    const int muscles = Document ? Document->NumberOfMuscles() : 0;
    if (muscles < 1)
        return;
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FontStyle());
    dc.SelectObject(font);
    // The height is divided evenly among the muscles, each name a quarter band below the top of
    // its band. From 0 to 800 with 4 muscles, names stand at 750, 550, 350 and 150.
    const int band = (Y1 - Y0) / muscles;
    double y = Y1 - 0.25 * band;
    for (int i = 0; i < muscles; ++i) {
        dc.SetTextColor(ChannelColour(i));
        dc.TextOut(2, static_cast<int>(y), Document->ChannelLabel(i));
        y -= band;
    }
    // The font is taken out of the device context before the local object is destroyed; a selected
    // GDI object must not be deleted. The pens and brushes below follow the same rule.
    dc.RestoreFont();
}

void TACCGraph::DrawDescription(OWL::TDC& dc, TColor grid) {
    RawDataFile* trace = Document ? Document->GetData() : nullptr;
    const char* description = trace ? trace->Description() : nullptr;
    if (!description || !*description)
        return;
    const int h = dc.GetTextExtent(description).cy;
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FontStyle());
    dc.SelectObject(font);
    dc.SetTextColor(grid);
    dc.TextOut(0, h, description);
    dc.RestoreFont();
}

// ---- Curves and lines ------------------------------------------------------------------------

std::vector<TPoint> TACCGraph::CurveVertices(const TCycleStats& curve, int points, int x0, int y0,
                                             int width, double unitsPerMicrovolt, int& peakX,
                                             int& peakY) {
    std::vector<TPoint> vertices;
    peakX = 0;
    peakY = y0;
    const int n = std::min(points, curve.NumberOfPoints());
    if (n < 2)
        return vertices;
    // The points span the full width, end to end: 101 points over 1000 units stand 10 apart. The
    // division by n - 1 is why at least two points are required.
    const double dx = static_cast<double>(width) / (n - 1);
    double peak = 0.0;
    double x = x0;
    vertices.reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const double v = chewvalues::Finite(curve.Mean(j) * unitsPerMicrovolt);
        const double xx = x + 0.5;
        // The strict comparison keeps the first of several equal maxima. A curve that never rises
        // above 0 leaves peakX at 0 and peakY at the base line.
        if (v > peak) {
            peak = v;
            peakX = static_cast<int>(xx);
        }
        vertices.emplace_back(static_cast<int>(xx), chewvalues::Trunc(y0 + v));
        x += dx;
    }
    peakY = chewvalues::Trunc(std::floor(peak + 0.5)) + y0;
    return vertices;
}

// Draws the curves and appends a record for each muscle that has one. Document must not be null;
// Show checks this before it calls this and the methods after it.
void TACCGraph::DrawCurves(OWL::TDC& dc, std::vector<CS>& records) {
    const double V = UnitsPerMicrovolt();
    const int points = Document->NumberOfACCPoints();
    const bool paper = IsPrinterDC(dc);
    // A curve louder than the plot's range ends at the plot's top.
    const int saved = dc.SaveDC();
    // The right and far edges of a clip rectangle are excluded, so 1 is added to keep points at X1
    // and Y1 visible.
    dc.IntersectClipRect(TRect(X0, Y0, X1 + 1, Y1 + 1));
    for (int i = 0; i < Document->NumberOfMuscles(); ++i) {
        const TACC* acc = Document->GetACC(i);
        // A muscle without a curve leaves no record, so it also gets no peak line and no place in
        // the ranking.
        if (!acc)
            continue;
        int peakX = 0;
        int peakY = Y0;
        const std::vector<TPoint> vertices =
            CurveVertices(acc->Curve(), points, X0, Y0, X1 - X0, V, peakX, peakY);
        if (vertices.size() >= 2) {
            const TColor colour = ChannelColour(i);
            OWL::TPen pen(paper ? CheckColor(colour) : colour, 2, PS_SOLID);
            dc.SelectObject(pen);
            dc.Polyline(vertices.data(), static_cast<int>(vertices.size()));
            dc.RestorePen();
        }
        const char* label = Document->ChannelLabel(i);
        // Recorded even when the curve was too short to draw. The muscle index is stored because
        // the records are sorted later and lose their channel order.
        records.push_back(
            {i, peakX, peakY, static_cast<float>(Document->MeanArea(i)), label ? label : ""});
    }
    // Lifts the clipping again, so that what is drawn afterwards is not limited to the plot area.
    dc.RestoreDC(saved);
}

void TACCGraph::DrawThreshold(OWL::TDC& dc, TColor grid) {
    // The threshold is cut to whole microvolts first: 12.7 is drawn at 12, and anything below 1
    // draws no line.
    const int T = chewvalues::Trunc(Document->RMSThreshold());
    if (T <= 0)
        return;
    const double y = Y0 + T * UnitsPerMicrovolt() + 0.5;
    // No clipping is active here, so a threshold above the plot's range is left out rather than
    // drawn outside it.
    if (!(y <= Y1))
        return;
    OWL::TPen pen(grid, 1, PS_DOT);
    dc.SelectObject(pen);
    dc.MoveTo(X0, static_cast<int>(y));
    dc.LineTo(X1, static_cast<int>(y));
    dc.RestorePen();
}

void TACCGraph::DrawTimeLine(OWL::TDC& dc, double ms, int top, const TColor& colour, int style) {
    const int x = TimeX(ms);
    if (x < 0)
        return;
    OWL::TPen pen(IsPrinterDC(dc) ? CheckColor(colour) : colour, 1, style);
    dc.SelectObject(pen);
    dc.MoveTo(x, Y0);
    // PeakY can lie beyond the plot for a curve that was clipped, so the line is held between Y0
    // and Y1.
    dc.LineTo(x, std::clamp(top, Y0, Y1));
    dc.RestorePen();
}

void TACCGraph::DrawRanking(OWL::TDC& dc, const std::vector<CS>& records, int column) {
    OWL::TFont font(FontName(), std::abs(FontSize()) + 10, 0, 0, 0, FontStyle());
    dc.SelectObject(font);
    const char* const* names = Document->LeftSide() ? kLeftSideNames : kRightSideNames;
    const int rowStep = Y1 / 8;
    int y = Y1 - rowStep;
    // Rows follow the records, largest mean area first, while the digit is the muscle's place in
    // the list for the chewing side. On the right side, TA-R ahead of MM-R prints 2 above 1. A
    // muscle not in the list is passed over without leaving an empty row.
    for (const CS& record : records) {
        const std::string label = UpperCase(record.Label);
        for (int k = 0; k < 4; ++k) {
            if (label != names[k])
                continue;
            dc.SetTextColor(ChannelColour(record.Muscle));
            dc.TextOut(column, y, FormatText("%d", k + 1));
            y -= rowStep;
            break;
        }
    }
    dc.RestoreFont();
}

// ---- The whole graph -------------------------------------------------------------------------

void TACCGraph::Show(OWL::TDC& dc) {
    // Emptied at the start, so that an early return leaves no ranking from a previous drawing.
    Ranking.clear();
    const TColor oldText = dc.GetTextColor();
    const TColor oldBk = dc.GetBkColor();
    const bool paper = IsPrinterDC(dc);
    const TColor grid = paper ? CheckColor(GetGridColor()) : GetGridColor();
    const TColor background = paper ? TColor::White : GetBackgroundColor();
    dc.SetTextColor(grid);
    dc.SetBkColor(background);

    dc.FillRect(TRect(0, 0, X1, Y1), OWL::TBrush(background));
    OWL::TPen axisPen(grid, 1, PS_SOLID);
    dc.SelectObject(axisPen);
    OWL::TFont axisFont(FontName(), std::abs(FontSize()) - 2, 0, 0, 0, FontStyle(), 0, 0, 0, 0, 1);
    dc.SelectObject(axisFont);
    DrawAmplitudeAxis(dc);
    DrawTimeAxis(dc);
    dc.SetTextColor(grid);
    // The axis pen and font are released before the parts below select their own.
    dc.RestorePen();
    dc.RestoreFont();

    if (Document) {
        DrawMuscleNames(dc);
        DrawDescription(dc, grid);
    }
    if (!Document || !Document->HasACC()) {
        dc.SetTextColor(oldText);
        dc.SetBkColor(oldBk);
        return;
    }

    std::vector<CS> records;
    DrawCurves(dc, records);
    DrawThreshold(dc, grid);
    // Sorting waits until the curves are drawn, as it fixes the order of the peak lines and the
    // ranking. Being stable, it keeps muscles of equal area in channel order.
    std::stable_sort(records.begin(), records.end(),
                     [](const CS& a, const CS& b) { return a.MeanArea > b.MeanArea; });
    for (const CS& record : records)
        DrawTimeLine(dc, Document->TimeToPeak(record.Muscle), record.PeakY,
                     ChannelColour(record.Muscle), PS_DOT);
    const double openingMs = Document->MeanOpeningTime();
    DrawTimeLine(dc, openingMs, Y1, kOpeningLineColour, PS_DOT);
    // The ranking stands left of the opening line, inside the plot.
    const double openingX = chewvalues::Finite(openingMs * UnitsPerMs()) + 0.5 + X0;
    // Twenty units left of the opening line: an opening at x = 400 puts the digits at 380. The
    // inner max keeps the upper bound from falling below X0 in a plot narrower than 20 units,
    // where std::clamp would be undefined.
    const int column = std::clamp(chewvalues::Trunc(openingX) - 20, X0, std::max(X0, X1 - 20));
    DrawRanking(dc, records, column);
    DrawTimeLine(dc, Document->MeanTimeToOcclusion(), Y1, kOcclusionLineColour, PS_SOLID);
    // Moved out only after the last use of the local list; records is empty from here on.
    Ranking = std::move(records);

    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBk);
}

// ---- Cursor readout --------------------------------------------------------------------------

void TACCGraph::ShowCursorValues(HWND window, double time) {
    if (!window)
        return;
    OWL::TClientDC dc(window);
    TRect client;
    ::GetClientRect(window, &client);
    SetupDC(dc, client);

    const TColor oldText = dc.GetTextColor();
    const TColor oldBk = dc.GetBkColor();
    const TColor background = GetBackgroundColor();
    // Paints over the previous readout in the background colour, with pen and brush alike so that
    // no outline remains. Shorter new texts would otherwise leave old characters standing.
    if (!ReadoutBox.IsEmpty()) {
        OWL::TBrush brush(background);
        OWL::TPen pen(background, 1, PS_SOLID);
        dc.SelectObject(brush);
        dc.SelectObject(pen);
        dc.Rectangle(ReadoutBox);
        dc.RestorePen();
        dc.RestoreBrush();
    }
    ReadoutBox = TRect(0, 0, 0, 0);
    dc.SetBkColor(background);
    // The negative height asks for a character height rather than a cell height.
    OWL::TFont font(FontName(), -(std::abs(FontSize()) - 2), 0, 0, 0, FW_BOLD);
    dc.SelectObject(font);

    std::string unit = clydocvw::LoadAppString(clychwvw::IDS_MICROVOLTS);
    if (unit.size() > kUnitLength)
        unit.resize(kUnitLength);
    // Starts at zero, so a negative or non-finite time shows 0 for each muscle instead of leftover
    // memory.
    double values[TEMGMasticationDocument::kMaxMuscles] = {};
    const int muscles = Document ? std::clamp(Document->NumberOfMuscles(), 0, kReadoutMuscles) : 0;
    if (Document && std::isfinite(time) && time >= 0.0)
        Document->GetACCValues(time, values);

    // With right alignment, at.x is the right end of each text, so the units line up whatever the
    // length of the label. The old alignment is put back at the end.
    const UINT oldAlign = dc.SetTextAlign(TA_RIGHT);
    TPoint at(client.right - 5, client.bottom - 20);
    for (int i = 0; i < muscles; ++i) {
        const char* label = Document->ChannelLabel(i);
        const std::string text = FormatText("%s: %4.0f %s", label ? label : "",
                                            chewvalues::Finite(values[i]), unit.c_str());
        dc.SetTextColor(ChannelColour(i));
        dc.TextOut(at.x, at.y, text);
        const OWL::TSize size = dc.GetTextExtent(text);
        const TRect box(at.x - size.cx, at.y - size.cy, at.x, at.y);
        // Collects the union of the line boxes for the next call to erase. The first box is taken
        // alone, so that the empty rectangle at the origin does not stretch it.
        ReadoutBox = ReadoutBox.IsEmpty() ? box : (ReadoutBox | box);
        at.y -= size.cy;
    }
    dc.SetTextAlign(oldAlign);
    dc.RestoreFont();
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBk);
}
