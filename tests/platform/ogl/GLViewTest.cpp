// The OpenGL view window: the scene's frame shows in the window, a drag
// turns the camera, and the camera can be placed by distance, pan and tilt.

#include "SquareScene.h"
#include "tests/platform/ogl/OglTestSupport.h"

#include "platform/ogl/GLView.h"
#include "platform/ogl/RenderContext.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Printer.h"
#include "platform/win/MessageBox.h"
#include "tests/support/PdfPages.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using ogltest::At;
using ogltest::Near;
using ogltest::Rgb;

namespace {

class SquareView : public TGLView {
public:
    explicit SquareView(OWL::TDocument& doc) : TGLView(doc, nullptr) {
        Attr.W = 200;
        Attr.H = 100;
    }
    ~SquareView() override { Destroy(); }
    OGL* GetScene() override { return &Scene; }
    SquareScene Scene;
};

TEST(GLView, ShowsTheSceneInTheWindow) {
    OWL::TDocument doc;
    SquareView view(doc);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.HasRenderingContext());
    view.Invalidate(false);
    view.UpdateWindow();
    const QImage* buffer = view.GetBackBuffer();
    ASSERT_TRUE(buffer);
    const QImage shown = buffer->convertToFormat(QImage::Format_RGB32);
    ogltest::Keep(shown, "ogl-view.png");
    const int cx = shown.width() / 2;
    const int cy = shown.height() / 2;
    EXPECT_TRUE(Near(At(shown, cx, cy), Rgb(255, 0, 0)));
    EXPECT_TRUE(Near(At(shown, 1, 1), Rgb(0, 0, 128)));
}

TEST(GLView, DragTurnsTheCameraAboutTheLookAtPoint) {
    OWL::TDocument doc;
    SquareView view(doc);
    ASSERT_TRUE(view.Create());
    const OWL::TRect client = view.GetClientRect();
    const OWL::TPoint centre(client.Width() / 2, client.Height() / 2);
    view.EvLButtonDown(0, centre);
    view.EvMouseMove(MK_LBUTTON, OWL::TPoint(centre.x + 20, centre.y));
    view.EvLButtonUp(0, OWL::TPoint(centre.x + 20, centre.y));
    const Vec eye = view.Scene.GetEyePoint();
    EXPECT_LT(eye.x, -1.0);
    EXPECT_NEAR(eye.Length(), 10.0, 1e-9);
    // Moving without the button pressed changes nothing.
    view.EvMouseMove(0, OWL::TPoint(centre.x - 30, centre.y));
    EXPECT_NEAR(view.Scene.GetEyePoint().x, eye.x, 1e-12);
}

TEST(GLView, CameraByDistancePanAndTilt) {
    OWL::TDocument doc;
    SquareView view(doc);
    view.Scene.SetLookAt(Vec(0.0, 1.0, 0.0));
    view.SetDistance(4.0f);
    view.SetCameraPosition(90.0f, 0.0f);
    const Vec side = view.Scene.GetEyePoint();
    EXPECT_NEAR(side.x, 4.0, 1e-6);
    EXPECT_NEAR(side.y, 1.0, 1e-6);
    EXPECT_NEAR(side.z, 0.0, 1e-6);
    view.SetCameraPosition(0.0f, 30.0f);
    const Vec raised = view.Scene.GetEyePoint();
    EXPECT_NEAR(raised.y, 1.0 + 2.0, 1e-6);
    EXPECT_NEAR(raised.z, 4.0 * std::cos(M_PI / 6), 1e-6);
}

TEST(GLView, CopyPutsTheSceneOnTheClipboard) {
    OWL::TDocument doc;
    SquareView view(doc);
    ASSERT_TRUE(view.Create());
    view.CmCopy();
    OWL::TClipboard clipboard(view.GetHandle());
    ASSERT_TRUE(clipboard);
    auto* picture = static_cast<HBITMAP>(clipboard.GetClipboardData(CF_BITMAP));
    ASSERT_TRUE(picture);
    const QImage copy = ogltest::ImageOf(picture);
    EXPECT_TRUE(Near(At(copy, copy.width() / 2, copy.height() / 2), Rgb(255, 0, 0)));
    // Copies are drawn for paper: white around the square.
    EXPECT_TRUE(Near(At(copy, 1, 1), Rgb(255, 255, 255)));
}

} // namespace

namespace {

TEST(GLView, WithoutOpenGLTheViewSaysSoOnceAndGoesOn) {
    win::MessageBoxRecorder boxes;
    ogl::AllowRendering(false);
    OWL::TDocument doc;
    SquareView view(doc);
    const bool created = view.Create();
    ogl::AllowRendering(true);
    ASSERT_TRUE(created);
    EXPECT_FALSE(view.HasRenderingContext());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "OpenGL Error");
    // Painting, sizing, dragging and copying do nothing more and say
    // nothing more.
    view.Invalidate(false);
    view.UpdateWindow();
    view.MoveWindow(0, 0, 300, 150);
    view.EvLButtonDown(0, OWL::TPoint(10, 10));
    view.EvMouseMove(MK_LBUTTON, OWL::TPoint(40, 10));
    view.EvLButtonUp(0, OWL::TPoint(40, 10));
    view.CmCopy();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

} // namespace

// A printout maps the view's client area onto its region of the page: the
// scene fills that region, not a client-sized corner of it.
TEST(GLView, APrintoutScalesTheSceneToItsRegion) {
    OWL::TDocument doc;
    SquareView view(doc);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.HasRenderingContext());
    const auto pdf = ogltest::OutputFolder() / "ogl-view-printout.pdf";
    OWL::TPrinter printer;
    printer.SetOutputFile(pdf.string());
    printer.SetPage(210.0, 297.0, 150); // A4: the 2:1 view fills the width and the top 620 rows
    OWL::TWindowPrintout printout("3D view", &view);
    ASSERT_TRUE(printer.Print(nullptr, printout)) << printer.GetErrorText();

    // At 30 dots per inch the page is 248 x 351 and the view's region the
    // top 124 rows: navy around a red square in its middle, white below.
    const auto pages = calytest::RasterisePdf(pdf, 30, ogltest::OutputFolder() / "ogl-view-printout");
    ASSERT_EQ(pages.size(), 1u);
    const QImage page = pages[0].convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(Near(At(page, 124, 62), Rgb(255, 0, 0)));
    EXPECT_TRUE(Near(At(page, 5, 5), Rgb(0, 0, 128)));
    EXPECT_TRUE(Near(At(page, 240, 115), Rgb(0, 0, 128)));
    EXPECT_EQ(calytest::InkIn(page, QRect(0, 130, 248, 221)), 0);
}
