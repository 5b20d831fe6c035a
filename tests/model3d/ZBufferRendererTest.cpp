// The depth-buffer and depth-cue renderers: interpolated lines, the depth
// test and depth cueing, probed on a memory surface.
#include "model3d/DepthCueRenderer.h"
#include "model3d/ZBufferRenderer.h"
#include "tests/model3d/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <numbers>

namespace {

using model3dtest::Canvas;
using model3dtest::Rgb;

// Checks a renderer that keeps the nearest pixel by means of a depth buffer and one that fades
// colours with depth. Many tests hand vertices with ready-made screen points straight to Line or
// ShadePixel, bypassing the camera, so a failure points to interpolation, depth or shading alone.
// The cube tests take the whole path: transform the vertex list, clear the depth buffer, render,
// then read pixels back. Clearing comes before drawing because new pixels are compared with the
// depths already stored. The last test feeds extreme and NaN input to three renderers and asks
// only that they finish.
constexpr double kQuarterTurn = std::numbers::pi / 2;

// Works for any renderer type that takes the same eight constructor arguments. The quarter-turn
// field of view makes the projection scale 1, so with size 200 a model point lands at x = 100 −
// 100 · x / (10 − z); the tests below derive their probe pixels from this.
template <class R>
std::unique_ptr<R> Make(int size = 100) {
    return std::make_unique<R>(TLight(Vec(0, 0, -1), Vec(1, 1, 1)), Vec(), Vec(0, 0, 10), Vec(),
                               Vec(0, 1, 0), OWL::TRect(0, 0, size, size), false, kQuarterTurn);
}

// A vertex placed directly on the screen, facing the light, so that its
// shaded colour is its own colour.
Vertex At(int x, int y, double z, Vec colour) {
    // Reflectance 1 with full light and no ambient gives a factor of 1, so the colour comes
    // through unchanged. The model position stays at the origin; calling Transform on this vertex
    // would overwrite the screen point and depth set here.
    Vertex v(Vec(), colour, 1, 1, 1);
    v.Normal = Vec(0, 0, 1);
    v.Screen = POINT{x, y};
    v.ViewPosition = Vec4(0, 0, z, 1);
    return v;
}

// Expected buffer value for limits of −100 (stored as 0) and 100 (stored as 65535), so larger
// means nearer. The fraction is cut off: z = −1 gives 99 · 65535 / 200 = 32439.8, stored as 32439.
// Keep z within the limits, since converting an out-of-range double to 16 bits is undefined.
std::uint16_t DepthValue(double z) { return static_cast<std::uint16_t>((z + 100) * 65535 / 200); }

TEST(ZBufferRendererTest, LinesEndAtTheSecondVertexEitherWay) {
    const Vec red(1, 0, 0);
    const Vec blue(0, 0, 1);
    for (const bool reversed : {false, true}) {
        auto r = Make<ZBufferRenderer>();
        r->ClearDepthBuffer();
        Canvas canvas(100, 100);
        // Colour and depth travel with their vertex, so both runs describe the same segment and
        // must give the same pixels; only the drawing direction differs.
        Vertex a = reversed ? At(60, 10, 1, blue) : At(10, 10, -1, red);
        Vertex b = reversed ? At(10, 10, -1, red) : At(60, 10, 1, blue);
        r->Line(canvas.DC(), a, b, 1);
        EXPECT_EQ(canvas.Pixel(10, 10), Rgb(255, 0, 0));
        EXPECT_EQ(canvas.Pixel(60, 10), Rgb(0, 0, 255));
        EXPECT_EQ(canvas.Pixel(35, 10), Rgb(127, 0, 127)); // half way in colour
        EXPECT_EQ(r->DepthAt(10, 10), DepthValue(-1));
        EXPECT_EQ(r->DepthAt(60, 10), DepthValue(1));
        // The end pixel at x = 60 belongs to the line, and one step too many would show here.
        EXPECT_EQ(canvas.Pixel(61, 10), 0u);
    }
}

TEST(ZBufferRendererTest, SteepAndDiagonalLinesStepAlongY) {
    auto r = Make<ZBufferRenderer>();
    r->ClearDepthBuffer();
    Canvas canvas(100, 100);
    Vertex a = At(20, 20, 0, Vec(1, 1, 1));
    Vertex b = At(25, 60, 0, Vec(1, 1, 1));
    r->Line(canvas.DC(), a, b, 1);
    // Counting over the whole surface catches stray pixels as well as gaps. The line spans 5
    // columns but 40 rows, so stepping along x would light only 6 pixels.
    int lit = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            lit += canvas.Pixel(x, y) != 0;
        }
    }
    EXPECT_EQ(lit, 41); // one pixel per row from 20 to 60
    // Equal spans of 10 in x and y are the tie between the two stepping directions; the line
    // passes exactly through (75, 75).
    Vertex c = At(70, 70, 0, Vec(1, 1, 1));
    Vertex d = At(80, 80, 0, Vec(1, 1, 1));
    r->Line(canvas.DC(), c, d, 1);
    EXPECT_NE(canvas.Pixel(75, 75), 0u);
}

TEST(ZBufferRendererTest, PointsAndThickPoints) {
    auto r = Make<ZBufferRenderer>();
    r->ClearDepthBuffer();
    Canvas canvas(100, 100);
    Vertex a = At(30, 30, 0, Vec(0, 1, 0));
    // The same vertex at both ends gives a line of length zero, where dividing by the number of
    // steps would fail; one pixel must still appear.
    r->Line(canvas.DC(), a, a, 1);
    EXPECT_EQ(canvas.Pixel(30, 30), Rgb(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(31, 30), 0u);
    Vertex b = At(50, 50, 0, Vec(0, 1, 0));
    r->Line(canvas.DC(), b, b, 3);
    EXPECT_EQ(canvas.Pixel(50, 50), Rgb(0, 255, 0)); // top left corner
    EXPECT_EQ(canvas.Pixel(52, 52), Rgb(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(53, 52), 0u);
    EXPECT_EQ(canvas.Pixel(49, 50), 0u);
}

TEST(ZBufferRendererTest, NearerPixelsWinAndEqualDepthsOverwrite) {
    auto r = Make<ZBufferRenderer>();
    r->ClearDepthBuffer();
    Canvas canvas(100, 100);
    Vertex nearA = At(10, 50, 2, Vec(1, 0, 0));
    Vertex nearB = At(90, 50, 2, Vec(1, 0, 0));
    Vertex farA = At(50, 10, -2, Vec(0, 0, 1));
    Vertex farB = At(50, 90, -2, Vec(0, 0, 1));
    // The near line goes first on purpose: drawn last, it would win at the crossing even without a
    // depth test.
    r->Line(canvas.DC(), nearA, nearB, 1);
    r->Line(canvas.DC(), farA, farB, 1); // drawn later, behind
    EXPECT_EQ(canvas.Pixel(50, 50), Rgb(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(50, 40), Rgb(0, 0, 255));
    Vertex sameA = At(50, 10, 2, Vec(0, 1, 0));
    Vertex sameB = At(50, 90, 2, Vec(0, 1, 0));
    r->Line(canvas.DC(), sameA, sameB, 1); // the same depth, later: wins
    EXPECT_EQ(canvas.Pixel(50, 50), Rgb(0, 255, 0));
    // Clearing lets anything draw again.
    r->ClearDepthBuffer();
    // Zero is the farthest value, so any depth within the limits passes after a clear. The surface
    // keeps its green pixel, which the blue line then replaces although it lies behind.
    EXPECT_EQ(r->DepthAt(50, 50), 0);
    r->Line(canvas.DC(), farA, farB, 1);
    EXPECT_EQ(canvas.Pixel(50, 50), Rgb(0, 0, 255));
}

TEST(ZBufferRendererTest, PixelsOutsideTheViewportAreSkipped) {
    auto r = Make<ZBufferRenderer>(50);
    r->ClearDepthBuffer();
    Canvas canvas(100, 100);
    Vertex a = At(-10, 20, 0, Vec(1, 1, 1));
    Vertex b = At(70, 20, 0, Vec(1, 1, 1));
    r->Line(canvas.DC(), a, b, 1);
    EXPECT_NE(canvas.Pixel(0, 20), 0u);
    EXPECT_NE(canvas.Pixel(49, 20), 0u);
    EXPECT_EQ(canvas.Pixel(50, 20), 0u); // beyond the 50 × 50 viewport
    EXPECT_EQ(r->DepthAt(50, 20), 0);
    // A line from far outside is cut to the viewport and keeps its colours.
    Vertex farLeft = At(-10000000, 30, 0, Vec(1, 0, 0));
    Vertex farRight = At(10000000, 30, 0, Vec(0, 0, 1));
    // Colour must follow the uncut line: x = 25 is 10000025 / 20000000, just over half way, so red
    // and blue both come to about 127.5 and are cut to 127.
    r->Line(canvas.DC(), farLeft, farRight, 1);
    EXPECT_EQ(canvas.Pixel(25, 30), Rgb(127, 0, 127));
    // Depths beyond the limits are held at the limits.
    Vertex beyond = At(10, 40, 1e6, Vec(1, 1, 1));
    r->Line(canvas.DC(), beyond, beyond, 1);
    EXPECT_EQ(r->DepthAt(10, 40), 65535);
}

TEST(ZBufferRendererTest, ZeroNormalGetsNoDiffuseLight) {
    auto r = std::make_unique<ZBufferRenderer>(TLight(Vec(0, 0, -1), Vec(1, 1, 1)),
                                               Vec(0.2, 0.2, 0.2), Vec(0, 0, 10), Vec(),
                                               Vec(0, 1, 0), OWL::TRect(0, 0, 10, 10), false,
                                               kQuarterTurn);
    // The normal is left at zero. TPolygonRenderer lights such a vertex as if it faced the light,
    // so this pins down a deliberate difference between the two classes.
    Vertex v(Vec(), Vec(1, 0.5, 0.2), 0.5, 0, 0);
    const OWL::TColor c = r->ShadePixel(&v);
    EXPECT_EQ(Rgb(c.Red(), c.Green(), c.Blue()), Rgb(25, 12, 5)); // ambient 0.2 · 0.5 only
}

TEST(DepthCueRendererTest, ColourFadesTowardTheBackgroundWithDepth) {
    auto r = Make<TDepthCuePolygonRenderer>();
    struct Case {
        double z;
        std::uint32_t expected;
    };
    // Red against the grey background (0.5, 0.5, 0.5), defaults near 10,
    // far −10, factors 1.0 and 0.2.
    const Case cases[] = {
        {10, Rgb(255, 0, 0)},   {50, Rgb(255, 0, 0)},    {0, Rgb(204, 50, 50)},
        {-10, Rgb(153, 102, 102)}, {-50, Rgb(153, 102, 102)}, {5, Rgb(229, 25, 25)},
    };
    // The factor runs linearly between the two depths and is held at its end values beyond them.
    // At z = 5 it is 0.2 + 0.8 · 15 / 20 = 0.8, so red is 0.8 + 0.2 · 0.5 = 0.9, or 229, and green
    // is 0.2 · 0.5 = 0.1, or 25.
    for (const Case& c : cases) {
        Vertex v = At(0, 0, c.z, Vec(1, 0, 0));
        v.Normal = Vec(); // lighting plays no part
        const OWL::TColor colour = r->ShadePixel(&v);
        EXPECT_EQ(Rgb(colour.Red(), colour.Green(), colour.Blue()), c.expected) << c.z;
    }
    // Moving the far depth one unit behind the near one avoids dividing by a zero range. At z =
    // 2.5 the factor is then 0.5, and white over black gives 127.
    r->DepthCueParameters(3, 3, 1.0, 0.0, Vec(0, 0, 0)); // equal depths: far becomes 2
    EXPECT_EQ(r->FarDepth, 2);
    Vertex half = At(0, 0, 2.5, Vec(1, 1, 1));
    const OWL::TColor grey = r->ShadePixel(&half);
    EXPECT_EQ(grey.Red(), 127);
}

TEST(DepthCueRendererTest, AxesAreDrawnAtTheNearFactor) {
    auto r = Make<TDepthCuePolygonRenderer>(200);
    r->DepthCueParameters(-5, -15, 1.0, 0.2, Vec(0, 0, 0));
    r->ClearDepthBuffer();
    Canvas canvas(200, 200);
    OWL::TColor colours[3] = {OWL::TColor(255, 0, 0), OWL::TColor(0, 255, 0),
                              OWL::TColor(0, 0, 255)};
    Vec from(-2, -2, -2);
    Vec to(2, 2, 2);
    // The probes sit at x = 1.5 and y = −1.5, between ticks. Against the black background an axis
    // faded by 0.6 would read 153 instead of 255.
    r->DrawAxes(canvas.DC(), colours, from, to, 1.0, 2);
    // The x axis at view z −10 would be at factor 0.6 without the override.
    EXPECT_EQ(canvas.Pixel(85, 100), Rgb(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(100, 115), Rgb(0, 255, 0));
    // Polygons drawn after the axes still need the caller's depths, so the change made for the
    // axes must not outlast the call.
    EXPECT_EQ(r->NearDepth, -5); // restored
    EXPECT_EQ(r->FarDepth, -15);
}

TEST(ZBufferRendererTest, CubeWireFrameWithDepth) {
    const Vec eye(5, 4, 6);
    ZBufferRenderer r(TLight(-eye, Vec(1, 1, 1)), Vec(0.3, 0.3, 0.3), eye, Vec(), Vec(0, 1, 0),
                      OWL::TRect(0, 0, 300, 300), false, 1.02);
    std::unique_ptr<TModelObject> cube(model3dtest::MakeCube(true));
    for (const PolygonPtr& p : *cube->Polygons) {
        p->EdgeWidth = 2;
    }
    r.TransformVertexList(cube->Vertices);
    // Limits are set before clearing and drawing because they define what a stored value means;
    // depths written under other limits could not be compared. The corner nearest the eye has view
    // z of about −7.07, which is stored as roughly 42380.
    r.Set_Depth_Limits(0, -20);
    r.ClearDepthBuffer();
    Canvas canvas(300, 300);
    r.Render(canvas.DC(), cube.get(), WireFrameShaded);
    canvas.SavePng("renderer-cube-zbuffer.png");
    // The corner nearest the eye is drawn, with the depth of that corner;
    // the inside of a face stays empty.
    Vertex nearCorner(Vec(1, 1, 1), Vec(), 1, 1, 1);
    r.Transform(nearCorner);
    EXPECT_NE(canvas.Pixel(nearCorner.Screen.x, nearCorner.Screen.y), 0u);
    EXPECT_EQ(r.DepthAt(nearCorner.Screen.x, nearCorner.Screen.y),
              static_cast<std::uint16_t>((nearCorner.ViewPosition.z + 20) * 65535 / 20));
    Vertex faceCentre(Vec(0, 0, 1), Vec(), 1, 1, 1);
    r.Transform(faceCentre);
    EXPECT_EQ(canvas.Pixel(faceCentre.Screen.x, faceCentre.Screen.y), 0u);
}

TEST(DepthCueRendererTest, CubeNearEdgesBrighterThanFarEdges) {
    auto r = Make<TDepthCuePolygonRenderer>(200);
    r->DepthCueParameters(-5, -15, 1.0, 0.2, Vec(0, 0, 0));
    std::unique_ptr<TModelObject> cube(model3dtest::MakeCube());
    for (int i = 0; i < cube->Vertices->Count; ++i) {
        cube->Vertices->Vertices[i].Colour = Vec(1, 1, 1);
    }
    r->TransformVertexList(cube->Vertices);
    r->ClearDepthBuffer();
    Canvas canvas(200, 200);
    r->Render(canvas.DC(), cube.get(), WireFrameShaded);
    canvas.SavePng("renderer-cube-depthcue.png");
    // Front face (view z −9): factor 0.68; back face (view z −11): 0.52.
    EXPECT_EQ(canvas.Pixel(100, 89), Rgb(173, 173, 173));
    // The back edge lies 11 units from the eye, so y = 1 lands at 100 − 100 / 11 = 90.9, row 91.
    // Its factor is 0.2 + 0.8 · 0.4 = 0.52, and 0.52 · 255 = 132.6 is cut to 132.
    EXPECT_EQ(canvas.Pixel(100, 91), Rgb(132, 132, 132));
    // The edges joining them fade along their length.
    EXPECT_EQ(canvas.Pixel(100, 100), 0u);
}

TEST(RendererRobustnessTest, WildCoordinatesDrawWithoutHarm) {
    // Vertices far away, at the eye plane, behind the eye and not numbers
    // at all: every renderer in every mode draws them and ends.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Vec points[] = {{1e300, 0, 0},   {0, -1e300, 0}, {0.001, 0.002, 10}, {3, -4, 10},
                          {5, 5, 20},      {nan, 0, 0},    {0, 0, 1e-300},    {-1e12, 1e12, 1e12}};
    auto* vertices = new VertexList(8);
    for (int i = 0; i < 8; ++i) {
        vertices->Vertices[i] = Vertex(points[i], Vec(nan, 2, -1), 1, 1, 1);
    }
    auto* polygons = new PolygonList;
    Vec colour(nan, 0.5, 7);
    for (int i = 0; i < 8; ++i) {
        // Polygons refer to these vertices rather than copying them, so the list must stay in
        // place while they are in use. Offsets 0, 1 and 3, wrapping at 8, put each point into
        // three triangles and mix different kinds of bad coordinate.
        Vertex* corners[] = {&vertices->Vertices[i], &vertices->Vertices[(i + 1) % 8],
                             &vertices->Vertices[(i + 3) % 8]};
        polygons->push_back(std::make_shared<TPolygon>(3, corners, colour, colour, 1, 1, 3, true, 4));
    }
    TModelObject object(vertices, polygons, Vec(1, 1, 3), colour);
    const auto draw = [&](TPolygonRenderer& r) {
        Canvas canvas(100, 100);
        // Screen points and view positions are stored in the shared vertices, so each renderer
        // must transform them again before it draws.
        r.TransformVertexList(object.Vertices);
        for (const RenderingMode mode : {WireFrameShaded, WireFrameFixed, FilledFacets}) {
            // Without a clear for each mode, depths left by the previous one could reject pixels
            // and leave less of the drawing code exercised.
            r.ClearDepthBuffer();
            r.Render(canvas.DC(), &object, mode);
        }
        OWL::TColor colours[3] = {OWL::TColor(255, 0, 0), OWL::TColor(0, 255, 0),
                                  OWL::TColor(0, 0, 255)};
        Vec from(-1e30, nan, 0);
        Vec to(1e30, 1, 1e-300);
        // Adding 1e-300 to −1e30 leaves it unchanged, so a tick loop that waits to reach the end
        // would never stop.
        r.DrawAxes(canvas.DC(), colours, from, to, 1e-300, 1);
    };
    auto plain = Make<TPolygonRenderer>();
    auto depth = Make<ZBufferRenderer>();
    auto cue = Make<TDepthCuePolygonRenderer>();
    draw(*plain);
    draw(*depth);
    draw(*cue);
    // Reaching this point is the result: no pixel is checked, and a crash or an endless loop is
    // what would fail.
    SUCCEED();
}

} // namespace
