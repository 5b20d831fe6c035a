/*
 * Composes the picture around the paths and passes the drawing calls on to the data set it owns.
 * Show paints the background, face, grid, labels, description and date; InitializeData and then
 * DrawData put the paths on top, and ContinueData carries a paced path further. Grid and scale
 * texts are derived from the channels' own pixel scales, so they stay in step with the paths.
 * Coordinates have y running upward, which is why texts are placed by their upper edge.
 */
#include "views/jva/JVA_XYGraph.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphFrame.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "views/jva/JVAViewModule.h"
#include "views/jva/JVA_XYDataSet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using OWL::TColor;
using OWL::TPoint;

namespace {

constexpr UINT IDS_VERTICAL = 5012;         // "Vertical"
constexpr UINT IDS_LATERAL = 5014;          // "Lateral"
constexpr UINT IDS_VELOCITY = 5047;         // "Velocity"
constexpr UINT IDS_MM_PER_DIVISION = 5054;  // " %g mm per division"
constexpr UINT IDS_MMS_PER_DIVISION = 5055; // " %g mm/sec per division"

const TColor kPaperDots(192, 192, 192);

int Trunc(double v) {
    return static_cast<int>(v);
}

// The format comes from a string resource and must take exactly one double. Longer results are cut
// to the buffer.
std::string Formatted(const std::string& format, double value) {
    char text[128];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

} // namespace

// The data set is given absolute corners: the plot corner is shifted by the origin offsets, and
// the far corner is simply (width, height). Without a colour table the global one is used.
TJVA_XYGraph::TJVA_XYGraph(int x, int y, int originX, int originY, int width, int height,
                           RawDataFile* recording, double* scales, TColor* colours)
    : TGraph(x, y, originX, originY, width, height, scales), Recording(recording),
      DataSet(std::make_unique<TJVA_XYDataSet>(
          recording, scales, TPoint(x, y), TPoint(x + originX, y + originY), TPoint(width, height),
          colours ? colours : GlobalGraphColors())) {}

TJVA_XYGraph::~TJVA_XYGraph() = default;

TDataChannel* TJVA_XYGraph::GetDataChannel(int number) {
    return DataSet ? DataSet->GetDataChannelFromChannelNumber(number) : nullptr;
}

// Has to run before DrawData, since it rewinds the reader and clears the state of the previous
// path.
void TJVA_XYGraph::InitializeData(OWL::TDC& dc, bool recalculate) {
    DataSet->StartDisplay(dc, recalculate);
}

void TJVA_XYGraph::DrawData(OWL::TDC& dc, int first, int slowdown) {
    DataSet->Display(dc, first, slowdown);
}

bool TJVA_XYGraph::ContinueData(OWL::TDC& dc, double elapsedMs) {
    return DataSet->ContinueDisplay(dc, elapsedMs);
}

bool TJVA_XYGraph::DataPending() const {
    return DataSet && DataSet->DisplayPending();
}

void TJVA_XYGraph::EndPacedData(OWL::TDC& dc) {
    DataSet->EndPacedDisplay(dc);
}

void TJVA_XYGraph::UpdateDisplay(unsigned sample, OWL::TDC* dc) {
    if (DataSet) {
        DataSet->UpdateDisplay(sample, dc);
    }
}

int TJVA_XYGraph::FittingFontSize(OWL::TDC& dc) const {
    return clydocvw::FontSizeForLines(dc, GraphHeight, 16);
}

// Needs a frontal channel, which Show checks. The face takes a third of the space right of the
// frontal origin: a width of 800 with the origin at 600 gives s = 66.
void TJVA_XYGraph::DrawFace(OWL::TDC& dc, DWORD rop) {
    TDataChannel* frontal = DataSet->FrontalChannel();
    const TPoint o = frontal->Origin();
    const int s = (GraphWidth - o.x) / 3;
    OWL::TBitmap face(clyjvavw::Module(), FemalePatient() ? clyjvavw::kJVAXYFemaleFaceBitmap
                                                          : clyjvavw::kJVAXYMaleFaceBitmap);
    if (s <= 0 || !face.IsValid() || face.Width() == 0) {
        return;
    }
    // Negative because y runs upward: the picture hangs down from o.y + s and stays upright. For s
    // = 66 and a face of 100 by 120 the height is -79.
    const int height = -Trunc(static_cast<double>(s) * face.Height() / face.Width());
    OWL::TMemoryDC memory(dc);
    memory.SelectObject(face);
    dc.StretchBlt(o.x + s, o.y + s, s, height, memory, 0, 0, face.Width(), face.Height(), rop);
    memory.RestoreBitmap();
}

void TJVA_XYGraph::Show(OWL::TDC& dc) {
    const TColor oldText = dc.GetTextColor();
    const TColor oldBack = dc.GetBkColor();
    const bool paper = IsPrinterDC(dc);
    const DWORD rop = clydocvw::SetFaceColours(dc, *this);
    Erase(dc);
    // Devices that cannot transfer bitmaps go without the face, as do quick scans, which have no
    // frontal panel.
    if (FacesOn() && (dc.GetDeviceCaps(RASTERCAPS) & RC_BITBLT) && DataSet->FrontalChannel()) {
        const int oldStretch = dc.SetStretchBltMode(HALFTONE);
        DrawFace(dc, rop);
        dc.SetStretchBltMode(oldStretch);
    }
    // The face colours must not leak into the grid and texts that follow.
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);
    if (GridOn) {
        DrawGrid(dc);
    }

    OWL::TFont labelFont(FontName(), FittingFontSize(dc), 0, 0, 0, 700);
    dc.SelectObject(labelFont);
    DrawLabels(dc);
    DataSet->ShowLabels(dc);

    dc.SetTextColor(paper ? CheckColor(LabelClr) : LabelClr);
    const char* description = Recording->Description();
    const std::string descriptionText = description ? description : "";
    // An empty text may measure no height, so a digit stands in for it. Starting one text height
    // above 0 sets the description on the bottom edge.
    const int descriptionHeight =
        dc.GetTextExtent(descriptionText.empty() ? std::string("0") : descriptionText).cy;
    dc.TextOut(0, descriptionHeight, descriptionText);
    dc.RestoreFont();

    OWL::TFont dateFont(FontName(), FontSize() + 4, 0, 0, 0, 400);
    dc.SelectObject(dateFont);
    const char* date = Recording->Date();
    dc.TextOut(0, GraphHeight, date ? date : "");
    dc.RestoreFont();
    dc.SetTextColor(oldText);
}

void TJVA_XYGraph::DrawPanelGrid(OWL::TDC& dc, TDataChannel* panel, double dx, double dy,
                                 TColor& dotColour, int floor) {
    // Unusable spacings would stack the dots on one line or give coordinates that cannot be
    // converted to int, so the panel is left without a grid.
    if (!std::isfinite(dx) || !std::isfinite(dy) || dx == 0.0 || dy == 0.0) {
        return;
    }
    const bool paper = IsPrinterDC(dc);
    const TPoint o = panel->Origin();
    // Three divisions to each side of the origin, seven of opening below
    // it; below the floor lie the scale lines and the description, which
    // the dots would run through, so the rows kept end above it.
    const int x0 = Trunc(o.x - 3 * dx);
    // For an origin at 350, dy = 50 and a floor of 62, row 5 at 100 is kept and row 6 at 50 is
    // not.
    const GridRowRun kept = RowsAtOrAboveFloor(7, floor, [&](int j) { return Trunc(o.y - j * dy); });
    if (kept.first > kept.last) {
        return;
    }
    for (int j = kept.first; j <= kept.last; ++j) {
        const int y = Trunc(o.y - j * dy);
        // Five dots per division over six divisions, hence 0 to 30; with dx = 50 the dots are 10
        // pixels apart.
        for (int i = 0; i <= 30; ++i) {
            DrawDot(dc, Trunc(x0 + i * dx / 5), y, dotColour, paper);
        }
    }
    for (int j = 0; j <= 6; ++j) {
        const int x = Trunc(x0 + j * dx);
        // The columns use the same five dots per division, and run only between the first and last
        // rows kept so that they do not reach below the floor.
        for (int i = 5 * kept.first; i <= 5 * kept.last; ++i) {
            DrawDot(dc, x, Trunc(o.y - i * dy / 5), dotColour, paper);
        }
    }
}

void TJVA_XYGraph::DrawGrid(OWL::TDC& dc) {
    RawDataFile& data = *Recording;
    const int n = FittingFontSize(dc);
    OWL::TFont regular(FontName(), n, 0, 0, 0, 400);
    OWL::TFont bold(FontName(), n, 0, 0, 0, 700);
    const bool paper = IsPrinterDC(dc);
    const TColor oldText = dc.SetTextColor(paper ? TColor::Black : GridClr);
    TColor dotColour = paper ? kPaperDots : GridClr;
    OWL::TPen pen(dotColour, 1, PS_SOLID);
    OWL::TBrush brush(dotColour);
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    dc.SelectObject(bold);
    const int d = dc.GetTextExtent("Text").cy;

    // Falls back to 1.0 for a channel without a usable slot or with a scale of zero or less, as
    // the result is used as a divisor.
    auto magnification = [&](int number) {
        const int slot = data.GetChannelOrder(number);
        const double m = slot >= 0 && slot < MaxChannels ? Scales[slot] : 1.0;
        return m > 0.0 ? m : 1.0;
    };
    const double mag1 = magnification(1);
    const double mag3 = magnification(3);
    const double mm1 = data.GainInMM(1);
    const double mm3 = data.GainInMM(3);
    const double velocityGain = data.VelocityGain();
    const std::string mmFormat = clydocvw::LoadAppString(IDS_MM_PER_DIVISION).substr(0, 40);
    const std::string velocityFormat = clydocvw::LoadAppString(IDS_MMS_PER_DIVISION).substr(0, 40);

    // A scale text: the name in bold, the value in the normal font; `x`
    // moves on past it.
    auto scaleText = [&](int& x, int y, UINT nameId, const std::string& format, double value) {
        const std::string name = clydocvw::LoadAppString(nameId) + ":";
        dc.SelectObject(bold);
        dc.TextOut(x, y, name);
        x += dc.GetTextExtent(name).cx;
        dc.RestoreFont();
        dc.SelectObject(regular);
        const std::string text = Formatted(format, value);
        dc.TextOut(x, y, text);
        x += dc.GetTextExtent(text).cx;
        dc.RestoreFont();
    };
    dc.RestoreFont();

    // The two scale lines hang down from 3d and 2d; the grids keep a
    // pixel's gap above the upper one.
    const int gridFloor = 3 * d + 2;
    int x = 10;
    const UINT verticalName = DataSet->ShowsSlant() ? clydocvw::IDS_SLANT : IDS_VERTICAL;
    scaleText(x, 2 * d, verticalName, mmFormat, mm1 / mag1);

    TDataChannel* velocity = DataSet->VelocityChannel();
    // Magnification raises the pixels per millimetre and lowers the millimetres per division
    // alike, so the rows stay put and only the text changes: 10 mm at magnification 2 reads 5 mm.
    const double dy = velocity->VerticalScale() * mm1 / mag1;
    if (TDataChannel* frontal = DataSet->FrontalChannel()) {
        DrawPanelGrid(dc, frontal, frontal->HorizontalScale() * mm3 / mag3, dy, dotColour,
                      gridFloor);
        x += 5;
        scaleText(x, 2 * d, IDS_LATERAL, mmFormat, mm3 / mag3);
    }
    // The velocity scale itself contains no magnification, so here the columns do move closer: 50
    // pixels at magnification 1 become 25 at 2, matching the smaller value in the text.
    DrawPanelGrid(dc, velocity, velocity->HorizontalScale() * velocityGain / mag1, dy, dotColour,
                  gridFloor);
    x = 10;
    scaleText(x, 3 * d, IDS_VELOCITY, velocityFormat, velocityGain / mag1);

    // The pen and brush are locals and must leave the DC before they are destroyed.
    dc.RestoreBrush();
    dc.RestorePen();
    dc.SetTextColor(oldText);
}
