#pragma once

// TMasticationXYGraph: the base of the mastication X-Y graphs. It adds to
// the plain graph an axis unit for the subclasses' grids and a
// magnification that they multiply into their plot scales. A subclass
// supplies the grid, the data drawing, the data's initialisation and Show.

#include "docview/Graph.h"
#include "shared/Export.h"

class CLY_EXPORT TMasticationXYGraph : public TGraph {
public:
    // Position, lower-left corner (xOrigin, yOrigin) and upper-right corner
    // (xEnd, yEnd), the 16 slot scales (copied), the magnification and the
    // axis unit. The grid colour is the process-wide one.
    TMasticationXYGraph(int xPosition, int yPosition, int xOrigin, int yOrigin, int xEnd, int yEnd,
                        double* scales, double scaleFactor, int units);

    void DrawGrid(OWL::TDC& dc) override = 0;

    double GetScaleFactor() const { return ScaleFactor; }
    int GetUnits() const { return Units; }

protected:
    int Units;
    double ScaleFactor;
};
