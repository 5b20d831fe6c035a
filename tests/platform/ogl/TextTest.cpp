// Outline text in a scene: the glyphs of a built font drawn filled and as
// outlines, probed by pixel, and the formatted text's advance.

#include "tests/platform/ogl/OglTestSupport.h"

#include "platform/ogl/OGL.h"
#include "platform/owl/GdiObjects.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <string>

using ogltest::At;
using ogltest::Near;
using ogltest::Rgb;

namespace {

constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);
constexpr double kPixelsPerEm = 100.0;

// Draws a text 100 pixels to the em from (10, 10), y up, in white on black.
class TextScene : public OGL {
public:
    TextScene(std::string text, int format) : Text(std::move(text)), Format(format) {}
    bool Init() override {
        OWL::TFont font("Arial", -40);
        Built = BuildFont(font, 0.0f, Format);
        return true;
    }
    bool Render() override {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, WindowWidth, WindowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, WindowWidth, 0.0, WindowHeight, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(10.0, 10.0, 0.0);
        glScaled(kPixelsPerEm, kPixelsPerEm, 1.0);
        glColor3d(1.0, 1.0, 1.0);
        Advance = TextOutput("%s", Text.c_str());
        return true;
    }

    std::string Text;
    int Format;
    bool Built = false;
    double Advance = 0.0;
};

QImage Draw(TextScene& scene, const char* name) {
    EXPECT_TRUE(scene.Create(nullptr));
    scene.ResizeScene(200, 120);
    scene.InitScene();
    scene.RenderScene();
    QImage frame = ogltest::ImageOf(*scene.GetContext());
    ogltest::Keep(frame, name);
    return frame;
}

// A point of the picture at (x, y) ems from the text origin.
std::uint32_t AtEm(const QImage& frame, double x, double y) {
    return At(frame, static_cast<int>(10 + x * kPixelsPerEm),
              frame.height() - 1 - static_cast<int>(10 + y * kPixelsPerEm));
}

// The capital H of the sans-serif face: two stems about 0.09 em wide near
// 0.08 and 0.55 em, joined by a bar at 0.33 to 0.41 em, 0.72 em high.
TEST(OutlineText, FilledGlyphsCoverTheirShapeOnly) {
    TextScene scene("H", 1);
    const QImage frame = Draw(scene, "ogl-text-filled.png");
    ASSERT_TRUE(scene.Built);
    EXPECT_TRUE(Near(AtEm(frame, 0.125, 0.2), kWhite)); // left stem
    EXPECT_TRUE(Near(AtEm(frame, 0.595, 0.6), kWhite)); // right stem
    EXPECT_TRUE(Near(AtEm(frame, 0.36, 0.37), kWhite)); // cross bar
    EXPECT_TRUE(Near(AtEm(frame, 0.36, 0.6), kBlack));  // open above the bar
    EXPECT_TRUE(Near(AtEm(frame, 0.36, 0.15), kBlack)); // open below the bar
    EXPECT_TRUE(Near(AtEm(frame, 0.125, 0.8), kBlack)); // above the cap height
    EXPECT_NEAR(scene.Advance, 0.722, 0.01);
}

TEST(OutlineText, OutlinesLeaveTheInsideOfAStemEmpty) {
    TextScene filled("H", 1);
    TextScene outlined("H", 0);
    const QImage solid = Draw(filled, "ogl-text-filled-again.png");
    const QImage lines = Draw(outlined, "ogl-text-outlines.png");
    const int solidInk = ogltest::Count(solid, kWhite, 0, 0, 200, 120, 100);
    const int lineInk = ogltest::Count(lines, kWhite, 0, 0, 200, 120, 100);
    EXPECT_GT(lineInk, 100);
    EXPECT_LT(lineInk, solidInk / 2);
    EXPECT_TRUE(Near(AtEm(lines, 0.125, 0.3), kBlack)); // inside the left stem
}

TEST(OutlineText, FormattedTextAdvancesByItsGlyphs) {
    TextScene scene("", 1);
    Draw(scene, "ogl-text-empty.png");
    ASSERT_TRUE(scene.MakeCurrent());
    // "11" in the sans-serif face: two digits of 0.556 em each.
    EXPECT_NEAR(scene.TextOutput("%d", 11), 2 * 0.556, 0.01);
    EXPECT_DOUBLE_EQ(scene.TextOutput("%s", ""), 0.0);
}

TEST(OutlineText, NoFontDrawsNothing) {
    OGL scene;
    EXPECT_DOUBLE_EQ(scene.TextOutput("%s", "text"), 0.0);
}

} // namespace
