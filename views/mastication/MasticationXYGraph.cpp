/*
 * Passes the geometry and the slot scales to the plain graph, keeps the unit and magnification for
 * subclasses, then sets the grid colour.
 */
#include "views/mastication/MasticationXYGraph.h"

#include "docview/DisplaySettings.h"

TMasticationXYGraph::TMasticationXYGraph(int xPosition, int yPosition, int xOrigin, int yOrigin,
                                         int xEnd, int yEnd, double* scales, double scaleFactor,
                                         int units)
    : TGraph(xPosition, yPosition, xOrigin, yOrigin, xEnd, yEnd, scales), Units(units),
      ScaleFactor(scaleFactor) {
    GridColor(GetGridColor());
}
