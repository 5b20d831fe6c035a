#include "platform/ogl/Trackball.h"

#include "model3d/Transform.h"

#include <algorithm>
#include <cmath>

namespace ogl {

Vec TrackballPoint(int x, int y, int width, int height) {
    const double radius = std::max(1, std::min(width, height)) / 2.0;
    const double px = (x - width / 2.0) / radius;
    const double py = (height / 2.0 - y) / radius;
    const double d2 = px * px + py * py;
    // Inside the sphere up to where it meets the sheet z = 1 / (2 d).
    const double pz = d2 <= 0.5 ? std::sqrt(1.0 - d2) : 0.5 / std::sqrt(d2);
    return {px, py, pz};
}

Camera TurnCamera(const Camera& camera, int fromX, int fromY, int toX, int toY, int width,
                  int height) {
    const Vec a = TrackballPoint(fromX, fromY, width, height).Normalize();
    const Vec b = TrackballPoint(toX, toY, width, height).Normalize();
    const Vec axisInCamera = a.Cross(b);
    if (axisInCamera.Length() < 1e-12) {
        return camera;
    }
    const double angle = std::acos(std::clamp(a.Dot(b), -1.0, 1.0));

    // Camera space in world coordinates.
    const Vec forward = (camera.LookAt - camera.Eye).Normalize();
    const Vec right = forward.Cross(camera.Up).Normalize();
    const Vec up = right.Cross(forward);
    const Vec axis =
        (right * axisInCamera.x + up * axisInCamera.y - forward * axisInCamera.z).Normalize();

    // v * Transform3(axis, angle) turns v by +angle about the axis; the
    // camera turns by -angle so the scene appears to turn by +angle.
    const Transform3 turn(axis, -angle);
    Camera turned = camera;
    turned.Eye = camera.LookAt + (camera.Eye - camera.LookAt) * turn;
    turned.Up = camera.Up * turn;
    return turned;
}

} // namespace ogl
