// The 3D window views: painting a model into the square picture, the depth
// cue and stereo variants, the trackball and zoom with the mouse.
#include "model3d/ModelDocument.h"
#include "model3d/WindowView3D.h"
#include "platform/owl/Cursor.h"
#include "tests/model3d/ModelTestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using model3dtest::Rgb;

void ProcessEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

class WindowViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        model3dtest::EnsureQtApp();
        doc_ = std::make_unique<TModelDocument>();
    }
    void TearDown() override {
        view_.reset();
        doc_.reset();
        ProcessEvents();
    }

    // Makes and shows a view of the document at the given client size,
    // looking at the origin from `eye`, lit from the eye's side.
    template <class View>
    View& Open(int width, int height, Vec eye = Vec(0, 0, 10)) {
        auto* view = new View(*doc_);
        view_.reset(view);
        view->Attr.W = width;
        view->Attr.H = height;
        EXPECT_TRUE(view->Create());
        ProcessEvents();
        Vec lookAt;
        Vec up(0, 1, 0);
        Vec light = -eye;
        Vec ambient(0.1, 0.1, 0.1);
        view->ViewParameters(eye, lookAt, up, light, ambient);
        return *view;
    }

    static void PaintNow(T3DWindowView& view) {
        view.Invalidate(false);
        view.UpdateWindow();
    }

    static std::uint32_t At(const T3DWindowView& view, int x, int y) {
        return view.GetBackBuffer()->pixel(x, y) & 0xFFFFFF;
    }

    // Whether the colour shows within a pixel of where the model point
    // lands (a line's pixels and a rounded point may differ by one).
    static bool ShowsNear(const T3DWindowView& view, const POINT& p, std::uint32_t colour) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (At(view, p.x + dx, p.y + dy) == colour) {
                    return true;
                }
            }
        }
        return false;
    }

    static void Save(const T3DWindowView& view, const std::string& name) {
        view.GetBackBuffer()->save(QString::fromStdString(model3dtest::OutputFolder() + name));
    }

    // The window point of a model point through the view's renderer.
    static POINT Project(const T3DWindowView& view, const Vec& p) {
        Vertex v(p, Vec(), 1, 1, 1);
        view.GetRenderer()->Transform(v);
        return v.Screen;
    }

    std::unique_ptr<TModelDocument> doc_;
    std::unique_ptr<T3DWindowView> view_;
};

TEST_F(WindowViewTest, ViewNames) {
    T3DWindowView plain(*doc_);
    T3D_DepthCue_WindowView cue(*doc_);
    T3D_Stereo_WindowView stereo(*doc_);
    EXPECT_STREQ(plain.GetViewName(), "3D View");
    EXPECT_STREQ(cue.GetViewName(), "3D View");
    EXPECT_STREQ(stereo.GetViewName(), "3D Stereo View");
}

TEST_F(WindowViewTest, EmptyDocumentPaintsNothing) {
    auto& view = Open<T3DWindowView>(300, 200);
    PaintNow(view);
    // A paint of a model fills the square black: here the window keeps its
    // plain background everywhere.
    const std::uint32_t background = At(view, 0, 0);
    EXPECT_NE(background, 0u);
    for (int x = 0; x < 300; x += 10) {
        for (int y = 0; y < 200; y += 10) {
            ASSERT_EQ(At(view, x, y), background) << x << "," << y;
        }
    }
    EXPECT_EQ(view.GetRenderer(), nullptr);
}

TEST_F(WindowViewTest, FacetsFillTheSquareAndTheStripIsBlack) {
    doc_->AddObject(model3dtest::MakeCube(true));
    auto& view = Open<T3DWindowView>(300, 200, Vec(4, 3, 5));
    view.SetRenderingMode(FilledFacets);
    PaintNow(view);
    Save(view, "view-cube-facets.png");
    ASSERT_NE(view.GetRenderer(), nullptr);
    EXPECT_EQ(view.GetRenderer()->Width, 200); // the picture is the 200 × 200 square
    // Painter's order: the three near faces cover the far ones.
    const auto channels = [&](const Vec& p) {
        const POINT s = Project(view, p);
        const std::uint32_t c = At(view, s.x, s.y);
        return ((c >> 16 & 0xFF) > 0 ? 4 : 0) | ((c >> 8 & 0xFF) > 0 ? 2 : 0) | ((c & 0xFF) > 0 ? 1 : 0);
    };
    EXPECT_EQ(channels({1, 0, 0}), 2); // +x green
    EXPECT_EQ(channels({0, 1, 0}), 6); // +y yellow
    EXPECT_EQ(channels({0, 0, 1}), 5); // +z magenta
    for (int x = 200; x < 300; x += 7) {
        for (int y = 0; y < 200; y += 7) {
            ASSERT_EQ(At(view, x, y), 0u) << x << "," << y;
        }
    }
    EXPECT_EQ(At(view, 2, 2), 0u);
}

TEST_F(WindowViewTest, WireFramesAndAxes) {
    doc_->AddObject(model3dtest::MakeCube());
    auto& view = Open<T3DWindowView>(240, 240, Vec(4, 3, 5));
    OWL::TColor colours[3] = {OWL::TColor(255, 0, 0), OWL::TColor(0, 255, 0),
                              OWL::TColor(0, 0, 255)};
    Vec from(0, 0, 0);
    Vec to(2.5, 2.5, 2.5);
    view.SetupAxes(true, colours, from, to, 1.0);
    PaintNow(view);
    Save(view, "view-cube-wire-axes.png");
    // The far end of each axis lies outside the cube: it shows the axis colour.
    const POINT x = Project(view, {2.3, 0, 0});
    const POINT z = Project(view, {0, 0, 2.3});
    EXPECT_TRUE(ShowsNear(view, x, Rgb(255, 0, 0)));
    EXPECT_TRUE(ShowsNear(view, z, Rgb(0, 0, 255)));
    // A cube corner lies on the wire frame, in the lit cube colour.
    const POINT corner = Project(view, {1, 1, 1});
    EXPECT_NE(At(view, corner.x, corner.y), 0u);
    // Inside a face, away from edges and axes, stays black.
    const POINT face = Project(view, {0.5, 0.5, 1});
    EXPECT_FALSE(ShowsNear(view, face, Rgb(0, 0, 255)));
    EXPECT_EQ(At(view, face.x, face.y), 0u);
}

TEST_F(WindowViewTest, DepthCueViewFadesFarEdges) {
    std::unique_ptr<TModelObject> cube(model3dtest::MakeCube());
    for (int i = 0; i < cube->Vertices->Count; ++i) {
        cube->Vertices->Vertices[i].Colour = Vec(1, 1, 1);
    }
    doc_->AddObject(cube.release());
    auto& view = Open<T3D_DepthCue_WindowView>(200, 200);
    view.DepthCueSetup(-5, -15, 1.0, 0.2, Vec(0, 0, 0));
    PaintNow(view);
    Save(view, "view-cube-depthcue.png");
    const POINT front = Project(view, {0, 1, 1});
    const POINT back = Project(view, {0, 1, -1});
    const std::uint32_t nearGrey = At(view, front.x, front.y);
    const std::uint32_t farGrey = At(view, back.x, back.y);
    EXPECT_EQ(nearGrey & 0xFF, nearGrey >> 16); // grey: the colour itself, no lighting
    EXPECT_GT(nearGrey & 0xFF, farGrey & 0xFF);
    EXPECT_GT(farGrey & 0xFF, 0u);
}

TEST_F(WindowViewTest, StereoViewDrawsBlueAndRedPictures) {
    doc_->AddObject(model3dtest::MakeCube());
    auto& view = Open<T3D_Stereo_WindowView>(200, 200);
    view.SetRenderingMode(WireFrameFixed);
    Vec eye(0, 0, 10);
    view.EyePoint(eye); // sets the second eye ten units to the right
    EXPECT_EQ(view.GetSecondEye(), Vec(10, 0, 10));
    PaintNow(view);
    Save(view, "view-cube-stereo.png");
    ASSERT_NE(view.GetSecondRenderer(), nullptr);
    const POINT blue = Project(view, {1, 0, 1});
    EXPECT_EQ(At(view, blue.x, blue.y), Rgb(0, 0, 255));
    Vertex v(Vec(-1, 0, 1), Vec(), 1, 1, 1);
    view.GetSecondRenderer()->Transform(v);
    EXPECT_EQ(At(view, v.Screen.x, v.Screen.y), Rgb(255, 0, 0));
}

TEST_F(WindowViewTest, StereoSecondEyeWaitsForTheNextEyePoint) {
    auto& view = Open<T3D_Stereo_WindowView>(100, 100);
    Vec eye(0, 0, 10);
    view.EyePoint(eye);
    view.SetRenderingMode(WireFrameFixed);
    EXPECT_EQ(view.GetSecondEye(), Vec(0, 0, 0));
    view.EyePoint(eye);
    EXPECT_EQ(view.GetSecondEye(), Vec(10, 0, 10));
}

TEST_F(WindowViewTest, ResizingRebuildsTheRenderer) {
    doc_->AddObject(model3dtest::MakeCube());
    auto& view = Open<T3DWindowView>(200, 200);
    PaintNow(view);
    ASSERT_NE(view.GetRenderer(), nullptr);
    view.MoveWindow(0, 0, 120, 160, true);
    ProcessEvents();
    EXPECT_FALSE(view.IsRendererValid());
    PaintNow(view);
    ASSERT_NE(view.GetRenderer(), nullptr);
    EXPECT_EQ(view.GetRenderer()->Width, 120);
}

TEST_F(WindowViewTest, RightClickZoomsByATenth) {
    auto& view = Open<T3DWindowView>(100, 100);
    const double tenth = 0.1f; // a tenth in single precision
    view.EvRButtonDown(0, OWL::TPoint(10, 10));
    const double nearer = 10 - 10 * tenth;
    EXPECT_DOUBLE_EQ(view.GetEye().z, nearer);
    view.EvRButtonDown(MK_SHIFT, OWL::TPoint(10, 10)); // away by a tenth of the distance
    EXPECT_DOUBLE_EQ(view.GetEye().z, nearer + nearer * tenth);
    EXPECT_EQ(view.GetEye().x, 0.0);
}

TEST_F(WindowViewTest, TrackballHoverDragAndLeave) {
    doc_->AddObject(model3dtest::MakeCube());
    auto& view = Open<T3DWindowView>(200, 200);
    view.SetTrackball(Vec(), 3.0);
    PaintNow(view);
    // The edge point is the radius along the first row of the view
    // transform (scaled by cot(0.51)), seen from 10 units: 3 · cot² · 100 / 10.
    const double cot = 1 / std::tan(0.51);
    const int r2 = view.GetTrackballPixelRadiusSquared();
    EXPECT_NEAR(std::sqrt(r2), 3 * cot * cot * 100 / 10.0, 1.0);

    view.EvMouseMove(0, OWL::TPoint(100, 100));
    EXPECT_TRUE(view.IsHandShown());
    EXPECT_EQ(win::CursorId(GetCursor()), 32649);
    view.EvMouseMove(0, OWL::TPoint(199, 199)); // outside the circle
    EXPECT_FALSE(view.IsHandShown());
    EXPECT_EQ(win::CursorId(GetCursor()), 32512);

    view.EvMouseMove(0, OWL::TPoint(100, 100));
    view.EvLButtonDown(0, OWL::TPoint(100, 100));
    ASSERT_TRUE(view.IsDragging());
    const double distance = (view.GetEye() - view.GetLookAt()).Length();
    view.EvMouseMove(0, OWL::TPoint(101, 100));
    const Vec turned = view.GetEye();
    EXPECT_GT((turned - Vec(0, 0, 10)).Length(), 0.1);
    EXPECT_NEAR((turned - view.GetLookAt()).Length(), distance, 1e-9); // about the centre
    EXPECT_NEAR(turned.y, 0.0, 1e-9); // a horizontal drag turns about the vertical
    PaintNow(view);

    // Outside the client area nothing turns; back inside it turns again.
    view.EvMouseMove(0, OWL::TPoint(250, 100));
    EXPECT_EQ(view.GetEye(), turned);
    view.EvMouseMove(0, OWL::TPoint(102, 100));
    EXPECT_NE(view.GetEye(), turned);
    view.EvLButtonUp(0, OWL::TPoint(102, 100));
    EXPECT_FALSE(view.IsDragging());
}

TEST_F(WindowViewTest, TrackballRefusesToTurnOntoTheUpVector) {
    // Starting 20 degrees from the up vector, drag one pixel at a time
    // downwards and then upwards: one way the eye climbs towards the up
    // vector and stops short of it (turns refused, the point still moving).
    doc_->AddObject(model3dtest::MakeCube());
    const double start = 20 * std::numbers::pi / 180;
    int refused = 0;
    for (const int direction : {1, -1}) {
        Vec eye(0, 10 * std::cos(start), 10 * std::sin(start));
        auto& view = Open<T3DWindowView>(200, 200, eye);
        view.SetTrackball(Vec(), 60.0);
        PaintNow(view);
        view.EvMouseMove(0, OWL::TPoint(100, 100));
        view.EvLButtonDown(0, OWL::TPoint(100, 100));
        ASSERT_TRUE(view.IsDragging());
        for (int step = 1; step <= 60; ++step) {
            const Vec before = view.GetEye();
            view.EvMouseMove(0, OWL::TPoint(100, 100 + direction * step));
            const Vec after = view.GetEye();
            const double cosine = std::fabs((after - view.GetLookAt()).Normalize().Dot(Vec(0, 1, 0)));
            ASSERT_LT(cosine, 0.995) << step;
            refused += after == before;
        }
        view.EvLButtonUp(0, OWL::TPoint(100, 100));
    }
    EXPECT_GT(refused, 10);
}

} // namespace

#include <QPdfDocument>

namespace {

TEST_F(WindowViewTest, PrintsOnWhiteWithoutAnOffScreenPicture) {
    doc_->AddObject(model3dtest::MakeCube(true));
    auto& view = Open<T3DWindowView>(200, 200, Vec(4, 3, 5));
    view.SetRenderingMode(FilledFacets);
    const std::string path = model3dtest::OutputFolder() + "view-cube-printed.pdf";
    {
        OWL::TPrintDC dc(path, 72);
        dc.StartDoc("cube");
        dc.StartPage();
        // The page mapping the print loop sets: 400 units square, one per point.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(OWL::TSize(400, 400));
        dc.SetViewportExt(OWL::TSize(400, 400));
        OWL::TRect all(0, 0, 400, 400);
        view.Paint(dc, false, all);
        dc.EndPage();
        dc.EndDoc();
    }
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(QString::fromStdString(path)), QPdfDocument::Error::None);
    const QImage page = pdf.render(0, pdf.pagePointSize(0).toSize());
    page.save(QString::fromStdString(model3dtest::OutputFolder() + "view-cube-printed.png"));
    ASSERT_NE(view.GetRenderer(), nullptr);
    EXPECT_EQ(view.GetRenderer()->Width, 400);
    const auto at = [&](const Vec& p) {
        Vertex v(p, Vec(), 1, 1, 1);
        view.GetRenderer()->Transform(v);
        return page.pixel(v.Screen.x, v.Screen.y) & 0xFFFFFF;
    };
    EXPECT_EQ(page.pixel(5, 5) & 0xFFFFFF, Rgb(255, 255, 255)); // white, not black
    const std::uint32_t front = at({0, 0, 1});
    EXPECT_GT(front >> 16 & 0xFF, 100u); // magenta
    EXPECT_EQ(front >> 8 & 0xFF, 0u);
    EXPECT_GT(front & 0xFF, 100u);
}

} // namespace
