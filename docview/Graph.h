#pragma once

// TGraph: the frame of every graph. Position and size, the margins inside
// it (XOrigin left, YOrigin top) where axes and labels go, colours, the
// grid and axes switches, the 16 display scale factors and the graph's own
// annotations. Subclasses own a data set and draw it.

#include "docview/GraphSymbol.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <memory>
#include <vector>

namespace OWL {
class TDC;
}

class TDataChannel;

class CLY_EXPORT TGraph {
public:
    static constexpr int MaxChannels = 16;

    // Position, margins, size and the 16 scales (1.0 each when null); axis,
    // label and grid colours from GetGridColor(), background from
    // GetBackgroundColor(); grid off, axes on.
    TGraph(int x, int y, int xOrigin, int yOrigin, int width, int height, double* scales);
    virtual ~TGraph();
    TGraph(const TGraph&) = delete;
    TGraph& operator=(const TGraph&) = delete;

    virtual void DataLimits(unsigned int first, unsigned int count, bool wholeTrace);
    virtual void SetOffset(unsigned int frame, OWL::TDC* dc);
    virtual bool IsSweep() { return false; }
    virtual TDataChannel* GetDataChannel(int number);
    // A 1-pixel vertical axis at x + XOrigin - 1 from the top margin line
    // down to y + height, and the horizontal axis along the margin line.
    virtual void DrawAxes(OWL::TDC& dc);
    virtual void DrawGrid(OWL::TDC& dc);
    // The DC's background colour, then every annotation.
    virtual void DrawLabels(OWL::TDC& dc);
    virtual void DrawData(OWL::TDC& dc, int live, int slow) = 0;
    // A paced DrawData (slow > 0) draws its first step; the rest is pending
    // until ContinueData has drawn it, step by step as they come due
    // `elapsedMs` after the drawing began (true while steps remain).
    virtual bool ContinueData(OWL::TDC& dc, double elapsedMs);
    virtual bool DataPending() const { return false; }
    virtual void InitializeData(OWL::TDC& dc, bool recalculate) = 0;
    virtual void Show(OWL::TDC& dc) = 0;

    // Fills (x, y)-(x + width + 1, y + height + 1) with the background
    // colour (white on paper).
    void Erase(OWL::TDC& dc);
    // Axis titles in the label colour.
    void LabelXAxis(const char* text);
    void LabelYAxis(const char* text);
    // The graph owns a symbol handed to it from then on.
    void AddSymbol(TGraphSymbol* symbol);
    void AddSymbol(std::shared_ptr<TGraphSymbol> symbol);
    const std::vector<std::shared_ptr<TGraphSymbol>>& Symbols() const { return Annotations; }

    OWL::TColor AxisColor() const { return AxisClr; }
    OWL::TColor LabelColor() const { return LabelClr; }
    OWL::TColor GridColor() const { return GridClr; }
    void GridColor(const OWL::TColor& color) { GridClr = color; }
    OWL::TColor BackgroundColor() const { return BackgroundClr; }

    bool Grid() const { return GridOn; }
    void Grid(bool on) { GridOn = on; }
    bool Axes() const { return AxesOn; }

    int XOrigin() const { return XOrg; }
    int YOrigin() const { return YOrg; }
    int XPosition() const { return XPos; }
    int YPosition() const { return YPos; }
    int Width() const { return GraphWidth; }
    int Height() const { return GraphHeight; }
    int XRange() const { return GraphWidth - XOrg; }
    int YRange() const { return GraphHeight - YOrg; }
    double Scale(int slot) const;

protected:
    OWL::TColor AxisClr;
    OWL::TColor LabelClr;
    OWL::TColor GridClr;
    OWL::TColor BackgroundClr;
    bool GridOn = false;
    bool AxesOn = true;
    int XOrg;
    int YOrg;
    int XPos;
    int YPos;
    int GraphWidth;
    int GraphHeight;
    std::vector<std::shared_ptr<TGraphSymbol>> Annotations;
    double Scales[MaxChannels];
};
