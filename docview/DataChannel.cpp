/*
 * Turns a channel's values into connected lines and keeps the pens, annotations and last point
 * this needs. A new point is scaled and joined to the last one, either at once or, between
 * BeginBatch and EndBatch, as part of a run that is drawn later as polylines. A run has one DC,
 * one pen and lines that join end to end; a line that breaks this flushes the run first. The DC
 * must therefore stay alive until the batch is flushed or ended.
 */
#include "docview/DataChannel.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using OWL::TColor;
using OWL::TPoint;

namespace {

// Whether `pen` draws solid lines one device pixel wide on `dc`: width 0,
// or a width that the DC's mapping keeps at one pixel.
bool ThinSolidPen(const OWL::TDC& dc, HPEN pen) {
    LOGPEN style{};
    // A handle that does not fill a LOGPEN counts as not thin, which only makes the polylines
    // shorter.
    if (::GetObject(pen, sizeof style, &style) != sizeof style || style.lopnStyle != PS_SOLID) {
        return false;
    }
    if (style.lopnWidth.x == 0) {
        return true;
    }
    const OWL::TSize window = dc.GetWindowExt();
    const OWL::TSize viewport = dc.GetViewportExt();
    const double scale =
        window.cx != 0 ? std::fabs(static_cast<double>(viewport.cx) / window.cx) : 1.0;
    // A width of 3 with a viewport of 100 over a window of 400 is 0.75 pixels, rounded to 1, and
    // counts as thin; a width of 2 at scale 1 does not.
    return std::max(1L, std::lround(style.lopnWidth.x * scale)) <= 1;
}

} // namespace

TDataChannel::TDataChannel(short number, const TPoint& origin, const TPoint& extent,
                           const TPoint& labelPoint, const char* label, const TColor& color,
                           double horizontalScale, double verticalScale, bool cross,
                           LabelAlignment alignment)
    : Number(number), Colour(color), OriginPoint(origin), ExtentPoint(extent),
      HScale(horizontalScale), VScale(verticalScale), CrossFlag(cross) {
    Annotations.reserve(16);
    PlotColor(color, 1, PS_SOLID);
    if (label) {
        OWL::TScreenDC screen;
        // For a label point at x 100 and a text 40 wide, the label starts at 60 when right aligned
        // and at 80 when centred. The width is that of the screen DC's current font.
        const int width = screen.GetTextExtent(label).cx;
        int x = labelPoint.x;
        if (alignment == RightAligned) {
            x -= width;
        } else if (alignment == Centered) {
            x -= width / 2;
        }
        TitleLabel = new TGraphLabel(std::max(0, x), std::max(0, static_cast<int>(labelPoint.y)),
                                     Colour, label);
        // This makes Annotations the owner; TitleLabel merely refers to the label.
        AddSymbol(TitleLabel);
    }
}

// The copy carries on from the other channel's last point with pens of its own, and does not take
// over the annotations.
TDataChannel::TDataChannel(const TDataChannel* other)
    : Number(other->Number), Colour(other->Colour), OriginPoint(other->OriginPoint),
      ExtentPoint(other->ExtentPoint), Last(other->Last), HScale(other->HScale),
      VScale(other->VScale), CrossFlag(other->CrossFlag) {
    Annotations.reserve(16);
    PlotColor(Colour, 1, PS_SOLID);
}

// Lines still gathered are dropped: the DC they were meant for may be gone.
TDataChannel::~TDataChannel() = default;

void TDataChannel::PlotColor(const TColor& color, short width, short style) {
    Colour = color;
    // The assignments destroy the old pens, so handles taken from ScreenPen or PaperPen before
    // this call are no longer valid.
    Screen = std::make_unique<OWL::TPen>(color, width, style);
    Paper = std::make_unique<OWL::TPen>(CheckColor(color), width, style);
    BatchChannelPen = nullptr;
}

HPEN TDataChannel::ScreenPen() const { return static_cast<HPEN>(*Screen); }

HPEN TDataChannel::PaperPen() const { return static_cast<HPEN>(*Paper); }

// Takes ownership, so the same plain pointer must not be added twice: each entry would delete it.
void TDataChannel::AddSymbol(TGraphSymbol* symbol) {
    if (symbol) {
        Annotations.emplace_back(symbol);
    }
}

void TDataChannel::AddSymbol(std::shared_ptr<TGraphSymbol> symbol) {
    if (symbol) {
        Annotations.push_back(std::move(symbol));
    }
}

// Gives the first label whose text matches exactly, case included; it stays owned by the channel.
TGraphLabel* TDataChannel::FindLabel(const char* text) const {
    if (!text) {
        return nullptr;
    }
    for (const auto& symbol : Annotations) {
        auto* label = dynamic_cast<TGraphLabel*>(symbol.get());
        if (label && std::strcmp(label->Text(), text) == 0) {
            return label;
        }
    }
    return nullptr;
}

void TDataChannel::StartDisplay(OWL::TDC& dc) {
    InitLastPoint();
    if (!CrossFlag) {
        return;
    }
    const TColor grid = IsPrinterDC(dc) ? CheckColor(GetGridColor()) : GetGridColor();
    OWL::TPen pen(grid, 1, PS_SOLID);
    const HPEN old = ::SelectObject(dc, static_cast<HPEN>(pen));
    dc.MoveTo(OriginPoint.x - 10, OriginPoint.y);
    // LineTo leaves out its end point, so 11 here makes the arms equal: from -10 to +10 around the
    // origin.
    dc.LineTo(OriginPoint.x + 11, OriginPoint.y);
    dc.MoveTo(OriginPoint.x, OriginPoint.y - 10);
    dc.LineTo(OriginPoint.x, OriginPoint.y + 11);
    ::SelectObject(dc, old);
}

void TDataChannel::DisplayLabels(OWL::TDC& dc) {
    // Drawn in the order added, so later symbols lie over earlier ones.
    for (const auto& symbol : Annotations) {
        symbol->Display(dc);
    }
}

TPoint TDataChannel::CalcDisplayPoint(double x, double y) {
    // With a scale of -2 and an origin of 300, a y of 20 gives 260. The cast cuts the fraction off
    // the finished sum.
    return TPoint(static_cast<int>(x * HScale + OriginPoint.x),
                  static_cast<int>(y * VScale + OriginPoint.y));
}

void TDataChannel::DisplayPoint(OWL::TDC& dc, double x, double y, HPEN pen) {
    const TPoint point = CalcDisplayPoint(x, y);
    // The first point after a start has nothing to join to and just becomes the last point.
    if (HasLastPoint()) {
        LineFromLast(dc, point, pen);
    }
    Last = point;
}

// Takes display coordinates, not values, and draws from Last without asking whether there is one,
// so the caller must have set it.
void TDataChannel::DisplayPoint(OWL::TDC& dc, TPoint point, HPEN pen) {
    LineFromLast(dc, point, pen);
    Last = point;
}

void TDataChannel::LastPoint(const TPoint& values) { Last = CalcDisplayPoint(values.x, values.y); }

void TDataChannel::LineFromLast(OWL::TDC& dc, const TPoint& to, HPEN pen) {
    if (!Batching) {
        if (!pen) {
            pen = IsPrinterDC(dc) ? PaperPen() : ScreenPen();
        }
        const HPEN old = ::SelectObject(dc, pen);
        dc.MoveTo(Last.x, Last.y);
        dc.LineTo(to.x, to.y);
        ::SelectObject(dc, old);
        return;
    }
    if (&dc != BatchDc) {
        // Has to run before BatchDc changes, because it draws the gathered lines on the old DC.
        FlushBatch();
        BatchDc = &dc;
        BatchOnPaper = IsPrinterDC(dc);
    }
    BatchChannelPen = BatchOnPaper ? PaperPen() : ScreenPen();
    if (!pen) {
        pen = BatchChannelPen;
    }
    // After a line from (10,5) to (20,8), one that starts at (20,8) with the same pen extends the
    // run; one from (25,8) flushes it and starts another.
    if (RunCount != 0 && (pen != BatchPen || RunPoints[RunCount - 1] != Last)) {
        FlushBatch();
    }
    if (RunCount == 0) {
        AddToRun(Last);
        BatchPen = pen;
    }
    if (RunCount >= 2) {
        GatherTo(to);
    } else {
        AddToRun(to);
    }
    RunDc = BatchDc;
}

void TDataChannel::GrowRun() {
    // The vector's size is the room available and RunCount the part in use; the room goes from 0
    // to 1024, 2048, 4096.
    RunPoints.resize(std::max<std::size_t>(1024, 2 * RunPoints.size()));
}

void TDataChannel::BeginBatch() {
    // Flushed while BatchDc is still set: with a null DC the run would be dropped undrawn.
    // EndBatch keeps the same order.
    FlushBatch();
    Batching = true;
    BatchDc = nullptr;
    BatchChannelPen = nullptr;
}

void TDataChannel::FlushBatch() {
    RunDc = nullptr;
    if (RunCount >= 2 && BatchDc) {
        const HPEN old = ::SelectObject(*BatchDc, BatchPen);
        // On a picture, a wide pen draws polylines of moderate length: its
        // round joins and caps give the pixels of the single lines, and
        // short paths keep the stroking cheap. A solid pen of one pixel
        // draws each line's own pixels however the run is cut, so it takes
        // the run at once. Paper gets the run as one polyline: the printer
        // strokes it, and each path it is sent costs the document the pen
        // again.
        const std::size_t chunk = BatchOnPaper || ThinSolidPen(*BatchDc, BatchPen) ? RunCount : 32;
        for (std::size_t first = 0; first + 1 < RunCount; first += chunk) {
            // Neighbouring pieces share a point, so no line is lost between them: 70 points in
            // chunks of 32 are drawn as points 0 to 32, 32 to 64 and 64 to 69.
            const std::size_t count = std::min(chunk + 1, RunCount - first);
            BatchDc->Polyline(RunPoints.data() + first, static_cast<int>(count));
        }
        ::SelectObject(*BatchDc, old);
    }
    RunCount = 0;
}

void TDataChannel::EndBatch() {
    FlushBatch();
    Batching = false;
    BatchDc = nullptr;
    BatchChannelPen = nullptr;
}
