#pragma once

// PieChart and DonutChart: the small charts of the mastication summary
// page. A pie is a circle in a bounding box cut into slices whose angles
// are the slices' shares of the total; the slices follow one another
// counter-clockwise on the page (y growing downwards) from the start
// angle. A donut is a pie with a hole of its own colour in the middle.
//
// A chart whose total is not positive (no values, all zero, or not a
// number) has no slices to show: it draws an empty circle instead.

#include "platform/owl/DC.h"
#include "shared/Export.h"

#include <vector>

class CLY_EXPORT PieChart {
public:
    // The bounding box in logical units and the start angle in radians.
    PieChart(int left, int top, int right, int bottom, double startAngle);

    // Adds a slice: its value counts to the total. Values that are not
    // positive numbers add nothing to the total and draw nothing.
    void AddSlice(double value, const OWL::TColor& colour);
    void Draw(OWL::TDC& dc) const;

    double Total() const { return TotalValue; }
    int SliceCount() const { return static_cast<int>(Values.size()); }

protected:
    int Left;
    int Top;
    int Right;
    int Bottom;

private:
    // One slice from angle a down to angle b (radians) as a polygon of
    // the centre and points along the arc.
    void DrawSlice(OWL::TDC& dc, double a, double b, const OWL::TColor& colour) const;

    double TotalValue = 0.0;
    double StartAngle;
    std::vector<double> Values;
    std::vector<OWL::TColor> Colours;
};

class CLY_EXPORT DonutChart : public PieChart {
public:
    DonutChart(int left, int top, int right, int bottom, double startAngle, int holeDiameter,
               const OWL::TColor& holeColour);

    // The pie, then the hole centred in the box.
    void Draw(OWL::TDC& dc) const;

private:
    OWL::TColor HoleColour;
    int HoleDiameter;
};
