#pragma once

// TEMGIndicator: one level bar. A labelled rectangle that fills in
// proportion to a value against a full scale, with division ticks and the
// value printed beside it. It is horizontal or vertical by its shape. It
// draws on DCs of either orientation: with the window origin's y above 0 (a
// DC prepared by SetupDC, y upward) the bar fills from its top field
// upward and the label sits at the bar's top field.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

namespace OWL {
class TDC;
}

// Where the reading is printed.
enum Reading_Position : int {
    ReadingLeft = 0,   // left of the bar, right-aligned
    ReadingRight = 1,  // right of the bar
    ReadingTop = 2,    // centred on the top edge's side
    ReadingBottom = 3, // centred on the bottom edge's side (any other value too)
};

class CLY_EXPORT TEMGIndicator {
public:
    // The bar's rectangle, label and colour, the full scale, the number of
    // divisions (at least 1) and where the reading goes.
    TEMGIndicator(const OWL::TRect& rect, const char* label, const OWL::TColor& colour,
                  double fullScale, int divisions, Reading_Position where);
    ~TEMGIndicator();
    TEMGIndicator(const TEMGIndicator&) = delete;
    TEMGIndicator& operator=(const TEMGIndicator&) = delete;

    // Places the bar: vertical when forced or when it is less than twice as
    // wide as high; the label and reading positions follow (measured in the
    // display font, bold, on a screen DC).
    void SetExtent(const OWL::TRect& rect, Reading_Position where, bool vertical);
    // The label and the empty bar.
    void Draw(OWL::TDC& dc);
    // The bar filled to `value` (limited to the bar) and the value printed
    // as "%4.1f"; on screen the previous reading is erased first.
    void DrawLevel(OWL::TDC& dc, float value);

    const OWL::TRect& BarRect() const { return Bar; }
    const OWL::TRect& LevelRect() const { return Level; }
    const OWL::TRect& ReadingRect() const { return Reading; }
    OWL::TPoint LabelPosition() const { return LabelPos; }
    OWL::TPoint ReadingPosition() const { return ReadingPos; }
    const std::string& Label() const { return LabelText; }
    OWL::TColor Colour() const { return BarColour; }
    float FullScale() const { return Full; }
    int Divisions() const { return DivisionCount; }
    bool Vertical() const { return IsVertical; }
    Reading_Position Where() const { return Position; }

    // A white line across the bar at this level when above 0; its users
    // set it directly.
    float MarkLevel = 0.0f;

private:
    // The filled length for a value on a bar of length `length`.
    int FilledLength(float value, int length) const;

    OWL::TRect Bar;
    OWL::TRect Level;
    OWL::TRect Reading;
    OWL::TColor BarColour;
    std::string LabelText;
    OWL::TPoint LabelPos;
    OWL::TPoint ReadingPos;
    float Full;
    int DivisionCount;
    bool IsVertical = false;
    Reading_Position Position = ReadingBottom;
};
