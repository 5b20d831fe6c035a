/*
 * Draws a draggable, half-transparent triangle by saving the pixels beneath it and putting them
 * back before it moves. HitTest records where the triangle was gripped, and MoveTo subtracts that
 * offset from the mouse position. Display must follow each MoveTo, because the saved pixels belong
 * to the current position.
 */
#include "views/egn/GoldenTriangle.h"

#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <cstdlib>

// The height is cut to whole pixels: a width of 100 gives 161, not 161.8.
GoldenTriangle::GoldenTriangle(int x, int y, int width, OWL::TColor colour)
    : TGraphSymbol(x, y, colour), Grab(0, 0), W(width),
      H(static_cast<int>(static_cast<long double>(width) * Ratio)) {
    PlaceAt(OWL::TPoint(x, y));
}

GoldenTriangle::~GoldenTriangle() = default;

void GoldenTriangle::PlaceAt(OWL::TPoint corner) {
    Pos = corner;
    Second = OWL::TPoint(corner.x + W, corner.y);
    Third = OWL::TPoint(corner.x, corner.y + H);
}

void GoldenTriangle::CopyBackground(OWL::TDC& dc, bool save) {
    OWL::TMemoryDC memory(dc);
    memory.SelectObject(*Background);
    if (save) {
        // One pixel more each way, since the far edges belong to the triangle.
        memory.BitBlt(0, 0, W + 1, H + 1, dc, Pos.x, Pos.y, SRCCOPY);
    } else {
        dc.BitBlt(Pos.x, Pos.y, W + 1, H + 1, memory, 0, 0, SRCCOPY);
    }
    // GDI lets a bitmap be selected into only one DC at a time, so it is released for the next
    // call.
    memory.RestoreBitmap();
}

void GoldenTriangle::Display(OWL::TDC& dc) {
    if (!Background) {
        Background = std::make_unique<OWL::TBitmap>(dc, W + 1, H + 1);
    }
    // Must come before the fill, or MoveTo would restore the triangle itself.
    CopyBackground(dc, true);

    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(dc.GetHDC(), &graphics) != Ok) {
        return;
    }
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    GdipSetPageUnit(graphics, UnitPixel);
    GdipResetClip(graphics);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(MakeARGB(Alpha, Colour.Red(), Colour.Green(), Colour.Blue()), &brush);
    const GpPoint points[] = {{Pos.x, Pos.y}, {Second.x, Second.y}, {Third.x, Third.y}, {Pos.x, Pos.y}};
    GdipFillPolygonI(graphics, brush, points, 4, FillModeAlternate);
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
}

bool GoldenTriangle::HitTest(int x, int y) {
    if (x < Pos.x || x > Second.x || y < Pos.y || y > Third.y) {
        return false;
    }
    const double f = static_cast<double>(x - Pos.x) / W;
    // Height of the slanted edge at x, falling from Third to Second. With legs of 100 and 161 it
    // is 80.5 halfway along, so 80 up is a hit and 81 a miss.
    const double hypotenuse = (Second.y - Third.y) * f + Third.y;
    if (y > hypotenuse) {
        Grab = OWL::TPoint(0, 0);
        return false;
    }
    Grab = OWL::TPoint(x - Pos.x, y - Pos.y);
    return true;
}

void GoldenTriangle::MoveTo(OWL::TDC& dc, OWL::TPoint p) {
    if (Background) {
        CopyBackground(dc, false);
    }
    const OWL::TPoint n(p.x - Grab.x, p.y - Grab.y);
    // The vertical extent is negative when y runs upward, hence the abs below. A refused move
    // keeps the old corner, but the triangle is already erased until Display runs.
    const OWL::TSize viewport = dc.GetViewportExt();
    if (n.x > 0 && n.y > 0 && n.x + W < viewport.cx && n.y + H < std::abs(viewport.cy)) {
        PlaceAt(n);
    }
}
