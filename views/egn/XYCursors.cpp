// The moving and marked things of the X-Y plots: the XOR cursors that show
// one jaw position in every plot, the rotation needles for it, X markers,
// edge circles and target crosses, the stored position markers and the ZQV
// marker boxes; and StartDisplay, which prepares a plotting pass.

#include "views/egn/XYDataSet.h"

#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/win/MultimediaClock.h"
#include "views/egn/RotationIndicator.h"
#include "views/egn/TimeLine.h"

#include <algorithm>
#include <cstdio>

using OWL::TColor;
using OWL::TPoint;

namespace {

int Trunc(double v) {
    return static_cast<int>(v);
}

constexpr DWORD kBlinkMs = 300;
const TColor kEdgeBlue(0, 0, 255);
const TColor kPositionMarkerBlue(0, 128, 255);
const TColor kZQVMagenta(255, 0, 255);

} // namespace

// Takes ownership of dc: the object deletes it when another replaces it, in End_Realtime_Mode or
// in the destructor. VorqCursor is set before LoadCursorBitmap because that method picks its
// picture by it.
void TXYDataSet::Start_Realtime_Mode(OWL::TDC* dc) {
    delete RealtimeDC;
    RealtimeDC = dc;
    VorqCursor = VorqBiteRegCursor();
    LoadCursorBitmap();
    // Nothing is drawn on the new DC yet. Were the flag false, the next UpdateDisplay would XOR at
    // stale points first and leave a stray cursor instead of erasing one.
    CursorsHidden = true;
    Realtime = true;
    LastBlinkTime = timeGetTime();
}

// Erases before deleting, since the XOR needs the DC that holds the cursors. Realtime is cleared
// last: while it is true, DrawCursors touches only the frontal and sagittal plots, the two in
// which real-time cursors were drawn.
void TXYDataSet::End_Realtime_Mode() {
    if (RealtimeDC) {
        RemoveCursors(RealtimeDC);
        delete RealtimeDC;
        RealtimeDC = nullptr;
    }
    Realtime = false;
}

// XORs the cursor picture into the plots at their stored points. A second call with unchanged
// points restores the pixels, so it serves for drawing and erasing alike. It leaves CursorsHidden
// alone; callers must set the flag to match.
void TXYDataSet::DrawCursors(OWL::TDC* dc) {
    if (!dc || !CursorBitmap || !CursorBitmap->IsValid()) {
        return;
    }
    OWL::TMemoryDC memory(*dc);
    memory.SelectObject(*CursorBitmap);
    const int w = CursorBitmap->Width();
    const int h = CursorBitmap->Height();
    // A monochrome picture blits its 0 bits in the text colour and its 1
    // bits in the background colour: black and white make SRCINVERT
    // invert the shape and leave the rest.
    const TColor oldText = dc->SetTextColor(TColor::Black);
    const TColor oldBack = dc->SetBkColor(TColor::White);
    auto blit = [&](const TPoint& p) {
        dc->BitBlt(p.x - w / 2, p.y - h / 2, w, h, memory, 0, 0, SRCINVERT);
    };
    if (FrontalPlot) {
        blit(FrontalCursor);
    }
    if (SagittalPlot) {
        blit(SagittalCursor);
    }
    // UpdateDisplay skips the same two cursors in real time. The two tests have to agree, or
    // erasing would not hit what was drawn.
    if (!Realtime) {
        if (HorizontalPlot) {
            blit(HorizontalCursor);
        }
        if (VelocityPlot) {
            blit(VelocityCursor);
        }
    }
    dc->SetBkColor(oldBack);
    dc->SetTextColor(oldText);
    memory.RestoreBitmap();
}

void TXYDataSet::RemoveCursors(OWL::TDC* dc) {
    if (!CursorsHidden) {
        DrawCursors(dc);
        CursorsHidden = true;
    }
}

// Moves the cursors to new raw counts: erase at the old points, compute offsets from the zero
// counts, draw at the new points. A null dc means RealtimeDC. With the blinking cursor, calls
// alternate between erasing and drawing, and a call that comes too soon is dropped, leaving
// offsets and points as they were.
void TXYDataSet::UpdateDisplay(unsigned short vertical, unsigned short ap, unsigned short lateral,
                               double velocity, OWL::TDC* dc) {
    OWL::TDC* target = dc ? dc : RealtimeDC;
    if (!target) {
        return;
    }
    const bool blinking = Realtime && VorqCursor;
    if (blinking) {
        const DWORD now = timeGetTime();
        // Unsigned subtraction survives the wrap of the clock: from 0xFFFFFF00 to 0x40 it gives
        // 0x140, or 320 ms, which passes the test.
        if (now - LastBlinkTime < kBlinkMs) {
            return;
        }
        LastBlinkTime = now;
    }
    // Must run before the points below change, since the XOR erases only at the place where it
    // drew.
    if (!CursorsHidden) {
        DrawCursors(target);
        CursorsHidden = true;
        if (blinking) {
            return; // the erasing phase of the blinking plus
        }
    }
    // The vertical offset is zero minus count, the other two count minus zero. With all zeros at
    // 2000, counts of 1900, 2100 and 2100 give 100 each. The operands are promoted to int, so a
    // difference can be negative.
    OffsetVertical = ZeroVertical - vertical;
    OffsetAP = ap - ZeroAP;
    OffsetLateral = lateral - ZeroLateral;
    const double mv = OffsetVertical * VerticalFactor;
    const double ma = OffsetAP * APFactor;
    const double ml = OffsetLateral * LateralFactor;
    auto place = [](const TDataChannel* plot, double x, double y) {
        return plot->Origin() +
               TPoint(Trunc(plot->HorizontalScale() * x), Trunc(plot->VerticalScale() * y));
    };
    if (FrontalPlot) {
        FrontalCursor = place(FrontalPlot, ml, mv);
    }
    if (SagittalPlot) {
        SagittalCursor = place(SagittalPlot, ma, mv);
    }
    if (!Realtime) {
        if (HorizontalPlot) {
            HorizontalCursor = place(HorizontalPlot, ma, -ml);
        }
        if (VelocityPlot) {
            VelocityCursor = place(VelocityPlot, velocity, mv);
        }
    }
    DrawCursors(target);
    CursorsHidden = false;
}

// Subtracts the centre of each slot from its raw count and multiplies by the factor to get the
// needle value; the frontal one is negated.
void TXYDataSet::UpdateRotations(unsigned short frontal, unsigned short horizontal,
                                 unsigned short sagittal, OWL::TDC* dc) {
    OWL::TDC* target = dc ? dc : RealtimeDC;
    if (!target) {
        return;
    }
    if (FrontalRotationIndicator) {
        FrontalRotationIndicator->DisplayPoint(
            *target, -FrontalRotationFactor * (frontal - Centre(FrontalRotationSlot)), 0.0,
            nullptr);
    }
    if (HorizontalRotationIndicator) {
        HorizontalRotationIndicator->DisplayPoint(
            *target, (horizontal - Centre(HorizontalRotationSlot)) * HorizontalRotationFactor, 0.0,
            nullptr);
    }
    if (SagittalRotationIndicator) {
        SagittalRotationIndicator->DisplayPoint(
            *target, (sagittal - Centre(SagittalRotationSlot)) * SagittalRotationFactor, 0.0,
            nullptr);
    }
}

// Converts stored offsets into plot points for the X and circle markers. Both plots use the dy
// taken from the frontal one, which works because the constructor gives them the same vertical
// scale. The output for an absent plot is left untouched.
void TXYDataSet::MarkedPoints(int vertical, int ap, int lateral, TPoint& frontal,
                              TPoint& sagittal) const {
    const int dy =
        FrontalPlot ? Trunc(FrontalPlot->VerticalScale() * vertical * VerticalFactor) : 0;
    if (FrontalPlot) {
        frontal = FrontalPlot->Origin() +
                  TPoint(Trunc(FrontalPlot->HorizontalScale() * lateral * LateralFactor), dy);
    }
    if (SagittalPlot) {
        sagittal = SagittalPlot->Origin() +
                   TPoint(Trunc(SagittalPlot->HorizontalScale() * ap * APFactor), dy);
    }
}

void TXYDataSet::DrawXMarker(OWL::TDC& dc, TPoint p, TColor colour) {
    OWL::TPen pen(IsPrinterDC(dc) ? CheckColor(colour) : colour, 2, PS_SOLID);
    dc.SelectObject(pen);
    dc.MoveTo(p.x - 5, p.y - 5);
    dc.LineTo(p.x + 5, p.y + 5);
    dc.MoveTo(p.x + 5, p.y - 5);
    dc.LineTo(p.x - 5, p.y + 5);
    dc.RestorePen();
}

void TXYDataSet::DrawEdgeCircle(OWL::TDC& dc, TPoint p) {
    OWL::TPen pen(IsPrinterDC(dc) ? CheckColor(kEdgeBlue) : kEdgeBlue, 1, PS_SOLID);
    dc.SelectObject(pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Ellipse(p.x - 6, p.y - 6, p.x + 6, p.y + 6);
    dc.RestoreBrush();
    dc.RestorePen();
}

// Hands back the stored offsets even without a real-time DC; only the drawing needs one. The X is
// drawn with an ordinary pen, not XOR, so RemoveCursors does not take it away.
void TXYDataSet::MarkCurrentPosition(MarkedPositionType type, int& vertical, int& ap,
                                     int& lateral) {
    vertical = OffsetVertical;
    ap = OffsetAP;
    lateral = OffsetLateral;
    if (!RealtimeDC) {
        return;
    }
    TPoint frontal;
    TPoint sagittal;
    MarkedPoints(vertical, ap, lateral, frontal, sagittal);
    // Keeps the index inside the four colours: a type of 7 would use the last.
    const TColor colour = MarkerColors[std::clamp<int>(type, 0, 3)];
    if (FrontalPlot) {
        DrawXMarker(*RealtimeDC, frontal, colour);
    }
    if (SagittalPlot) {
        DrawXMarker(*RealtimeDC, sagittal, colour);
    }
}

void TXYDataSet::MarkEdgePosition(int& vertical, int& ap, int& lateral) {
    vertical = OffsetVertical;
    ap = OffsetAP;
    lateral = OffsetLateral;
    if (!RealtimeDC) {
        return;
    }
    TPoint frontal;
    TPoint sagittal;
    MarkedPoints(vertical, ap, lateral, frontal, sagittal);
    if (FrontalPlot) {
        DrawEdgeCircle(*RealtimeDC, frontal);
    }
    if (SagittalPlot) {
        DrawEdgeCircle(*RealtimeDC, sagittal);
    }
}

void TXYDataSet::DrawTargetPoint(OWL::TDC& dc, TPoint& p) {
    OWL::TPen pen(GetGridColor(), 2, PS_SOLID);
    dc.SelectObject(pen);
    dc.MoveTo(p.x + 8, p.y);
    dc.LineTo(p.x - 8, p.y);
    dc.LineTo(p.x + 8, p.y);
    dc.MoveTo(p.x, p.y + 8);
    dc.LineTo(p.x, p.y - 8);
    dc.LineTo(p.x, p.y + 8);
    dc.RestorePen();
}

// Moves the zero counts so that the present position gets the ZQV edge offsets. With ZeroVertical
// 2000 and OffsetVertical 100 the present count is 1900; an edge of 300 makes the zero 2200, and
// 2200 - 1900 is 300. The other axes have the opposite sign. The offsets change only at the next
// UpdateDisplay, so call this once per update.
void TXYDataSet::ZeroToZQVEdgePosition() {
    int ev = 0;
    int ea = 0;
    int el = 0;
    Data->GetZQVEdgePosition(ev, ea, el);
    if (ev == 0) {
        return;
    }
    ZeroVertical = static_cast<unsigned short>(ZeroVertical + ev - OffsetVertical);
    ZeroAP = static_cast<unsigned short>(ZeroAP + OffsetAP - ea);
    ZeroLateral = static_cast<unsigned short>(ZeroLateral + OffsetLateral - el);
}

// Rebuilds boxes and level rows from the recording. It needs the plot origins and scales, which
// the constructor copies before calling it. At most 8 positions and 8 channels are taken; levels
// not filled stay 0.
void TXYDataSet::RefeshMarkers() {
    for (auto& row : ZQVLevels) {
        std::fill(std::begin(row), std::end(row), 0.0f);
    }
    ZQVMarkers.clear();
    const int count = std::clamp<int>(Data->GetNumZQVPositions(), 0, 8);
    const int channels = std::clamp<int>(Data->GetNumberOfZQVEMGChannels(), 0, 8);
    for (int i = 0; i < count; ++i) {
        short position[3] = {};
        Data->GetZQVEMGPosition(static_cast<short>(i), position);
        AddZQVMarker(i, position);
        const EMGLevelRow levels = Data->GetZQVEMGLevels(static_cast<short>(i));
        std::copy_n(levels.begin(), channels, ZQVLevels[i]);
    }
}

// Takes counts in the order vertical, AP, lateral, and adds a box per plot unless the point
// already lies in an existing box, whose number then stays. Returns true if at least one plot
// gained a box.
bool TXYDataSet::AddZQVMarker(int index, short position[3]) {
    const double mv = position[0] * VerticalFactor;
    const double ma = position[1] * APFactor;
    const double ml = position[2] * LateralFactor;
    bool added = false;
    auto add = [&](TPoint p) {
        if (FindZQVMarker(p).Number < 0) {
            ZQVMarker marker;
            marker.Box = OWL::TRect(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
            marker.Number = index + 1;
            ZQVMarkers.push_back(marker);
            added = true;
        }
    };
    if (FrontalPlot) {
        add(TPoint(Trunc(FrontalOrigin.x + ml * FrontalHScale + 0.5),
                   Trunc(FrontalOrigin.y + mv * FrontalVScale + 0.5)));
    }
    if (SagittalPlot) {
        add(TPoint(Trunc(SagittalOrigin.x + ma * SagittalHScale + 0.5),
                   Trunc(SagittalOrigin.y + mv * SagittalVScale + 0.5)));
    }
    return added;
}

// The box is half open: around x = 100 it covers 96 to 103. A miss returns a default marker, which
// AddZQVMarker recognises by its negative Number.
ZQVMarker TXYDataSet::FindZQVMarker(TPoint p) const {
    for (const ZQVMarker& marker : ZQVMarkers) {
        const OWL::TRect& b = marker.Box;
        if (b.left <= p.x && p.x < b.right && b.top <= p.y && p.y < b.bottom) {
            return marker;
        }
    }
    return ZQVMarker{};
}

// The cursors are XORed out first, while their stored points still match the screen. Filters and
// velocity history are then emptied so that samples of an earlier pass do not mix into this one,
// and the channels start before the markers are drawn over them.
void TXYDataSet::StartDisplay(OWL::TDC& dc, bool recompute) {
    PacedDivisor = 0; // a new pass: nothing of an earlier one is pending
    if (RealtimeDC) {
        RemoveCursors(RealtimeDC);
    }
    reset();
    Initialized = !recompute;
    VerticalFilter->Reset();
    APFilter->Reset();
    LateralFilter->Reset();
    for (auto& channel : Channels) {
        channel->StartDisplay(dc);
    }
    VelocityHistoryCount = 0;
    Opening = true;
    if (TimeLine) {
        TimeLine->SetCursorTime(dc, -10.0);
    }

    RawDataFile& data = *Data;
    const int markers = data.GetNumberOfPositionMarkers();
    if (markers > 0) {
        OWL::TPen pen(kPositionMarkerBlue, 1, PS_SOLID);
        OWL::TBrush brush(kPositionMarkerBlue);
        dc.SelectObject(pen);
        dc.SelectObject(brush);
        auto dot = [&dc](TDataChannel* plot, double x, double y) {
            if (!plot) {
                return;
            }
            const TPoint p = plot->Origin() + TPoint(Trunc(plot->HorizontalScale() * x),
                                                     Trunc(plot->VerticalScale() * y));
            // GDI excludes the right and bottom edges, so the 9 makes a dot 17 wide, centred on p.
            dc.Ellipse(p.x - 8, p.y - 8, p.x + 9, p.y + 9);
        };
        for (int i = 0; i < markers; ++i) {
            const unsigned s = data.GetPositionMarker(i);
            const double v = -data.GetEGNChannelValue(1, s);
            const double a = data.GetEGNChannelValue(0, s);
            const double l = data.GetEGNChannelValue(3, s);
            dot(SagittalPlot, a, v);
            dot(FrontalPlot, l, v);
            dot(HorizontalPlot, a, -l);
            if (VelocityPlot) {
                dot(VelocityPlot, data.Velocity(s, 4), v);
            }
        }
        dc.RestoreBrush();
        dc.RestorePen();
    }

    if (data.GetNumZQVPositions() > 0) {
        // For sizes above 3 the height comes out negative, which Windows reads as character
        // height: a FontSize of 12 or -12 gives -9.
        OWL::TFont font(FontName(), 3 - std::abs(FontSize()), 0, 0, 0, FontStyle());
        dc.SelectObject(font);
        OWL::TBrush brush(kZQVMagenta);
        const TColor grid = IsPrinterDC(dc) ? CheckColor(GetGridColor()) : GetGridColor();
        const TColor oldText = dc.SetTextColor(grid);
        for (const ZQVMarker& marker : ZQVMarkers) {
            dc.FillRect(marker.Box, brush);
            char number[16];
            std::snprintf(number, sizeof number, "%d", marker.Number);
            dc.TextOut(marker.Box.left, marker.Box.top, number);
        }
        dc.SetTextColor(oldText);
        dc.RestoreFont();
    }
}
