#pragma once

// TDataChannel: one plotted channel of a graph. It turns value pairs into
// points (origin + value x scale), draws polylines with its own screen and
// paper pens, and carries the channel's annotations (its label and, for
// the jaw-tracking channels, direction letters and arrows).

#include "docview/GraphSymbol.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <memory>
#include <vector>

namespace OWL {
class TDC;
class TPen;
} // namespace OWL

// Where a channel label sits relative to its point.
enum LabelAlignment {
    RightAligned = 0, // ends at the point
    LeftAligned = 1,  // starts at the point
    Centered = 2,     // centred on the point
};

class CLY_EXPORT TDataChannel {
public:
    // Channel number, origin (where value 0 is drawn), extent (the opposite
    // corner of the band), label point, label text (null: no label),
    // colour, horizontal and vertical scale (pixels per unit), cross flag
    // and label alignment. The label is measured on a screen DC with the
    // DC's default font; negative label coordinates become 0.
    TDataChannel(short number, const OWL::TPoint& origin, const OWL::TPoint& extent,
                 const OWL::TPoint& labelPoint, const char* label, const OWL::TColor& color,
                 double horizontalScale, double verticalScale, bool cross = false,
                 LabelAlignment alignment = RightAligned);
    // Copies number, colour, origin, extent, last point, scales and cross
    // flag with new pens; the annotations are not copied.
    explicit TDataChannel(const TDataChannel* other);
    virtual ~TDataChannel();
    TDataChannel(const TDataChannel&) = delete;
    TDataChannel& operator=(const TDataChannel&) = delete;

    // Forgets the last point; with the cross flag draws a cross of +-10
    // pixels through the origin in the grid colour.
    virtual void StartDisplay(OWL::TDC& dc);
    // Every annotation's Display.
    virtual void DisplayLabels(OWL::TDC& dc);
    // The point of a value pair; a line to it from the last point (when
    // there is one) with `pen`, or the channel's pen for the DC when null.
    virtual void DisplayPoint(OWL::TDC& dc, double x, double y, HPEN pen);
    // A line from the last point (whatever it is) to `point`.
    virtual void DisplayPoint(OWL::TDC& dc, OWL::TPoint point, HPEN pen);
    // DisplayPoint(dc, x, y, pen) as this class does it, inline: for the
    // whole drawings of long recordings, which add a point to each of a few
    // plain channels (never a kind with its own DisplayPoint or
    // CalcDisplayPoint) at every step. While the lines are gathered on
    // `dc` with an unbroken run of the same pen, the point joins the run
    // here; everything else goes the usual way.
    [[gnu::always_inline]] void DisplayValue(OWL::TDC& dc, double x, double y, HPEN pen) {
        const OWL::TPoint to(static_cast<int>(x * HScale + OriginPoint.x),
                             static_cast<int>(y * VScale + OriginPoint.y));
        if (&dc == RunDc && (pen ? pen : BatchChannelPen) == BatchPen && RunPoints[RunCount - 1] == Last) {
            GatherTo(to);
        } else if (HasLastPoint()) {
            LineFromLast(dc, to, pen);
        }
        Last = to;
    }
    // (x * horizontal scale + origin.x, y * vertical scale + origin.y), truncated.
    virtual OWL::TPoint CalcDisplayPoint(double x, double y);

    // Annotations: the channel owns a symbol handed to it from then on.
    void AddSymbol(TGraphSymbol* symbol);
    void AddSymbol(std::shared_ptr<TGraphSymbol> symbol);
    // The first label annotation whose text equals `text` exactly, else null.
    TGraphLabel* FindLabel(const char* text) const;
    const std::vector<std::shared_ptr<TGraphSymbol>>& Symbols() const { return Annotations; }
    // The plot's title: the label made from the constructor's text, null
    // without one.
    const TGraphLabel* Title() const { return TitleLabel; }

    short ChannelNumber() const { return Number; }

    OWL::TColor PlotColor() const { return Colour; }
    // A new colour: both pens made again with this width and pen style
    // (the paper pen through CheckColor).
    void PlotColor(const OWL::TColor& color, short width = 1, short style = PS_SOLID);
    HPEN ScreenPen() const;
    HPEN PaperPen() const;

    OWL::TPoint Origin() const { return OriginPoint; }
    void Origin(OWL::TPoint& origin) { OriginPoint = origin; }
    OWL::TPoint Extent() const { return ExtentPoint; }
    void Extent(OWL::TPoint& extent) { ExtentPoint = extent; }

    double HorizontalScale() const { return HScale; }
    double VerticalScale() const { return VScale; }
    void VerticalScale(double scale) { VScale = scale; }
    bool Cross() const { return CrossFlag; }

    // The last point drawn; (-1, -1) when none.
    OWL::TPoint LastPoint() const { return Last; }
    // Sets the last point from a value pair through the scales.
    void LastPoint(const OWL::TPoint& values);
    void InitLastPoint() { Last = OWL::TPoint(-1, -1); }
    bool HasLastPoint() const { return Last != OWL::TPoint(-1, -1); }

    // Gathering: between BeginBatch and EndBatch the lines DisplayPoint
    // draws are collected and drawn as polylines, one for each unbroken run
    // with the same pen, when the pen or the DC changes, when the run is
    // broken, at FlushBatch and at EndBatch. The pixels are those of the
    // single lines; drawing a long trace this way costs a fraction.
    void BeginBatch();
    void FlushBatch();
    void EndBatch();

protected:
    // Draws a line from the last point to `to` with the pen chosen for the DC.
    void LineFromLast(OWL::TDC& dc, const OWL::TPoint& to, HPEN pen);
    // Adds the line from the run's end to `to` to a run of at least two
    // points: a horizontal or vertical line that goes on in the same
    // direction lengthens the run's last line (the same pixels, one line
    // fewer).
    [[gnu::always_inline]] void GatherTo(const OWL::TPoint& to) {
        const OWL::TPoint a = RunPoints[RunCount - 2];
        const OWL::TPoint b = RunPoints[RunCount - 1];
        const int dx1 = b.x - a.x;
        const int dy1 = b.y - a.y;
        const int dx2 = to.x - b.x;
        const int dy2 = to.y - b.y;
        // On along one axis in the same direction, not at all along the other.
        const bool horizontal = (dy1 | dy2) == 0 && dx1 != 0 && dx2 != 0 && (dx1 ^ dx2) >= 0;
        const bool vertical = (dx1 | dx2) == 0 && dy1 != 0 && dy2 != 0 && (dy1 ^ dy2) >= 0;
        if (horizontal || vertical) {
            RunPoints[RunCount - 1] = to;
        } else {
            AddToRun(to);
        }
    }
    // Appends a point to the run.
    [[gnu::always_inline]] void AddToRun(const OWL::TPoint& point) {
        if (RunCount == RunPoints.size()) {
            GrowRun();
        }
        RunPoints[RunCount++] = point;
    }
    void GrowRun();

    short Number;
    std::vector<std::shared_ptr<TGraphSymbol>> Annotations;
    OWL::TColor Colour;
    OWL::TPoint OriginPoint;
    OWL::TPoint ExtentPoint;
    OWL::TPoint Last{-1, -1};
    std::unique_ptr<OWL::TPen> Screen;
    std::unique_ptr<OWL::TPen> Paper;
    double HScale;
    double VScale;
    bool CrossFlag;

private:
    TGraphLabel* TitleLabel = nullptr;
    bool Batching = false;
    // The run being gathered: the first RunCount points (the storage only
    // grows, so a long trace allocates it once).
    std::vector<OWL::TPoint> RunPoints;
    std::size_t RunCount = 0;
    // The gathering DC while a run of at least two points is open (the
    // case DisplayValue extends inline), else null.
    OWL::TDC* RunDc = nullptr;
    HPEN BatchPen = nullptr;
    // The channel's own pen for the gathering DC (null: not known yet).
    HPEN BatchChannelPen = nullptr;
    OWL::TDC* BatchDc = nullptr;
    bool BatchOnPaper = false;
};
