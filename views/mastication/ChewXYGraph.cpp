/*
 * Draws the jaw-tracking plots' surroundings and passes the traces on to a TChew_XYDataSet, which
 * the constructor creates. Show paints from back to front: background, faces, grid, labels,
 * description. The traces come separately, through InitializeData and then DrawData. DrawGrid and
 * DrawFaces take their positions from the origins and scales of the data set's plots, so
 * graticules and traces stay aligned. The recording is only borrowed and must outlive the graph.
 */
#include "views/mastication/ChewXYGraph.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphArtwork.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "views/mastication/FiniteValues.h"
#include "views/mastication/MasticationViewModule.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

using OWL::TColor;
using OWL::TPoint;

namespace {

const TColor kMagenta(255, 0, 255);
// Replaces the grid colour for the graticule dots on a printer.
const TColor kPaperDots(192, 192, 192);

constexpr UINT IDS_VERTICAL = 5012;
constexpr UINT IDS_ANT_POST = 5013;
constexpr UINT IDS_LATERAL = 5014;
constexpr UINT IDS_VELOCITY_NAME = 5047;
constexpr UINT IDS_MM_PER_DIVISION = 5054;
constexpr UINT IDS_MM_PER_SECOND_PER_DIVISION = 5055;

using chewvalues::Trunc;

// The format must hold one conversion, for a double; text beyond 127 characters is cut.
std::string FormatValue(const std::string& format, double value) {
    char text[128];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

} // namespace

TChew_XYGraph::TChew_XYGraph(int xPosition, int yPosition, int xOrigin, int yOrigin, int xEnd,
                             int yEnd, RawDataFile* data, double* scales, TColor* colours,
                             double scaleFactor, int units)
    : TMasticationXYGraph(xPosition, yPosition, xOrigin, yOrigin, xEnd, yEnd, scales, scaleFactor,
                          units),
      Data(data) {
    // ScaleFactor and Units belong to the base class, which is built before this body runs. The
    // plots' places are fixed here, so a new area needs a new graph.
    DataSet = std::make_unique<TChew_XYDataSet>(TPoint(xPosition, yPosition),
                                                TPoint(xOrigin, yOrigin), TPoint(xEnd, yEnd), data,
                                                scales, colours, ScaleFactor, Units);
    GridColor(kMagenta);
}

TChew_XYGraph::~TChew_XYGraph() = default;

// Without a window the data set covers the whole recording and has no stop, so it can follow a
// growing one to its newest frame. Once a window has been set, the stop stays on.
void TChew_XYGraph::DataLimits(unsigned int first, unsigned int count, bool /*flag*/) {
    if (count > 0) {
        DataSet->SetDataLimits(first, count);
        // A window of the recording (a zoom window) ends where it ends.
        DataSet->EndAtDataLimit(true);
    }
}

void TChew_XYGraph::SetOffset(unsigned int frame, OWL::TDC* /*dc*/) {
    DataSet->SetOffset(frame);
}

// Must come before a full DrawData, because it rewinds the reader. DrawData alone continues from
// the last frame read, which lets a growing recording be drawn piece by piece.
void TChew_XYGraph::InitializeData(OWL::TDC& dc, bool recalculate) {
    DataSet->StartDisplay(dc, recalculate);
}

void TChew_XYGraph::DrawData(OWL::TDC& dc, int live, int unused) {
    DataSet->Display(dc, live, unused);
}

// Rows go down from the top and columns across from the left, with five dots to a cell. A negative
// columnStep makes the columns run leftward, which the mirrored sagittal plot relies on.
void TChew_XYGraph::DrawGraticule(OWL::TDC& dc, float left, float top, float columnStep,
                                  float rowStep, int columns, int rows, TColor& colour,
                                  bool printing, int gridFloor) {
    // A plot without scales (a recording without the jaw-tracking
    // channels) has no graticule.
    if (columnStep == 0.0f || rowStep == 0.0f || !std::isfinite(columnStep) ||
        !std::isfinite(rowStep)) {
        return;
    }
    const int x0 = Trunc(left);
    const int y0 = Trunc(top);
    // Each row's y, the steps added up as the rows are drawn.
    std::vector<int> rowY;
    // The offset is summed as a float and truncated only for each row, so the cut fractions do not
    // add up: top 469 and step 31.25 give 469, 437, 406 and 375.
    float rowOffset = 0.0f;
    for (int j = 0; j <= rows; ++j) {
        rowY.push_back(Trunc(y0 - rowOffset));
        rowOffset += rowStep;
    }
    // Only the rows at or above the floor: below it lie the legend and the
    // description.
    const GridRowRun kept =
        RowsAtOrAboveFloor(rows, gridFloor, [&rowY](int k) { return rowY[static_cast<std::size_t>(k)]; });
    // With no row left above the floor, the columns are left out too.
    if (kept.first > kept.last) {
        return;
    }
    for (int j = kept.first; j <= kept.last; ++j) {
        float offset = 0.0f;
        // Five dots for each cell and one to close the row: 4 columns give 21 dots.
        for (int i = 0; i <= 5 * columns; ++i) {
            DrawDot(dc, Trunc(x0 + offset), rowY[static_cast<std::size_t>(j)], colour, printing);
            offset += columnStep / 5.0f;
        }
    }
    float columnOffset = 0.0f;
    for (int j = 0; j <= columns; ++j) {
        const int x = Trunc(x0 + columnOffset);
        float offset = 0.0f;
        // Starts at the top even when the first rows are left out, so that the offset is right at
        // the first kept row. With rows 0 to 4 kept it ends at i = 20, on the last of them.
        for (int i = 0; i <= 5 * kept.last; ++i) {
            if (i >= 5 * kept.first) {
                DrawDot(dc, x, Trunc(y0 - offset), colour, printing);
            }
            offset += rowStep / 5.0f;
        }
        columnOffset += columnStep;
    }
}

void TChew_XYGraph::DrawGrid(OWL::TDC& dc) {
    RawDataFile& data = *Data;
    OWL::TFont regular(FontName(), FontSize() + 2, 0, 0, 0, 400);
    OWL::TFont bold(FontName(), FontSize() + 2, 0, 0, 0, 700);
    // Selected before anything is measured, since the legend's height below is taken from this
    // font.
    dc.SelectObject(bold);
    const bool printing = IsPrinterDC(dc);

    // White labels would not show on white paper.
    TColor text = LabelClr;
    if (printing && text == TColor::White) {
        text = TColor::Black;
    }
    const TColor oldText = dc.SetTextColor(text);
    TColor dots = printing ? kPaperDots : GridClr;
    OWL::TPen pen(dots, 1, PS_SOLID);
    OWL::TBrush brush(dots);
    dc.SelectObject(pen);
    dc.SelectObject(brush);

    // The legend: "name:" in bold, then its value, along the bottom.
    const int y = 2 * dc.GetTextExtent("Text").cy;
    // The legend's top (text hangs down from y); the graticules keep a
    // pixel's gap above it.
    const int gridFloor = y + 2;
    int x = 10;
    const std::string mmFormat = clydocvw::LoadAppString(IDS_MM_PER_DIVISION).substr(0, 39);
    const std::string velocityFormat =
        clydocvw::LoadAppString(IDS_MM_PER_SECOND_PER_DIVISION).substr(0, 39);
    // Each part is measured while its own font is selected, because bold and regular widths
    // differ. x then moves on for the next entry: from 10, a name of 60 and a value of 90 lead to
    // 10 + 60 + 90 + 5 = 165.
    auto entry = [&](UINT nameId, double value, const std::string& format) {
        const std::string name = clydocvw::LoadAppString(nameId).substr(0, 39) + ":";
        dc.SelectObject(bold);
        dc.TextOut(x, y, name);
        const int nameWidth = dc.GetTextExtent(name).cx;
        dc.SelectObject(regular);
        const std::string valueText = FormatValue(format, value);
        dc.TextOut(x + nameWidth, y, valueText);
        x += nameWidth + dc.GetTextExtent(valueText).cx + 5;
    };
    TDataChannel* frontal = FrontalChannel();
    TDataChannel* sagittal = SagittalChannel();
    TDataChannel* horizontal = HorizontalChannel();
    TDataChannel* velocity = VelocityChannel();
    if (frontal) {
        entry(IDS_VERTICAL, data.GainInMM(1), mmFormat);
        entry(IDS_LATERAL, data.GainInMM(3), mmFormat);
    }
    if (sagittal) {
        entry(IDS_ANT_POST, data.GainInMM(0), mmFormat);
    }
    if (velocity) {
        entry(IDS_VELOCITY_NAME, data.VelocityGain(), velocityFormat);
    }

    // One division is an eighth of the sample range.
    const float q = static_cast<float>(data.MaximumValue() / 8);
    const float vf = static_cast<float>(DataSet->GetVerticalFactor());
    const float af = static_cast<float>(DataSet->GetAPFactor());
    const float lf = static_cast<float>(DataSet->GetLateralFactor());
    auto h = [](TDataChannel* c) { return static_cast<float>(c->HorizontalScale()); };
    auto v = [](TDataChannel* c) { return static_cast<float>(c->VerticalScale()); };
    // Whole steps from the origin put the rest position on a crossing, here with two columns on
    // either side, one row above and six below.
    if (frontal) {
        const TPoint o = frontal->Origin();
        const float cx = h(frontal) * q * lf;
        const float cy = v(frontal) * q * vf;
        DrawGraticule(dc, o.x - 2 * cx, o.y + cy, cx, cy, 4, 7, dots, printing, gridFloor);
    }
    // One column lies on one side of the origin and four on the other, in keeping with the shifted
    // origin. With anterior to the right cx is negative, and the columns run the other way.
    if (sagittal) {
        const TPoint o = sagittal->Origin();
        const float cx = h(sagittal) * q * af;
        const float cy = v(sagittal) * q * vf;
        DrawGraticule(dc, o.x - cx, o.y + cy, cx, cy, 5, 7, dots, printing, gridFloor);
    }
    // Four rows above the origin and one below, since both directions of this plot are measured
    // from an average.
    if (horizontal) {
        const TPoint o = horizontal->Origin();
        const float cx = h(horizontal) * q * lf;
        const float cy = v(horizontal) * q * af;
        DrawGraticule(dc, o.x - 2 * cx, o.y + 4 * cy, cx, cy, 4, 5, dots, printing, gridFloor);
    }
    // A column is one velocity gain wide, the value that the legend gives.
    if (velocity) {
        const TPoint o = velocity->Origin();
        const float cx = h(velocity) * static_cast<float>(data.VelocityGain());
        const float cy = v(velocity) * q * vf;
        DrawGraticule(dc, o.x - 2 * cx, o.y + cy, cx, cy, 4, 7, dots, printing, gridFloor);
    }

    // The fonts, pen and brush are destroyed when this method returns, and GDI objects must not be
    // selected in a DC at that time.
    dc.RestoreFont();
    dc.RestorePen();
    dc.RestoreBrush();
    dc.SetTextColor(oldText);
}

void TChew_XYGraph::DrawFaces(OWL::TDC& dc, DWORD rop) {
    TDataChannel* frontal = FrontalChannel();
    // The distance from the graph's top to the top row's origins serves as the width of a face and
    // as the measure for its place. A height of 500 and an origin at 438 give 62.
    const int a = GraphHeight - (frontal ? frontal->Origin().y : 0);
    const bool female = FemalePatient();
    auto stretch = [&](UINT id, int x, int y, int width) {
        OWL::TBitmap bitmap(clychwvw::Module(), id);
        // A picture that cannot be loaded is left out; the width is also a divisor below.
        if (!bitmap.IsValid() || bitmap.Width() == 0) {
            return;
        }
        // Keeps the picture's proportions, and is negative because y points upward and the picture
        // hangs down from its point: a width of 62 for a bitmap of 100 by 120 gives -74.
        const int height = Trunc(-static_cast<double>(a) * bitmap.Height() / bitmap.Width());
        OWL::TMemoryDC memory(dc);
        memory.SelectObject(bitmap);
        dc.StretchBlt(x, y, width, height, memory, 0, 0, bitmap.Width(), bitmap.Height(), rop);
        memory.RestoreBitmap();
    };
    if (TDataChannel* sagittal = SagittalChannel()) {
        const int ox = sagittal->Origin().x;
        const UINT id = female ? clychwvw::kFemaleProfileBitmap : clychwvw::kMaleProfileBitmap;
        if (AnteriorToLeft()) {
            stretch(id, ox + a / 2, GraphHeight - a / 4, a);
        } else {
            // A negative width mirrors the profile and extends it to the left, so that it faces
            // the way the plot does.
            stretch(id, ox + (-a) / 2, GraphHeight - a / 4, -a);
        }
    }
    if (frontal) {
        stretch(female ? clychwvw::kFemaleFrontBitmap : clychwvw::kMaleFrontBitmap,
                frontal->Origin().x + a / 2, GraphHeight - a / 4, a);
    }
    if (TDataChannel* horizontal = HorizontalChannel()) {
        const TPoint o = horizontal->Origin();
        stretch(female ? clychwvw::kFemaleTopBitmap : clychwvw::kMaleTopBitmap, o.x + a / 2,
                o.y + a / 2, a);
    }
}

void TChew_XYGraph::Show(OWL::TDC& dc) {
    const bool printing = IsPrinterDC(dc);
    const TColor background = printing ? TColor::White : BackgroundClr;
    const TColor text = printing ? CheckColor(GetGridColor()) : GetGridColor();
    const DWORD rop = printing ? clydocvw::kPaperFaceRop : MERGECOPY;
    // Set before the faces are drawn, because GDI gives a monochrome bitmap the target DC's text
    // and background colours.
    const TColor oldText = dc.SetTextColor(text);
    const TColor oldBack = dc.SetBkColor(background);
    Erase(dc);

    // Some output devices cannot transfer bitmaps; they get the graph without faces.
    if (FacesOn() && (dc.GetDeviceCaps(RASTERCAPS) & RC_BITBLT)) {
        DrawFaces(dc, rop);
    }
    if (GridOn) {
        DrawGrid(dc);
    }

    // Selected only now, because DrawGrid ends by restoring the DC's font.
    OWL::TFont bold(FontName(), FontSize(), 0, 0, 0, 700);
    dc.SelectObject(bold);
    DrawLabels(dc);
    DataSet->ShowLabels(dc);

    const char* description = Data->Description();
    // A missing description counts as empty, and a blank then stands in for the height. The text
    // hangs from one line height down to the bottom edge, under the legend.
    const std::string shown = description ? description : "";
    dc.SetTextColor(printing ? CheckColor(LabelClr) : LabelClr);
    dc.TextOut(0, dc.GetTextExtent(shown.empty() ? " " : shown).cy, shown);

    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);
    dc.RestoreFont();
}
