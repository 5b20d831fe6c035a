#pragma once

// The points of a line strip that a window of pixels needs to show the
// strip as drawing every point would.
//
// Two things make a long strip of small steps (a jaw path sampled every
// 10 ms) cost more than its picture needs: runs of points inside one
// pixel, and the strip passing over the same pixels again (a chewing
// cycle repeats the last one). Both are left out.
//
// Consecutive points that land in one pixel draw segments inside that
// pixel only. The line rasteriser draws a pixel for a segment that leaves
// the pixel's diamond (the points less than half a pixel from its centre,
// |dx| + |dy|). Of such a run the strip keeps the first and the last
// point, so the segments into and out of the pixel stay exactly as they
// are, and between them only what keeps the pixel drawn exactly when the
// whole run draws it: a point inside the diamond, or the segment that
// crosses it (the full rule is at the class Run in PixelStrip.cpp).

// Where the strip passes again over pixels that segments of the same
// colour already surely draw, it lifts the pen (see KeptPoints).
//
// A run also ends where the colour changes, so segments blending two
// colours stay as they are. Points the camera does not see in front of it
// (behind the eye, nearer than the near plane or beyond the far plane) are
// all kept and end a run: the clipping of their segments depends on them.

#include "model3d/Vec.h"
#include "shared/Export.h"

#include <span>
#include <utility>
#include <vector>

namespace pixelstrip {

// Where scene points land in the window: clip coordinates are Matrix times
// (x, y, z, 1), the matrix in columns as OpenGL keeps it (projection times
// model-view); the viewport maps them to window pixels, x to the right and
// y up, pixel (i, j) covering [i, i + 1) x [j, j + 1).
struct WindowMapping {
    double Matrix[16] = {};
    double ViewportX = 0.0;
    double ViewportY = 0.0;
    double ViewportWidth = 1.0;
    double ViewportHeight = 1.0;
};

// The mapping OpenGL uses now: its projection and model-view matrices and
// its viewport. Needs a current context.
CLY_EXPORT WindowMapping CurrentMapping();

// A strip drawn flattened onto a wall: coordinate Axis (0 x, 1 y, 2 z) of
// every point replaced by Value. Axis -1 draws the points as they are.
struct Flattening {
    int Axis = -1;
    double Value = 0.0;
};

// Lines from one scene point to another.
using Lines = std::vector<std::pair<Vec, Vec>>;

// In KeptPoints' answer: lift the pen, the next point starts a new strip.
constexpr int kPenUp = -1;

// The indices, ascending, of the points of the strip to draw, kPenUp
// where a piece of the strip is left out. `colours` is empty (one colour)
// or has one colour per point.
//
// With `others` (lines drawn besides the strip, maybe none), where the
// strip passes over itself a segment is left out whose pixels kept
// segments surely draw nearer, or surely draw in the same colour while no
// segment of another colour and no other line may draw them: there the
// depth test picks between them, and a segment left out could change its
// choice. Without `others` only the runs inside pixels are merged, which
// costs a fraction of it.
CLY_EXPORT std::vector<int> KeptPoints(std::span<const Vec> points, std::span<const Vec> colours,
                                       const WindowMapping& mapping, Flattening flattening = {},
                                       const Lines* others = nullptr);

} // namespace pixelstrip
