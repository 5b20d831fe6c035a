// Trackball maths: ball points under the mouse, and the camera after a
// drag.

#include "platform/ogl/Trackball.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectVec(const Vec& v, double x, double y, double z, double tolerance = 1e-9) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(Trackball, BallPointsUnderTheMouse) {
    // 200 x 100 window: the ball's radius is 50 pixels about (100, 50).
    ExpectVec(ogl::TrackballPoint(100, 50, 200, 100), 0.0, 0.0, 1.0);
    ExpectVec(ogl::TrackballPoint(125, 50, 200, 100), 0.5, 0.0, std::sqrt(0.75));
    // Up the window is up the ball.
    ExpectVec(ogl::TrackballPoint(100, 25, 200, 100), 0.0, 0.5, std::sqrt(0.75));
    // Beyond the sphere part the hyperbolic sheet z = 1 / (2 d).
    ExpectVec(ogl::TrackballPoint(200, 50, 200, 100), 2.0, 0.0, 0.25);
}

TEST(Trackball, HorizontalDragTurnsTheSceneWithTheMouse) {
    const ogl::Camera camera{{0.0, 0.0, 10.0}, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
    // From the centre to (125, 50): the ball turns by asin(0.5) = 30
    // degrees about the vertical, so the eye goes 30 degrees the other way.
    const ogl::Camera turned = ogl::TurnCamera(camera, 100, 50, 125, 50, 200, 100);
    ExpectVec(turned.Eye, -10.0 * std::sin(M_PI / 6), 0.0, 10.0 * std::cos(M_PI / 6));
    ExpectVec(turned.Up, 0.0, 1.0, 0.0);
    ExpectVec(turned.LookAt, 0.0, 0.0, 0.0);
}

TEST(Trackball, VerticalDragTiltsEyeAndUpTogether) {
    const ogl::Camera camera{{0.0, 2.0, 10.0}, {0.0, 2.0, 0.0}, {0.0, 1.0, 0.0}};
    // Dragging up turns the scene's front upward: the eye goes down.
    const ogl::Camera turned = ogl::TurnCamera(camera, 100, 50, 100, 25, 200, 100);
    ExpectVec(turned.Eye, 0.0, 2.0 - 10.0 * std::sin(M_PI / 6), 10.0 * std::cos(M_PI / 6));
    ExpectVec(turned.Up, 0.0, std::cos(M_PI / 6), std::sin(M_PI / 6));
    EXPECT_NEAR((turned.Eye - turned.LookAt).Length(), 10.0, 1e-9);
    EXPECT_NEAR((turned.Eye - turned.LookAt).Dot(turned.Up), 0.0, 1e-9);
}

TEST(Trackball, NoMovementLeavesTheCamera) {
    const ogl::Camera camera{{1.0, 2.0, 3.0}, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
    const ogl::Camera same = ogl::TurnCamera(camera, 40, 40, 40, 40, 200, 100);
    ExpectVec(same.Eye, 1.0, 2.0, 3.0);
    ExpectVec(same.Up, 0.0, 1.0, 0.0);
}

} // namespace
