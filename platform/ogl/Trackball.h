#pragma once

// The virtual trackball: a drag across a window turns the scene as if the
// mouse rolled a ball filling the window. The scene stays where it is and
// the camera turns the other way about the look-at point, so the same
// drawing code serves every position.

#include "model3d/Vec.h"
#include "shared/Export.h"

namespace ogl {

struct Camera {
    Vec Eye;
    Vec LookAt;
    Vec Up;
};

// The point of the ball under window point (x, y) (y down), in camera
// space (x right, y up, z towards the viewer): a unit sphere whose radius
// is half the smaller window side, joined outside it by a hyperbolic sheet
// so that drags past the rim still turn smoothly.
CLY_EXPORT Vec TrackballPoint(int x, int y, int width, int height);

// The camera after a drag from window point `from` to `to`: the eye and
// the up direction turned about the look-at point by the rotation that
// carries the ball point under `from` to the one under `to`, reversed.
// The distance from the eye to the look-at point stays.
CLY_EXPORT Camera TurnCamera(const Camera& camera, int fromX, int fromY, int toX, int toY,
                             int width, int height);

} // namespace ogl
