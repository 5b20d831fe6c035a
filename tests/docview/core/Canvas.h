#pragma once

// A drawing surface for the plot tests: a memory DC over a screen-compatible
// bitmap, with the pixels readable (device coordinates, y downward) and
// savable as a PNG. Link `docview_test_support`.

#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <QImage>

#include <string>

namespace docviewtest {

class Canvas {
public:
    Canvas(int width, int height, OWL::TColor fill = OWL::TColor::White);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    OWL::TDC& DC() { return *Dc; }
    int Width() const { return W; }
    int Height() const { return H; }
    OWL::TRect Rect() const { return OWL::TRect(0, 0, W, H); }

    // The bitmap as an image (taken afresh each call).
    QImage Image() const;
    // The colour at device pixel (x, y), as a TColor.
    OWL::TColor At(int x, int y) const;
    // The colour of the pixel at logical (x, y) of a SetupDC mapping
    // (y upward from the bottom edge).
    OWL::TColor AtLogical(int x, int y) const { return At(x, H - y); }
    // Pixels of colour `c` within the device rectangle.
    int Count(OWL::TColor c, const QRect& area) const;
    // Pixels of any other colour than `c` within the device rectangle.
    int CountOther(OWL::TColor c, const QRect& area) const;
    // Height of the rows holding pixels of colour `c` within the rectangle
    // (0 when there are none).
    int InkHeight(OWL::TColor c, const QRect& area) const;
    std::string SavePng(const std::string& name) const;

private:
    int W;
    int H;
    OWL::TScreenDC Screen;
    OWL::TBitmap* Bitmap;
    OWL::TMemoryDC* Dc;
};

} // namespace docviewtest
