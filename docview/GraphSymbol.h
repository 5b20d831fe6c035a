#pragma once

// Graph annotations: TGraphSymbol and its kinds TGraphLabel (a text) and
// TGraphArrow (a line with arrowheads). They hang on a graph or on a data
// channel, which share them through shared pointers. Also the two drawing
// helpers every plot routine uses: CheckColor and DrawDot.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

namespace OWL {
class TDC;
}

// The colour to use on paper: yellow becomes orange, white becomes black,
// every other colour stays.
CLY_EXPORT OWL::TColor CheckColor(const OWL::TColor& color);

// A dot at (x, y): `big` draws an ellipse with the DC's current pen and
// brush over (x - 1, y - 1)-(x + 2, y + 2); otherwise the single pixel in
// the colour.
CLY_EXPORT void DrawDot(OWL::TDC& dc, int x, int y, OWL::TColor& color, bool big);

// True when the DC draws on paper (a raster printer).
CLY_EXPORT bool IsPrinterDC(const OWL::TDC& dc);

// The rows of a dotted grid that lie at or above a floor (y up): below it
// a graph writes its scale line and description, which the dots would run
// through. Of the rows 0 to lastRow, row k at y = rowY(k), the run kept is
// first to last, a run of whole divisions; none when first > last.
struct GridRowRun {
    int first;
    int last;
};
template <class RowY>
GridRowRun RowsAtOrAboveFloor(int lastRow, int floor, RowY rowY) {
    GridRowRun run{0, lastRow};
    while (run.first <= run.last && rowY(run.first) < floor) {
        ++run.first;
    }
    while (run.last >= run.first && rowY(run.last) < floor) {
        --run.last;
    }
    return run;
}

class CLY_EXPORT TGraphSymbol {
public:
    TGraphSymbol(int x, int y, OWL::TColor color);
    virtual ~TGraphSymbol();

    virtual void Display(OWL::TDC& dc) = 0;
    // Equal position and colour.
    virtual bool operator==(const TGraphSymbol& other) const;

    OWL::TPoint Position() const { return Pos; }
    void Position(OWL::TPoint position) { Pos = position; }
    OWL::TColor Color() const { return Colour; }

protected:
    OWL::TPoint Pos;
    OWL::TColor Colour;
};

// A text at a point (the text's top-left corner in the DC's alignment).
class CLY_EXPORT TGraphLabel : public TGraphSymbol {
public:
    TGraphLabel(int x, int y, const OWL::TColor& color, const char* text);

    // Nothing for an empty text; otherwise the text in the label colour
    // (CheckColor on paper), the DC's text colour restored afterwards.
    void Display(OWL::TDC& dc) override;
    // Another label with the same text, position and colour.
    bool operator==(const TGraphSymbol& other) const override;

    const char* Text() const { return Label.c_str(); }
    void Text(const char* text) { Label = text ? text : ""; }

private:
    std::string Label;
};

// A line from the position (start) to an end point, with a head at either
// end or both.
class CLY_EXPORT TGraphArrow : public TGraphSymbol {
public:
    TGraphArrow(int startX, int startY, int endX, int endY, const OWL::TColor& color,
                bool headAtStart, bool headAtEnd);

    // The length of a head along the line. A short arrow's outward heads
    // also lay a bar this far to each side of its end, so a text beside
    // an arrow keeps more than this from its line.
    static constexpr int HeadLength = 6;

    // The line and its heads; an arrow shorter than two heads with both
    // heads draws them outside, pointing inward, without the line.
    void Display(OWL::TDC& dc) override;
    // Another arrow with the same end point, start and colour.
    bool operator==(const TGraphSymbol& other) const override;

    OWL::TPoint End() const { return EndPoint; }
    bool HeadAtStart() const { return StartHead; }
    bool HeadAtEnd() const { return EndHead; }

private:
    OWL::TPoint EndPoint;
    bool StartHead;
    bool EndHead;
};
