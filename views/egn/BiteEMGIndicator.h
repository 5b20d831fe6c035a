#pragma once

// The EMG bar of the bite-registration view: under the jaw-tracking plots,
// one vertical bar per EMG channel, drawn empty with its ticks, label and
// full-scale text once (Draw), then filled to the live level many times a
// second with the level printed beside it (DrawLevel). A marker level, the
// EMG level of the last marked jaw position, shows as a line across the
// bar with its value above it.
//
// Coordinates are the X-Y graph's logical space (y grows upward), so the
// bar's top edge has the larger y. This bar is the library's own; the
// shared level bar of the EMG level views is ::TEMGIndicator.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

namespace OWL {
class TDC;
}

namespace clyegnvw {

class CLY_EXPORT TEMGIndicator {
public:
    // Where the reading goes relative to the reading position.
    static constexpr int ReadingRightAligned = 0;
    static constexpr int ReadingStarts = 1; // what the bite-registration view uses
    static constexpr int ReadingCentredAbove = 2;

    TEMGIndicator(const OWL::TRect& bar, const char* label, const OWL::TColor& colour,
                  double fullScale, int ticks, int placement);
    TEMGIndicator(const TEMGIndicator&) = delete;
    TEMGIndicator& operator=(const TEMGIndicator&) = delete;

    // Ticks, label, empty bar and the full-scale text.
    void Draw(OWL::TDC& dc);
    // The bar filled to `level` (limited to the bar) with the level
    // printed beside it, and the marker level when there is one.
    void DrawLevel(OWL::TDC& dc, float level);

    const OWL::TRect& BarRect() const { return Bar; }
    const OWL::TRect& LevelRect() const { return Level; }
    const OWL::TRect& ReadingArea() const { return Reading; }
    OWL::TPoint LabelPosition() const { return LabelPos; }
    OWL::TPoint ReadingPosition() const { return ReadingPos; }
    int TickIntervals() const { return Ticks; }
    // The y of tick i (0 at the bottom) as Draw places it.
    int TickY(int i) const;

    // The level of the last marked position (µV); below 0: none.
    float MarkerLevel = -1.0f;

private:
    // The part of the bar's height that `value` fills, rounded, 0..height.
    int FilledHeight(float value) const;

    OWL::TRect Bar;
    OWL::TRect Level;
    OWL::TRect Reading;
    OWL::TColor Colour;
    std::string Label;
    OWL::TPoint LabelPos;
    OWL::TPoint ReadingPos;
    float FullScale;
    int Ticks;
    int Placement;
};

} // namespace clyegnvw
