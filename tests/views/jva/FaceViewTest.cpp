/*
 * Checks that TFaceView turns the jaw's opening into one of the frames 0 to 7 and the vibration of
 * each joint into a coloured circle. The plain tests call the static arithmetic directly, without
 * a window. The fixture tests open a made-up recording in a real window, move to a position with
 * UpdateDisplay, repaint, and then compare the view's reported state with pixels of what it drew.
 * That order matters: state and pixels are read after the Repaint that follows a move.
 */
#include "views/jva/FaceView.h"

#include "tests/views/jva/ZoomTestSupport.h"

#include "views/jva/FaceArtwork.h"
#include "views/jva/JVAViewModule.h"

#include "docview/DisplaySettings.h"

#include <QImage>

#include <cmath>
#include <limits>

namespace {

using jvazoomtest::Burst;
using jvazoomtest::JVARecordingOptions;

// The opening's share of the span is scaled to the 7 steps between the frames and rounded to the
// nearest one. Out-of-range, zero-span and NaN input has to end in a valid frame, because the
// result selects a picture.
TEST(FaceFrameTest, TheOpeningPicksTheFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double opening;
        double span;
        int frame;
    } cases[] = {
        {0.0, 20.0, 0},  {20.0, 20.0, 7}, {10.0, 20.0, 4}, // 0.5 x 7 + 0.5 = 4
        {40.0, 20.0, 7},                                   // capped at the widest frame
        {-5.0, 20.0, 0},                                   // below the closed position
        {0.0, 0.0, 0},                                     // a jaw that never moves: no 0 / 0
        {3.0, 0.0, 0},   {nan, 20.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TFaceView::FrameIndex(c.opening, c.span), c.frame)
            << c.opening << " of " << c.span;
    }
}

// The inset is taken off every side, so 20 of a 40-pixel box leaves no circle. It shrinks in
// proportion to the vibration: 0.05 is half of 0.1, so half of the 20 remains, which is 10. From
// 0.1 upwards the inset stays 0.
TEST(FaceFrameTest, TheCircleFillsItsBoxFromATenthOfFullVibration) {
    EXPECT_EQ(TFaceView::CircleInset(40, 0.0), 20); // no vibration: nothing left
    EXPECT_EQ(TFaceView::CircleInset(40, 0.1), 0);
    EXPECT_EQ(TFaceView::CircleInset(40, 0.9), 0);
    EXPECT_EQ(TFaceView::CircleInset(40, 0.05), 10);
}

class FaceViewTest : public jvazoomtest::JVAViewTest {
protected:
    TFaceView* Open(const JVARecordingOptions& options, int width = 400, int height = 480) {
        TDataDocument& document = OpenDocument(options);
        auto* view = new TFaceView(document);
        ShowView(*view, "Animation", width, height);
        Repaint(*view);
        return view;
    }
    // A pixel of the face picture at a point of the unscaled bitmap.
    static OWL::TColor PicturePixel(const TFaceView& view, int x, int y) {
        // One factor serves both axes because the picture keeps its shape. The picture's top left
        // is taken to be the window's origin, so no offset is added.
        const double s = static_cast<double>(view.PictureBox().Width) / clyjvavw::kFaceBitmapWidth;
        return Pixel(view, static_cast<int>(x * s), static_cast<int>(y * s));
    }
    // The open mouth is recognised as a dark red. The green and blue limits are what keep the
    // lighter skin from matching.
    static bool IsMouth(OWL::TColor c) { return c.Red() < 140 && c.Green() < 60 && c.Blue() < 60; }
    static OWL::TColor Centre(const TFaceView& view, const TFaceView::Box& box) {
        return Pixel(view, box.X + box.Width / 2, box.Y + box.Height / 2);
    }
};

TEST_F(FaceViewTest, TheMouthIsClosedAtTheStartAndWidestAtTheLargestOpening) {
    JVARecordingOptions options;
    TFaceView* view = Open(options);
    EXPECT_EQ(view->GetViewName(), std::string("Animation"));
    EXPECT_GT(view->OpeningSpan(), 0.0);
    EXPECT_EQ(view->ShownFrame(), 0);
    // Frame 0 shows a closed mouth: skin where the open mouth would be.
    EXPECT_FALSE(IsMouth(PicturePixel(*view, 100, 168)));
    jvazoomtest::SaveJVAPng(*view, "face-closed.png");

    view->UpdateDisplay(static_cast<int>(options.frames / 2));
    Repaint(*view);
    EXPECT_EQ(view->ShownFrame(), 7);
    EXPECT_TRUE(IsMouth(PicturePixel(*view, 100, 168)));
    jvazoomtest::SaveJVAPng(*view, "face-open.png");
}

// With a span of 0 the opening cannot be divided by it, so the view must stay on frame 0 even at a
// position where a moving jaw would be open.
TEST_F(FaceViewTest, AStillJawHasNoSpanAndShowsTheClosedFace) {
    JVARecordingOptions options;
    options.stillJaw = true;
    TFaceView* view = Open(options);
    EXPECT_EQ(view->OpeningSpan(), 0.0);
    view->UpdateDisplay(4000);
    Repaint(*view);
    EXPECT_EQ(view->ShownFrame(), 0);
}

TEST_F(FaceViewTest, TheJointCirclesGrowWithTheVibrationAndTurnRedWhileOpen) {
    JVARecordingOptions options;
    // A left-joint burst at the widest opening, a right-joint burst while
    // the jaw has nearly closed again.
    options.bursts = {Burst{11, 3900, 200, 200.0, 0.3, false},
                      Burst{8, 7800, 150, 200.0, 0.3, false}};
    TFaceView* view = Open(options);
    // Far from both bursts: no vibration, no circles.
    view->UpdateDisplay(2000);
    Repaint(*view);
    EXPECT_LT(view->LeftAmplitude(), 0.01);
    // The face without a circle is the reference for two later checks: the red circle must have
    // less green than it, and the same spot must return to exactly this colour once the vibration
    // is over.
    const OWL::TColor plainLeft = Centre(*view, view->LeftJointBox());

    // Position 4000 lies in the middle of the left burst, which runs from 3900 to 4100, and
    // outside the right one, so only the left amplitude may rise.
    view->UpdateDisplay(4000);
    Repaint(*view);
    EXPECT_GE(view->LeftAmplitude(), 0.1);
    EXPECT_LT(view->RightAmplitude(), 0.01);
    EXPECT_TRUE(view->ShownOpening());
    const OWL::TColor red = Centre(*view, view->LeftJointBox());
    EXPECT_GT(red.Red(), 200);
    EXPECT_LT(red.Green(), plainLeft.Green());
    jvazoomtest::SaveJVAPng(*view, "face-left-vibration.png");

    view->UpdateDisplay(7850);
    Repaint(*view);
    EXPECT_GE(view->RightAmplitude(), 0.1);
    EXPECT_FALSE(view->ShownOpening()); // closing and nearly closed
    const OWL::TColor green = Centre(*view, view->RightJointBox());
    EXPECT_GT(green.Green(), 200);
    EXPECT_LT(green.Red(), 200);
    // The left circle has gone.
    EXPECT_EQ(Centre(*view, view->LeftJointBox()), plainLeft);
    jvazoomtest::SaveJVAPng(*view, "face-right-vibration.png");
}

// At the last frame there is no room after the position for a full window, yet the short burst
// just before the end must still be measured. Position 0 is the opposite edge.
TEST_F(FaceViewTest, AVibrationNearTheEndUsesAShortenedWindow) {
    JVARecordingOptions options;
    options.bursts = {Burst{11, 7990, 10, 200.0, 0.3, false}};
    TFaceView* view = Open(options);
    view->UpdateDisplay(static_cast<int>(options.frames - 1));
    Repaint(*view);
    EXPECT_GT(view->LeftAmplitude(), 0.0);
    view->UpdateDisplay(0);
    Repaint(*view);
    EXPECT_FALSE(std::isnan(view->LeftAmplitude())); // a window clipped at the start
    EXPECT_LT(view->LeftAmplitude(), 0.01);
}

TEST_F(FaceViewTest, ATallNarrowWindowScalesThePictureByItsWidth) {
    TFaceView* view = Open(JVARecordingOptions{}, 200, 600);
    const TFaceView::Box& picture = view->PictureBox();
    EXPECT_EQ(picture.Width, 200);
    // The height follows from the width: 200 x 480 / 400 = 240, the same shape that fills the
    // default 400 x 480 window. Row 250 is therefore just below the picture.
    EXPECT_EQ(picture.Height, 240);
    // Below the picture: the window's background, no picture.
    EXPECT_EQ(Pixel(*view, 100, 250), Pixel(*view, 199, 599));
    EXPECT_NE(Pixel(*view, 100, 250), Pixel(*view, 2, 2));
    jvazoomtest::SaveJVAPng(*view, "face-narrow.png");
}

TEST_F(FaceViewTest, AFemalePatientGetsTheFemaleFaces) {
    FemalePatient(true);
    TFaceView* view = Open(JVARecordingOptions{});
    // The setting is shared, so it is put back as soon as the view has been opened and painted,
    // before any assertion can leave the test early.
    FemalePatient(false);
    // Long hair beside the cheek, where the male face has the backdrop.
    const std::vector<BYTE> femaleFile = clyjvavw::FacePictureFile(true, 0);
    const std::vector<BYTE> maleFile = clyjvavw::FacePictureFile(false, 0);
    const QImage female = QImage::fromData(femaleFile.data(), static_cast<int>(femaleFile.size()));
    const QImage male = QImage::fromData(maleFile.data(), static_cast<int>(maleFile.size()));
    ASSERT_FALSE(female.isNull());
    // The chosen point must differ between the two pictures, otherwise the comparison with the
    // screen could not tell which one was drawn.
    ASSERT_NE(female.pixel(40, 170), male.pixel(40, 170));
    const QRgb shown = female.pixel(40, 170);
    EXPECT_EQ(PicturePixel(*view, 40, 170), OWL::TColor(qRed(shown), qGreen(shown), qBlue(shown)));
    jvazoomtest::SaveJVAPng(*view, "face-female.png");
}

} // namespace
