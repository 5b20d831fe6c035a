/*
 * Lays out and paints one level bar in two stages. SetExtent fixes the geometry: the orientation,
 * an empty level and the anchor points of label and reading. DrawLevel then turns a value into a
 * filled length, paints bar, mark, ticks and number, and remembers the number's rectangle so that
 * the next call can erase it. Draw adds the label and starts from level 0. The caller selects the
 * font and, for the number, the text colour; pens and brushes are put back before they are
 * destroyed.
 */
#include "docview/EMGIndicator.h"

#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using OWL::TColor;
using OWL::TPoint;
using OWL::TRect;

namespace {

// Rounds half up, as the bar lengths always were.
int Nearest(double x) {
    // Holds for x of 0 or more, because the cast cuts towards zero: 2.5 gives 3, but -1.2 would
    // give 0.
    return static_cast<int>(x + 0.5);
}

// A DC whose window origin lies above 0 draws with y upward (SetupDC).
bool Flipped(const OWL::TDC& dc) {
    return dc.GetWindowOrg().y > 0;
}

} // namespace

// The division count becomes a divisor in DrawLevel, so anything below 1 is raised to 1. A null
// label becomes an empty one. Orientation is left to the rectangle's shape.
TEMGIndicator::TEMGIndicator(const TRect& rect, const char* label, const TColor& colour,
                             double fullScale, int divisions, Reading_Position where)
    : Bar(0, 0, 0, 0), Level(0, 0, 0, 0), Reading(0, 0, 0, 0), BarColour(colour),
      LabelText(label ? label : ""), Full(static_cast<float>(fullScale)),
      DivisionCount(divisions > 0 ? divisions : 1) {
    SetExtent(rect, where, false);
}

TEMGIndicator::~TEMGIndicator() = default;

void TEMGIndicator::SetExtent(const TRect& rect, Reading_Position where, bool vertical) {
    Position = where;
    Bar = rect;
    // A bar 50 high is horizontal from a width of 100 on; at 99 it turns vertical.
    IsVertical = vertical || (rect.right - rect.left) < 2 * (rect.bottom - rect.top);
    // The level starts as the bar with no length, at its bottom or left edge. DrawLevel then moves
    // only the edges that depend on the value.
    Level = Bar;
    if (IsVertical) {
        Level.top = Level.bottom;
    } else {
        Level.right = Level.left;
    }

    OWL::TScreenDC screen;
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_BOLD);
    screen.SelectObject(font);
    const OWL::TSize text = screen.GetTextExtent(LabelText);
    // The font must leave the DC before it is destroyed, and as the later local it is destroyed
    // first.
    screen.RestoreFont();

    if (IsVertical) {
        LabelPos = TPoint((Bar.left + Bar.right) / 2 - text.cx / 2, Bar.bottom + 2);
    } else {
        // The label ends 2 units left of the bar, at its middle height: top 10, bottom 30 and a
        // text height of 12 give y = 14.
        LabelPos =
            TPoint(Bar.left - text.cx - 2, Bar.top - (Bar.top - Bar.bottom) / 2 - text.cy / 2);
    }
    // These are anchors only. The width of the number is not known yet, so DrawLevel does the
    // shifting that depends on it.
    switch (where) {
    case ReadingTop:
        ReadingPos = TPoint((Bar.left + Bar.right) / 2, Bar.top - 2);
        break;
    case ReadingRight:
        ReadingPos = TPoint(Bar.right + 2, Bar.top + (Bar.bottom - Bar.top) / 2 - text.cy / 2);
        break;
    case ReadingLeft:
        ReadingPos = TPoint(Bar.left - 2, Bar.top + (Bar.bottom - Bar.top) / 2);
        break;
    default:
        ReadingPos = TPoint((Bar.left + Bar.right) / 2, Bar.bottom + 2);
        break;
    }
    // Keeps the anchor from going negative: a bar at y = 0 with its reading on top would otherwise
    // give -2.
    ReadingPos.x = std::max(0, ReadingPos.x);
    ReadingPos.y = std::max(0, ReadingPos.y);
}

void TEMGIndicator::Draw(OWL::TDC& dc) {
    const TColor oldText = dc.SetTextColor(BarColour);
    // With y upward the label moves to the bar's top field. The new y is stored, so LabelPosition
    // returns it until SetExtent runs again.
    if (Flipped(dc)) {
        LabelPos.y = Bar.top;
    }
    dc.TextOut(LabelPos.x, LabelPos.y, LabelText);
    dc.SetTextColor(oldText);
    DrawLevel(dc, 0.0f);
}

int TEMGIndicator::FilledLength(float value, int length) const {
    const double filled = static_cast<double>(length) * value / Full;
    if (!(filled > 0.0)) {
        return 0; // also a zero or missing full scale, or a value that is not a number
    }
    // The limit is applied before the conversion, since a double too large for an int must not be
    // cast. On a bar of 200 with full scale 100, a value of 50 fills 100 and 150 fills 200.
    return Nearest(std::min(filled, static_cast<double>(length)));
}

void TEMGIndicator::DrawLevel(OWL::TDC& dc, float value) {
    const int length = IsVertical ? Bar.bottom - Bar.top : Bar.right - Bar.left;
    const int filled = FilledLength(value, length);
    const bool flipped = Flipped(dc);
    // For a vertical bar from 10 to 110, half filled, the level runs from 60 to 110 with y
    // downward and from 10 to 60 with y upward.
    if (!IsVertical) {
        Level.right = Level.left + filled;
    } else if (flipped) {
        Level.top = Bar.top;
        Level.bottom = Bar.top + filled;
    } else {
        Level.top = Bar.bottom - filled;
    }

    const bool paper = IsPrinterDC(dc);
    const TColor background = paper ? TColor::White : GetBackgroundColor();
    OWL::TPen pen(BarColour, 1, PS_SOLID);
    const HPEN oldPen = ::SelectObject(dc, static_cast<HPEN>(pen));
    dc.SetBkColor(background);

    {
        OWL::TBrush empty(background);
        const HBRUSH oldBrush = ::SelectObject(dc, static_cast<HBRUSH>(empty));
        // The whole bar is painted empty first, which wipes the previous level, and the filled
        // part goes over it.
        dc.Rectangle(Bar);
        OWL::TBrush full(BarColour);
        ::SelectObject(dc, static_cast<HBRUSH>(full));
        dc.Rectangle(Level);
        ::SelectObject(dc, oldBrush);
    }

    // Drawn after the fill, which would cover it. The mark is scaled like the value, so one above
    // full scale lies at the end of the bar.
    if (MarkLevel > 0.0f) {
        OWL::TPen white(TColor::White, 1, PS_SOLID);
        ::SelectObject(dc, static_cast<HPEN>(white));
        const int mark = FilledLength(MarkLevel, length);
        if (IsVertical) {
            dc.MoveTo(Bar.left, Bar.bottom - mark);
            dc.LineTo(Bar.right, Bar.bottom - mark);
        } else {
            dc.MoveTo(Bar.left + mark, Bar.bottom);
            dc.LineTo(Bar.left + mark, Bar.top);
        }
        ::SelectObject(dc, static_cast<HPEN>(pen));
    }

    {
        // Ticks have the background colour and so show as cuts in the filled part. Ten divisions
        // give nine ticks. Each position is rounded from i * step, so rounding errors do not add
        // up: a step of 10.5 gives 11, 21, 32.
        OWL::TPen tick(background, 1, PS_SOLID);
        ::SelectObject(dc, static_cast<HPEN>(tick));
        if (IsVertical) {
            const double step = static_cast<double>(Bar.bottom - Bar.top) / DivisionCount;
            for (int i = 1; i < DivisionCount; ++i) {
                int y = Bar.bottom - Nearest(i * step);
                if (y <= Bar.top) {
                    --y;
                }
                dc.MoveTo(Bar.left - 2, y);
                dc.LineTo(Bar.right, y);
            }
        } else {
            const double step = static_cast<double>(Bar.right - Bar.left) / DivisionCount;
            for (int i = 1; i < DivisionCount; ++i) {
                const int x = std::min(Bar.left + Nearest(i * step), static_cast<int>(Bar.right));
                dc.MoveTo(x, Bar.top);
                // LineTo leaves out its end point; the extra 1 takes the tick through the bottom
                // row.
                dc.LineTo(x, Bar.bottom + 1);
            }
        }
        ::SelectObject(dc, static_cast<HPEN>(pen));
    }

    // Must happen while Reading still holds the old rectangle, as the new number may be narrower
    // than the old one.
    if (!paper) {
        OWL::TBrush erase(background);
        dc.FillRect(Reading, erase);
    }

    char text[32];
    std::snprintf(text, sizeof text, "%4.1f", static_cast<double>(value));
    const OWL::TSize size = dc.GetTextExtent(text);
    int x = ReadingPos.x;
    int y = ReadingPos.y;
    // Centres the number on the anchor and lifts it by its height, so that it ends above the bar.
    if (Position == ReadingTop) {
        x -= size.cx / 2;
        y -= size.cy;
    }
    // Text printed right-aligned ends at x: its rectangle lies to the left.
    const int left = Position == ReadingLeft ? x - size.cx : x;
    // With y upward text hangs towards smaller y: y = 100 and a height of 12 give a rectangle from
    // 100 to 89.
    Reading = flipped ? TRect(left, y, left + size.cx + 1, y - size.cy + 1)
                      : TRect(left, y, left + size.cx + 1, y + size.cy + 1);
    if (Position == ReadingLeft) {
        const UINT oldAlign = dc.SetTextAlign(TA_RIGHT);
        dc.TextOut(x, y, text);
        dc.SetTextAlign(oldAlign);
    } else {
        dc.TextOut(x, y, text);
    }
    ::SelectObject(dc, oldPen);
}
