// The software polygon renderer: camera, lighting, facets, wire frames,
// culling and axes, probed on a memory surface.
#include "model3d/PolygonRenderer.h"
#include "tests/model3d/ModelTestSupport.h"

#include <QImage>
#include <QPdfDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using model3dtest::Canvas;
using model3dtest::Rgb;

constexpr double kQuarterTurn = std::numbers::pi / 2; // cot(fov / 2) = 1

// Eye on +z ten units out, looking at the origin, light along −z (towards
// the scene from the eye's side), no ambient light, 200 × 200 pixels.
std::unique_ptr<TPolygonRenderer> FrontRenderer(bool cull = false, Vec ambient = Vec()) {
    return std::make_unique<TPolygonRenderer>(TLight(Vec(0, 0, -1), Vec(1, 1, 1)), ambient,
                                              Vec(0, 0, 10), Vec(0, 0, 0), Vec(0, 1, 0),
                                              OWL::TRect(0, 0, 200, 200), cull, kQuarterTurn);
}

std::uint32_t Plain(OWL::TColor c) { return Rgb(c.Red(), c.Green(), c.Blue()); }

// One quadrilateral at depth z, corners ±half in x and y, facing +z.
struct Quad {
    VertexList vertices{4};
    std::unique_ptr<TPolygon> polygon;
    Quad(double z, double half, Vec colour, double diffuse = 1.0, double specular = 0.0,
         bool facingBack = false) {
        const Vec corners[4] = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
        Vertex* list[4];
        for (int i = 0; i < 4; ++i) {
            const int k = facingBack ? 3 - i : i;
            vertices[i] = Vertex(corners[k], colour, 1, 1, 1);
            list[i] = &vertices[i];
        }
        Vec edge(1, 1, 1);
        polygon = std::make_unique<TPolygon>(4, list, colour, edge, diffuse, specular, 8.0, true, 1);
    }
};

TEST(PolygonRendererTest, CameraMapsPointsToTheWindow) {
    auto r = FrontRenderer();
    EXPECT_DOUBLE_EQ(r->HalfWidth, 100);
    EXPECT_DOUBLE_EQ(r->CentreY, 100);
    EXPECT_NEAR(r->ProjectionScale.x, 1.0, 1e-12);
    struct Case {
        Vec model;
        Vec view;
        POINT screen;
    };
    // In front of the camera view z is negative, which mirrors both axes.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, -10}, {100, 100}},
        {{1, 2, 0}, {1, 2, -10}, {90, 80}},
        {{-5, 0, 5}, {-5, 0, -5}, {200, 100}},
        {{3, 4, 10}, {3, 4, 0}, {400, 500}}, // at view z = 0 the factor is 1
    };
    for (const Case& c : cases) {
        Vertex v(c.model, Vec(), 1, 1, 1);
        r->Transform(v);
        EXPECT_NEAR(v.ViewPosition.x, c.view.x, 1e-12);
        EXPECT_NEAR(v.ViewPosition.y, c.view.y, 1e-12);
        EXPECT_NEAR(v.ViewPosition.z, c.view.z, 1e-12);
        EXPECT_EQ(v.Screen.x, c.screen.x);
        EXPECT_EQ(v.Screen.y, c.screen.y);
        Vec back;
        r->InverseTransform(v.ViewPosition, back);
        EXPECT_NEAR((back - c.model).Length(), 0.0, 1e-12);
    }
    // Halves round away from zero.
    EXPECT_EQ(r->MapToWindow(Vec(0.005, -0.015, 1)).x, 101);
    EXPECT_EQ(r->MapToWindow(Vec(0.005, -0.015, 1)).y, 99);
    // Coordinates that no device could show stay bounded.
    EXPECT_LT(std::abs(r->MapToWindow(Vec(1e300, 0, 1e-300)).x), 1 << 25);
    EXPECT_EQ(r->MapToWindow(Vec(std::nan(""), 0, 1)).x, 0);

    Vec direction;
    r->InverseTransformNormal(Vec(0, 0, -1), direction);
    EXPECT_NEAR((direction.Normalize() - Vec(0, 0, -1)).Length(), 0.0, 1e-12);
    double u = 0;
    double v = 0;
    r->WindowToCamera(POINT{130, 40}, u, v);
    EXPECT_EQ(u, 30);
    EXPECT_EQ(v, -60);
}

TEST(PolygonRendererTest, ShadePixelLightsTheSideFacingTheEye) {
    auto r = FrontRenderer(false, Vec(0.2, 0.2, 0.2));
    struct Case {
        const char* name;
        Vec normal;
        std::uint32_t expected;
    };
    // Colour (1, 0.5, 0.2), reflectance 0.5: c = 0.2·0.5 + 1·0.5 = 0.6.
    const Case cases[] = {
        {"facing the light", {0, 0, 1}, Rgb(153, 76, 30)},
        {"facing away, flipped", {0, 0, -1}, Rgb(153, 76, 30)},
        {"zero normal, lit as facing the light", {0, 0, 0}, Rgb(153, 76, 30)},
        {"edge on: ambient only", {1, 0, 0}, Rgb(25, 12, 5)},
    };
    for (const Case& c : cases) {
        Vertex v(Vec(), Vec(1, 0.5, 0.2), 0.5, 0, 0);
        v.Normal = c.normal;
        const OWL::TColor colour = r->ShadePixel(&v);
        EXPECT_EQ(Plain(colour), c.expected) << c.name;
        EXPECT_EQ(colour.GetValue() & 0xFF000000, 0x02000000u) << c.name; // palette-relative
    }
    // Bright light is limited to 1; mode 2 uses the fixed wire colour.
    Vertex bright(Vec(), Vec(0.5, 0.5, 0.5), 3.0, 0, 0);
    bright.Normal = Vec(0, 0, 1);
    EXPECT_EQ(Plain(r->ShadePixel(&bright)), Rgb(127, 127, 127));
    r->WireColour = Vec(0, 0, 1);
    r->Mode = WireFrameFixed;
    EXPECT_EQ(Plain(r->ShadePixel(&bright)), Rgb(0, 0, 255));
}

TEST(PolygonRendererTest, FacetFillsWithDiffuseAndSpecularLight) {
    struct Case {
        const char* name;
        double diffuse;
        double specular;
        bool facingBack;
        std::uint32_t expected;
    };
    // Colour (1, 0.5, 0.25). Light, eye and normal in line: N·L = 1 and
    // N·H = 1, so c = diffuse + specular.
    const Case cases[] = {
        {"diffuse only", 0.8, 0.0, false, Rgb(204, 102, 51)},
        {"with specular", 0.5, 0.3, false, Rgb(204, 102, 51)},
        {"turned away: lit on its other side", 0.8, 0.0, true, Rgb(204, 102, 51)},
        {"limited to 1", 0.9, 0.9, false, Rgb(255, 127, 63)},
    };
    for (const Case& c : cases) {
        auto r = FrontRenderer();
        Quad quad(1.0, 1.0, Vec(1, 0.5, 0.25), c.diffuse, c.specular, c.facingBack);
        r->TransformVertexList(&quad.vertices);
        Canvas canvas(200, 200);
        r->Facet(canvas.DC(), quad.polygon.get());
        EXPECT_EQ(canvas.Pixel(100, 100), c.expected) << c.name;
        EXPECT_EQ(canvas.Pixel(100, 90), c.expected) << c.name; // the quad reaches 89 to 111
        EXPECT_EQ(canvas.Pixel(100, 87), Rgb(0, 0, 0)) << c.name;
    }
}

TEST(PolygonRendererTest, PointBufferGrowsForLargePolygons) {
    auto r = FrontRenderer();
    EXPECT_EQ(r->PointCapacity(), 64);
    VertexList ring(100);
    std::vector<Vertex*> corners;
    for (int i = 0; i < 100; ++i) {
        const double a = 2 * std::numbers::pi * i / 100;
        ring[i] = Vertex(Vec(std::cos(a), std::sin(a), 0), Vec(1, 1, 1), 1, 1, 1);
        corners.push_back(&ring[i]);
    }
    Vec white(1, 1, 1);
    TPolygon disc(100, corners.data(), white, white, 1, 0, 0, true, 1);
    Quad small(0, 1, white);
    r->TransformVertexList(&ring);
    r->TransformVertexList(&small.vertices);
    Canvas canvas(200, 200);
    r->Facet(canvas.DC(), &disc);
    EXPECT_EQ(r->PointCapacity(), 100);
    EXPECT_EQ(canvas.Pixel(100, 100), Rgb(255, 255, 255));
    r->Facet(canvas.DC(), small.polygon.get());
    EXPECT_EQ(r->PointCapacity(), 100);
}

TEST(PolygonRendererTest, CullingSkipsPolygonsTurnedAway) {
    struct Case {
        const char* name;
        bool cull;
        bool facingBack;
        bool drawn;
    };
    const Case cases[] = {
        {"facing the eye", true, false, true},
        {"turned away", true, true, false},
        {"turned away, no culling", false, true, true},
    };
    for (const Case& c : cases) {
        auto r = FrontRenderer(c.cull);
        Quad quad(0, 1, Vec(1, 1, 1), 1, 0, c.facingBack);
        PolygonList list{PolygonPtr(std::move(quad.polygon))};
        r->TransformVertexList(&quad.vertices);
        Canvas canvas(200, 200);
        r->Render(canvas.DC(), &list, FilledFacets);
        EXPECT_EQ(canvas.Pixel(100, 100) != 0, c.drawn) << c.name;
    }
    // A polygon seen exactly edge on (centre-to-eye perpendicular to its
    // normal) is drawn: here as a wire frame, a vertical line in the middle.
    auto r = FrontRenderer(true, Vec(1, 1, 1));
    VertexList side(3);
    side[0] = Vertex(Vec(0, -1, 0), Vec(1, 1, 1), 1, 1, 1);
    side[1] = Vertex(Vec(0, 1, 0), Vec(1, 1, 1), 1, 1, 1);
    side[2] = Vertex(Vec(0, 1, -2), Vec(1, 1, 1), 1, 1, 1);
    Vertex* corners[] = {&side[0], &side[1], &side[2]};
    Vec white(1, 1, 1);
    PolygonList list{std::make_shared<TPolygon>(3, corners, white, white, 1, 0, 0, true, 1)};
    r->TransformVertexList(&side);
    Canvas canvas(200, 200);
    r->Render(canvas.DC(), &list, WireFrameShaded);
    EXPECT_NE(canvas.Pixel(100, 95), 0u);
}

TEST(PolygonRendererTest, WireFrameFollowsTheOutline) {
    auto r = FrontRenderer();
    Quad quad(0, 5, Vec(0, 1, 0));
    quad.polygon->EdgeWidth = 3;
    r->TransformVertexList(&quad.vertices); // corners at 50 and 150
    PolygonList list{PolygonPtr(std::move(quad.polygon))};
    Canvas canvas(200, 200);
    r->Render(canvas.DC(), &list, WireFrameShaded);
    EXPECT_EQ(canvas.Pixel(100, 50), Rgb(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(100, 51), Rgb(0, 255, 0)); // three pixels wide
    EXPECT_EQ(canvas.Pixel(150, 100), Rgb(0, 255, 0)); // the closing side (model x = −5)
    EXPECT_EQ(canvas.Pixel(100, 100), 0u);
}

// Records the lines that DrawAxes asks for, as model positions.
class AxisRecorder : public TPolygonRenderer {
public:
    using TPolygonRenderer::TPolygonRenderer;
    void Line(OWL::TDC&, Vertex& a, Vertex& b, int width) override {
        Lines.push_back({a.Position.XYZ(), b.Position.XYZ(), width});
    }
    struct Segment {
        Vec a;
        Vec b;
        int width;
    };
    std::vector<Segment> Lines;
};

TEST(PolygonRendererTest, AxesAndTicksAtWholeMultiplesOfTheStep) {
    AxisRecorder r(TLight(Vec(0, 0, -1), Vec(1, 1, 1)), Vec(), Vec(0, 0, 10), Vec(), Vec(0, 1, 0),
                   OWL::TRect(0, 0, 200, 200), false, kQuarterTurn);
    OWL::TColor colours[3] = {OWL::TColor(255, 0, 0), OWL::TColor(0, 255, 0),
                              OWL::TColor(0, 0, 255)};
    Vec from(-2.5, 0.5, 0);
    Vec to(2, 2.7, 1);
    Canvas canvas(200, 200);
    r.DrawAxes(canvas.DC(), colours, from, to, 1.0, 2);
    // x: the axis and ticks for t = −2.5, −1.5, ..., 1.5 → −2, −1, −0, 0, 1.
    // y: the axis and ticks for t = 0.5, 1.5, 2.5 → 0, 1, 2.
    // z: the axis and ticks for t = 0, 1 → 0, 1.
    ASSERT_EQ(r.Lines.size(), 1u + 5 + 1 + 3 + 1 + 2);
    const auto& axisX = r.Lines[0];
    EXPECT_EQ(axisX.a, Vec(-2.5, 0, 0));
    EXPECT_EQ(axisX.b, Vec(2, 0, 0));
    EXPECT_EQ(axisX.width, 1);
    const double xTicks[] = {-2, -1, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        const auto& tick = r.Lines[static_cast<std::size_t>(1 + i)];
        EXPECT_EQ(tick.a, Vec(xTicks[i], 0, -0.5)) << i;
        EXPECT_EQ(tick.b, Vec(xTicks[i], 0, 0.5)) << i;
    }
    EXPECT_EQ(r.Lines[7].a, Vec(0, 0, -0.5)); // the first y tick
    EXPECT_EQ(r.Lines[9].b, Vec(0, 2, 0.5));
    EXPECT_EQ(r.Lines[11].a, Vec(-0.5, 0, 0)); // z ticks lie along x
    EXPECT_EQ(r.Lines[12].b, Vec(0.5, 0, 1));

    // A step that cannot advance draws the axes without ticks, and ends.
    r.Lines.clear();
    r.DrawAxes(canvas.DC(), colours, from, to, 0.0, 1);
    EXPECT_EQ(r.Lines.size(), 3u);
    r.Lines.clear();
    Vec bigFrom(1e9, 0, 0);
    Vec bigTo(1e9 + 1000, 0, 0);
    r.DrawAxes(canvas.DC(), colours, bigFrom, bigTo, 1.0, 1);
    EXPECT_LT(r.Lines.size(), 20u);
}

TEST(PolygonRendererTest, PrintersGetDarkerWiresAndHalfBrightEdges) {
    model3dtest::EnsureQtApp();
    const std::string path = model3dtest::OutputFolder() + "printed-wires.pdf";
    {
        OWL::TPrintDC dc(path, 72);
        dc.StartDoc("wires");
        dc.StartPage();
        auto r = std::make_unique<TPolygonRenderer>(TLight(Vec(0, 0, -1), Vec(1, 1, 1)), Vec(),
                                                    Vec(0, 0, 10), Vec(), Vec(0, 1, 0),
                                                    OWL::TRect(0, 0, 400, 400), false, kQuarterTurn);
        Quad yellow(0, 5, Vec(1, 1, 0));
        yellow.polygon->EdgeWidth = 8;
        Quad white(0, 2, Vec(1, 1, 1));
        white.polygon->EdgeWidth = 8;
        Quad facet(0, 8, Vec(0, 0, 0), 1.0);
        facet.polygon->EdgeColour = Vec(1, 1, 1);
        for (Quad* q : {&yellow, &white, &facet}) {
            r->TransformVertexList(&q->vertices);
        }
        r->Facet(dc, facet.polygon.get()); // black fill, white edge halved: grey 127
        r->WireFrame(dc, yellow.polygon.get());
        r->WireFrame(dc, white.polygon.get());
        dc.EndPage();
        dc.EndDoc();
    }
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(QString::fromStdString(path)), QPdfDocument::Error::None);
    const QSizeF points = pdf.pagePointSize(0);
    const QImage page = pdf.render(0, points.toSize()); // one pixel per device unit
    ASSERT_FALSE(page.isNull());
    const auto at = [&](int x, int y) { return page.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(200, 100), Rgb(255, 128, 64)); // the yellow square's top side, at y = 100
    EXPECT_EQ(at(200, 160), Rgb(0, 0, 0));      // the white square's top side, at y = 160
    // The facet's top edge, one unit wide at y = 40: grey, never white.
    int nearest = 255;
    for (int y = 38; y <= 42; ++y) {
        EXPECT_NE(at(200, y), Rgb(255, 255, 255));
        nearest = std::min(nearest, std::abs(static_cast<int>(at(200, y) & 0xFF) - 127));
    }
    EXPECT_LE(nearest, 2);
    page.save(QString::fromStdString(model3dtest::OutputFolder() + "printed-wires.png"));
}

TEST(PolygonRendererTest, CubeShowsItsThreeNearFaces) {
    // Seen from a corner with culling, lit from the eye: +x green, +y
    // yellow and +z magenta show; the far faces do not.
    const Vec eye(5, 4, 6);
    TPolygonRenderer r(TLight(-eye, Vec(1, 1, 1)), Vec(0.1, 0.1, 0.1), eye, Vec(), Vec(0, 1, 0),
                       OWL::TRect(0, 0, 300, 300), true, 1.02);
    std::unique_ptr<TModelObject> cube(model3dtest::MakeCube(true));
    r.TransformVertexList(cube->Vertices);
    Canvas canvas(300, 300);
    r.Render(canvas.DC(), cube.get(), FilledFacets);
    canvas.SavePng("renderer-cube-facets.png");
    const auto at = [&](const Vec& p) {
        Vertex v(p, Vec(), 1, 1, 1);
        r.Transform(v);
        return canvas.Pixel(v.Screen.x, v.Screen.y);
    };
    const auto channels = [](std::uint32_t c) {
        return std::array<bool, 3>{(c >> 16 & 0xFF) > 0, (c >> 8 & 0xFF) > 0, (c & 0xFF) > 0};
    };
    EXPECT_EQ(channels(at({1, 0, 0})), (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(channels(at({0, 1, 0})), (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(channels(at({0, 0, 1})), (std::array<bool, 3>{true, false, true}));
    // The faces differ in light: the one most square to the eye is brightest.
    EXPECT_GT(at({0, 0, 1}) >> 16 & 0xFF, at({0, 1, 0}) >> 16 & 0xFF);
    // Outside the cube the surface is untouched.
    EXPECT_EQ(canvas.Pixel(5, 5), 0u);
}

} // namespace
