// The scene base off screen: a known scene drawn and probed by pixel, the
// bitmap copy in print mode and the screen picture after it, colours for
// paper, and taking window points back into the scene.

#include "SquareScene.h"
#include "tests/platform/ogl/OglTestSupport.h"

#include "platform/ogl/RenderContext.h"
#include "platform/owl/GdiObjects.h"

#include <gtest/gtest.h>

#include <memory>

using ogltest::At;
using ogltest::Near;
using ogltest::Rgb;

namespace {

constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kScreenBackground = Rgb(0, 0, 128);
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);

// The square spans +-1 at distance 10 under a 30-degree field of view:
// +-18.7 pixels about the centre of a 100-pixel-high picture.
TEST(Scene, DrawsTheKnownSceneOffScreen) {
    ASSERT_TRUE(ogl::RenderingAvailable());
    SquareScene scene;
    ASSERT_TRUE(scene.Create(nullptr));
    ASSERT_TRUE(scene.ResizeScene(200, 100));
    ASSERT_TRUE(scene.InitScene());
    ASSERT_TRUE(scene.RenderScene());
    const QImage frame = ogltest::ImageOf(*scene.GetContext());
    ogltest::Keep(frame, "ogl-square.png");
    ASSERT_EQ(frame.size(), QSize(200, 100));
    EXPECT_TRUE(Near(At(frame, 100, 50), kRed));
    EXPECT_TRUE(Near(At(frame, 100 - 16, 50 - 16), kRed));
    EXPECT_TRUE(Near(At(frame, 100 - 21, 50), kScreenBackground));
    EXPECT_TRUE(Near(At(frame, 100, 50 + 21), kScreenBackground));
    EXPECT_TRUE(Near(At(frame, 0, 0), kScreenBackground));
}

TEST(Scene, BitmapIsDrawnForPaperAndTheScreenPictureComesBack) {
    SquareScene scene;
    ASSERT_TRUE(scene.Create(nullptr));
    scene.ResizeScene(120, 80);
    scene.InitScene();
    std::unique_ptr<OWL::TBitmap> bitmap(scene.DrawToBitmap(nullptr));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), 120);
    EXPECT_EQ(bitmap->Height(), 80);
    const QImage picture = ogltest::ImageOf(*bitmap);
    ogltest::Keep(picture, "ogl-square-bitmap.png");
    EXPECT_TRUE(Near(At(picture, 2, 2), kWhite));
    EXPECT_TRUE(Near(At(picture, 60, 40), kRed));
    // The scene is back in screen mode at its own size.
    EXPECT_FALSE(scene.IsPrinting());
    ASSERT_TRUE(scene.RenderScene());
    EXPECT_EQ(scene.GetContext()->Width(), 120);
    EXPECT_TRUE(Near(scene.GetContext()->PixelAt(2, 2) & 0xFFFFFFu, kScreenBackground));
    EXPECT_TRUE(Near(scene.GetContext()->PixelAt(60, 40) & 0xFFFFFFu, kRed));
}

TEST(Scene, BitmapOfASceneWithoutWindowMakesItsOwnContext) {
    SquareScene scene;
    scene.ResizeScene(64, 48); // no context yet: only the size is kept
    std::unique_ptr<OWL::TBitmap> bitmap(scene.DrawToBitmap(nullptr));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Size(), OWL::TSize(64, 48));
    EXPECT_TRUE(Near(At(ogltest::ImageOf(*bitmap), 32, 24), kRed));
    EXPECT_GE(scene.Inits, 1);
}

TEST(Scene, ColoursForPaper) {
    struct Case {
        Vec In;
        Vec Out;
    };
    const Case cases[] = {
        {{1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},                 // dark enough already
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},                 // black stays black
        {{1.0, 1.0, 1.0}, {0.5, 0.5, 0.5}},                 // white would vanish: mid grey
        {{1.0, 1.0, 0.0}, {0.5 / 0.886, 0.5 / 0.886, 0.0}}, // yellow keeps its hue
    };
    OGL scene;
    for (const Case& c : cases) {
        Vec colour = c.In;
        scene.CheckColor(colour);
        EXPECT_NEAR(colour.x, c.Out.x, 1e-9);
        EXPECT_NEAR(colour.y, c.Out.y, 1e-9);
        EXPECT_NEAR(colour.z, c.Out.z, 1e-9);
    }
}

TEST(Scene, TrackballSphereIntersection) {
    OGL scene;
    scene.SetTrackball(Vec(0.0, 90.0, 0.0), 300.0);
    Vec hit;
    // A line along -z through the centre meets the sphere's front.
    ASSERT_TRUE(scene.IntersectTrackball(Vec(0.0, 90.0, 1000.0), Vec(0.0, 0.0, -2.0), hit));
    EXPECT_NEAR(hit.x, 0.0, 1e-9);
    EXPECT_NEAR(hit.y, 90.0, 1e-9);
    EXPECT_NEAR(hit.z, 300.0, 1e-9);
    // Off to the side by more than the radius: a miss.
    EXPECT_FALSE(scene.IntersectTrackball(Vec(301.0, 90.0, 1000.0), Vec(0.0, 0.0, -1.0), hit));
    // A zero direction has no line.
    EXPECT_FALSE(scene.IntersectTrackball(Vec(0.0, 0.0, 0.0), Vec(), hit));
}

TEST(Scene, WindowPointsGoBackThroughTheCamera) {
    SquareScene scene;
    ASSERT_TRUE(scene.Create(nullptr));
    scene.ResizeScene(200, 100);
    scene.InitScene();
    scene.RenderScene();
    ASSERT_TRUE(scene.MakeCurrent());
    Vec nearCentre;
    Vec farCentre;
    ASSERT_TRUE(scene.InverseTransform(Vec(100.0, 50.0, 0.0), nearCentre));
    ASSERT_TRUE(scene.InverseTransform(Vec(100.0, 50.0, 1.0), farCentre));
    // Both lie on the line of sight, the near one 0.1 in front of the eye.
    EXPECT_NEAR(nearCentre.x, 0.0, 1e-6);
    EXPECT_NEAR(nearCentre.y, 0.0, 1e-6);
    EXPECT_NEAR(nearCentre.z, 9.9, 1e-6);
    EXPECT_NEAR(farCentre.z, 10.0 - 1000.0, 0.5); // single-precision matrices
    // The top edge of the picture is 15 degrees above the line of sight.
    Vec top;
    ASSERT_TRUE(scene.InverseTransform(Vec(100.0, 100.0, 0.0), top));
    EXPECT_NEAR(top.y, 0.1 * std::tan(15.0 * 3.14159265358979 / 180.0), 1e-6);
}

} // namespace
