#pragma once

// GoldenTriangle: a semi-transparent gold right triangle laid over the
// sagittal plot of the X-Y graph, its horizontal leg w wide and its
// vertical leg trunc(w x 1.618) high, against which the user holds the
// jaw's opening path. The user drags it: the graph passes the mouse to
// HitTest and MoveTo. Display saves the background under the triangle so
// that MoveTo can put it back.
//
// Points are in the graph's logical space (one unit per pixel, y upward).
// The base's position is the corner with the right angle.

#include "docview/GraphSymbol.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <memory>

namespace OWL {
class TBitmap;
class TDC;
} // namespace OWL

class CLY_EXPORT GoldenTriangle : public TGraphSymbol {
public:
    // The golden ratio of the legs.
    static constexpr long double Ratio = 1.618L;
    // The alpha of the fill (the trace and grid show through).
    static constexpr int Alpha = 128;

    GoldenTriangle(int x, int y, int width, OWL::TColor colour);
    ~GoldenTriangle() override;

    // Saves the background under the triangle, then fills it.
    void Display(OWL::TDC& dc) override;
    // Whether the point lies in the triangle (on the hypotenuse counts);
    // a hit keeps where the user took hold of it.
    bool HitTest(int x, int y);
    // Puts the saved background back and moves the triangle so the place
    // where it was taken lies at `p`, when it stays inside the viewport.
    // The caller displays it again afterwards.
    void MoveTo(OWL::TDC& dc, OWL::TPoint p);

    int Width() const { return W; }
    int Height() const { return H; }
    OWL::TPoint SecondVertex() const { return Second; }
    OWL::TPoint ThirdVertex() const { return Third; }
    OWL::TPoint GrabOffset() const { return Grab; }
    // The saved background, null before the first Display.
    const OWL::TBitmap* SavedBackground() const { return Background.get(); }

private:
    void PlaceAt(OWL::TPoint corner);
    // Saves the background under the triangle, or puts it back.
    void CopyBackground(OWL::TDC& dc, bool save);

    OWL::TPoint Second;
    OWL::TPoint Third;
    OWL::TPoint Grab;
    int W;
    int H;
    std::unique_ptr<OWL::TBitmap> Background;
};
