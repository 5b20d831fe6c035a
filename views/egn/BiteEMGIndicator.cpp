/*
 * Draws one EMG bar and keeps its level current. The constructor fixes the geometry, Draw paints
 * the unchanging parts and finishes with an empty bar, and DrawLevel repaints the bar, its reading
 * and the marker line on each call. Fill and marker both go through FilledHeight, so they share
 * one scale and the same limits. The rectangle of the last reading is kept between calls so that
 * the next one can erase it.
 */
#include "views/egn/BiteEMGIndicator.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace clyegnvw {
namespace {

bool OnPaper(const OWL::TDC& dc) { return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER; }

} // namespace

TEMGIndicator::TEMGIndicator(const OWL::TRect& bar, const char* label, const OWL::TColor& colour,
                             double fullScale, int ticks, int placement)
    : Bar(bar), Level(bar), Reading(0, 0, 0, 0), Colour(colour), Label(label ? label : ""),
      FullScale(static_cast<float>(fullScale)), Ticks(ticks < 1 ? 1 : ticks), Placement(placement) {
    // The fill starts with no height, so LevelRect is flat until a level has been drawn.
    Level.top = Level.bottom;
    OWL::TScreenDC screen;
    const OWL::TSize extent = screen.GetTextExtent(Label);
    const int width = Bar.right - Bar.left;
    LabelPos = OWL::TPoint(Bar.left + width / 2 - extent.cx / 2, Bar.bottom - 4);
    ReadingPos = OWL::TPoint(Bar.right + width / 2, Bar.top + (Bar.bottom - Bar.top) / 2 - extent.cy / 2);
}

int TEMGIndicator::TickY(int i) const {
    // The division is done in integers. For a bar from 0 to 100 with 3 intervals, tick 1 lands on
    // 33 + 1 = 34; tick 3 would land on 101, which the min below pulls back to the top edge.
    const int y = static_cast<int>(((Bar.top - Bar.bottom) * i / Ticks) + 0.5) + Bar.bottom + 1;
    return std::min(y, static_cast<int>(Bar.top));
}

void TEMGIndicator::Draw(OWL::TDC& dc) {
    const int quarter = (Bar.right - Bar.left) / 4;
    OWL::TPen pen(Colour, 1, PS_SOLID);
    dc.SelectObject(pen);
    // Ticks counts intervals, so there is one more mark than that.
    for (int i = 0; i <= Ticks; ++i) {
        const int y = TickY(i);
        dc.MoveTo(Bar.right, y);
        dc.LineTo(Bar.right + quarter, y);
    }
    dc.RestorePen();

    dc.SetTextColor(Colour);
    dc.TextOut(LabelPos.x, LabelPos.y, Label);

    OWL::TFont font(FontName(), std::abs(FontSize()) - 2, 0, 0, 0, FW_NORMAL);
    dc.SelectObject(font);
    // Besides emptying the bar, this prints a 0.0 reading and any marker, in the smaller font
    // selected above.
    DrawLevel(dc, 0.0f);
    char text[32];
    std::snprintf(text, sizeof text, "%d \xB5V", static_cast<int>(FullScale));
    const OWL::TSize extent = dc.GetTextExtent(text);
    dc.TextOut(Bar.right + quarter + 2, Bar.top + extent.cy / 2, text);
    dc.RestoreFont();
}

int TEMGIndicator::FilledHeight(float value) const {
    const int height = Bar.top - Bar.bottom;
    float f = static_cast<float>(height) * value / FullScale;
    // A level above full scale fills the bar and no more. This also catches the infinity that a
    // positive value gives with a FullScale of 0.
    if (f > static_cast<float>(height)) {
        f = static_cast<float>(height);
    }
    // NaN passes the comparison above and must be caught before the cast, since converting it to
    // int is undefined.
    if (f < 0.0f || std::isnan(f)) {
        f = 0.0f;
    }
    // Rounds to the nearest unit: 50 on a scale of 300 in a bar 100 high gives 16.67, so 17.
    return static_cast<int>(f + 0.5f);
}

void TEMGIndicator::DrawLevel(OWL::TDC& dc, float level) {
    Level.top = FilledHeight(level) + Bar.bottom;

    const bool paper = OnPaper(dc);
    const OWL::TColor markerColour = paper ? OWL::TColor(0, 0, 0) : OWL::TColor(255, 255, 255);
    const OWL::TColor emptyColour = paper ? OWL::TColor(255, 255, 255) : GetBackgroundColor();

    OWL::TPen pen(Colour, 1, PS_SOLID);
    OWL::TBrush empty(emptyColour);
    OWL::TBrush filled(Colour);
    dc.SelectObject(pen);
    dc.SelectObject(empty);
    dc.Rectangle(Bar);
    dc.SelectObject(filled);
    dc.Rectangle(Level);
    dc.RestoreBrush();
    dc.RestorePen();

    // The new reading may be narrower than the old one, so the old area is painted over first. A
    // printout skips this and gets no block of background colour.
    if (!paper) {
        dc.FillRect(Reading, OWL::TBrush(GetBackgroundColor()));
    }

    char reading[32];
    std::snprintf(reading, sizeof reading, "%4.1f", static_cast<double>(level));
    const OWL::TSize extent = dc.GetTextExtent(reading);
    int x = ReadingPos.x;
    int y = ReadingPos.y;
    if (Placement == ReadingCentredAbove) {
        x -= extent.cx / 2;
        y -= extent.cy;
    }
    // The area the next reading clears: the text's width + 1 and its height
    // below the reading position (text runs downward in the y-up space).
    Reading = OWL::TRect(x, y, x + extent.cx + 1, y - extent.cy);
    UINT oldAlign = 0;
    if (Placement == ReadingRightAligned) {
        oldAlign = dc.SetTextAlign(TA_RIGHT);
    }
    dc.TextOut(x, y, reading);
    if (Placement == ReadingRightAligned) {
        dc.SetTextAlign(oldAlign);
    }

    if (MarkerLevel >= 0.0f) {
        OWL::TPen white(OWL::TColor(255, 255, 255), 2, PS_SOLID);
        dc.SelectObject(white);
        // XOR with white inverts what lies beneath, so the line shows on both the filled and the
        // empty part. The bar was repainted above, so an earlier line cannot cancel this one.
        const int oldRop = dc.SetROP2(R2_XORPEN);
        const int markerY = FilledHeight(MarkerLevel) + Bar.bottom;
        dc.MoveTo(Bar.right - 1, markerY);
        dc.LineTo(Bar.left + 1, markerY);
        dc.SetROP2(oldRop);
        dc.RestorePen();

        char marker[32];
        std::snprintf(marker, sizeof marker, "%4.1f", static_cast<double>(MarkerLevel));
        const char* text = marker;
        // The format pads short numbers, as in " 5.0"; without the padding the visible digits are
        // what gets centred.
        while (*text == ' ') {
            ++text;
        }
        const OWL::TSize size = dc.GetTextExtent(text);
        const OWL::TColor oldColour = dc.SetTextColor(markerColour);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(Bar.left + std::max(0, static_cast<int>(Bar.right - Bar.left) - size.cx) / 2,
                   Bar.top + size.cy, text);
        dc.SetTextColor(oldColour);
    }
}

} // namespace clyegnvw
