/*
 * Supplies what graphs have in common: colours, margins, scales, background, axes and annotations,
 * with empty defaults for the optional hooks. Subclasses provide Show, InitializeData and
 * DrawData, which DrawWholeGraph calls in that order.
 */
#include "docview/Graph.h"
#include "docview/GraphDrawing.h"

#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

using OWL::TColor;

TGraph::TGraph(int x, int y, int xOrigin, int yOrigin, int width, int height, double* scales)
    : AxisClr(GetGridColor()), LabelClr(GetGridColor()), GridClr(GetGridColor()),
      BackgroundClr(GetBackgroundColor()), XOrg(xOrigin), YOrg(yOrigin), XPos(x), YPos(y),
      GraphWidth(width), GraphHeight(height) {
    Annotations.reserve(32);
    for (int slot = 0; slot < MaxChannels; ++slot) {
        // A non-null array must hold at least MaxChannels values.
        Scales[slot] = scales ? scales[slot] : 1.0;
    }
}

TGraph::~TGraph() = default;

void TGraph::DataLimits(unsigned int, unsigned int, bool) {}

void TGraph::SetOffset(unsigned int, OWL::TDC*) {}

TDataChannel* TGraph::GetDataChannel(int) { return nullptr; }

void TGraph::DrawGrid(OWL::TDC&) {}

void TGraph::Erase(OWL::TDC& dc) {
    OWL::TBrush brush(IsPrinterDC(dc) ? TColor::White : BackgroundClr);
    // FillRect leaves out the right and bottom edges, so the added 1 covers the pixels at the full
    // width and height.
    dc.FillRect(OWL::TRect(XPos, YPos, XPos + GraphWidth + 1, YPos + GraphHeight + 1), brush);
}

void TGraph::DrawAxes(OWL::TDC& dc) {
    OWL::TPen pen(IsPrinterDC(dc) ? CheckColor(AxisClr) : AxisClr, 1, PS_SOLID);
    // The old pen is kept and reselected at the end, so that the local pen is not destroyed while
    // in the DC.
    const HPEN old = ::SelectObject(dc, static_cast<HPEN>(pen));
    // One pixel outside the margins, which leaves the data area itself free of the axis lines.
    const int x = XPos + XOrg - 1;
    const int y = YPos + YOrg - 1;
    dc.MoveTo(x, y);
    dc.LineTo(x, YPos + GraphHeight);
    dc.MoveTo(x, y);
    dc.LineTo(XPos + GraphWidth, y);
    ::SelectObject(dc, old);
}

void TGraph::DrawLabels(OWL::TDC& dc) {
    dc.SetBkColor(IsPrinterDC(dc) ? TColor::White : BackgroundClr);
    for (const auto& symbol : Annotations) {
        symbol->Display(dc);
    }
}

void TGraph::LabelXAxis(const char* text) {
    AddSymbol(new TGraphLabel(XPos + (GraphWidth - XOrg) / 2, static_cast<int>(YPos + 0.75 * YOrg),
                              LabelClr, text));
}

void TGraph::LabelYAxis(const char* text) {
    AddSymbol(new TGraphLabel(XPos, YPos + (GraphHeight - YOrg) / 2, LabelClr, text));
}

void TGraph::AddSymbol(TGraphSymbol* symbol) {
    if (symbol) {
        // The shared pointer will delete the symbol, so it must come from new and have no other
        // owner.
        Annotations.emplace_back(symbol);
    }
}

void TGraph::AddSymbol(std::shared_ptr<TGraphSymbol> symbol) {
    if (symbol) {
        Annotations.push_back(std::move(symbol));
    }
}

double TGraph::Scale(int slot) const {
    // An invalid slot gets the neutral factor 1.0 instead of reading outside the array.
    return slot >= 0 && slot < MaxChannels ? Scales[slot] : 1.0;
}

bool TGraph::ContinueData(OWL::TDC&, double) { return false; }

void DrawWholeGraph(TGraph& graph, OWL::TDC& dc, bool grid) {
    graph.Grid(grid);
    graph.Show(dc);
    graph.InitializeData(dc, true);
    // A slow value of 0 asks for unpaced drawing, so no ContinueData calls follow.
    graph.DrawData(dc, 0, 0);
}
