// The skull scene: the jaw transform against hand-computed values (rest,
// widest opening, a 10-degree hinge opening from recorded rotations, the
// lateral pivot), degenerate geometry without NaN, the EMG indicators, and
// pictures of the fixture skull at rest and open, with indicators, filled
// and in lines, probed by pixel.

#include "tests/platform/ogl/OglTestSupport.h"
#include "tests/views/egn/EgnTestSupport.h"
#include "tests/views/egn/SkullTestSupport.h"

#include "docview/DisplaySettings.h"
#include "platform/ogl/RenderContext.h"
#include "views/egn/SkullDocument.h"
#include "views/egn/SkullScene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Scene units per model millimetre for the fixture skull: its largest extent is scaled to exactly
// one unit.
constexpr double kScale = 1.0 / skulltest::kFixtureLargestExtent;
constexpr int kSize = 400;

double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

// Compares component by component, so a failure names the axis that is off. The default tolerance
// leaves room only for rounding in double arithmetic.
void ExpectNear(const Vec& actual, const Vec& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class SkullSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }

    // A failed ASSERT here makes gtest skip the test body but still run TearDown, which copes with
    // empty pointers. The Document pointer is set before Create, ResizeScene and InitScene, so the
    // model is in reach when InitScene works out the scale.
    void SetUp() override {
        ASSERT_TRUE(ogl::RenderingAvailable());
        Doc = std::make_unique<T3D_Skull_Document>();
        Scene = std::make_unique<TSkullScene>();
        Scene->Document = Doc.get();
        ASSERT_TRUE(Scene->Create(nullptr));
        ASSERT_TRUE(Scene->ResizeScene(kSize, kSize));
        ASSERT_TRUE(Scene->InitScene());
    }
    void TearDown() override {
        // The scene holds a raw pointer to the document, so it has to go first; the other order
        // would leave it pointing at a destroyed object.
        Scene.reset();
        Doc.reset();
    }

    // Takes both vectors by value so that callers can pass temporaries while Animate receives
    // named variables.
    void Place(Vec position, Vec rotation = Vec()) { Scene->Animate(position, rotation); }

    // Renders with the current placement and reads the picture back from the scene's own context.
    // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; after a failed render the image is still returned. A PNG is written only
    // when a name is given.
    QImage Frame(const char* name = nullptr) {
        EXPECT_TRUE(Scene->RenderScene());
        QImage image = ogltest::ImageOf(*Scene->GetContext());
        if (name) {
            egntest::SavePng(image, name);
        }
        return image;
    }

    // Where a scene point shows in the last frame (top row 0).
    QPoint WindowPoint(const Vec& p) {
        // ProjectedPoint is handed no camera, so it depends on the current OpenGL state. The
        // context must be current and the camera set up first, or the point would be projected
        // with whatever matrices were left behind.
        EXPECT_TRUE(Scene->MakeCurrent());
        Scene->SetupCamera();
        return ogltest::ProjectedPoint(p.x, p.y, p.z);
    }

    // A model point (mm) of the jaw as the current placement draws it.
    QPoint JawPoint(const Vec& millimetres) {
        // Scaling comes before the matrix because the jaw matrix works in scene units: its pivots
        // and shifts are already multiplied by the model scale. The result follows the latest
        // Place, so a point needed for the rest position must be computed before the jaw is
        // opened.
        return WindowPoint(Scene->JawMatrix().Apply(millimetres * Scene->GetModelScale()));
    }

    static std::uint32_t Background() {
        const OWL::TColor c = GetBackgroundColor();
        return ogltest::Rgb(c.Red(), c.Green(), c.Blue());
    }
    // The tolerance of 4 absorbs small rounding in the colour read back from the frame.
    static bool IsBackground(const QImage& image, QPoint at) {
        return ogltest::Near(ogltest::At(image, at.x(), at.y()), Background(), 4);
    }

    // As a member it is constructed before SetUp creates the document, and it is destroyed after
    // TearDown has released document and scene, so the fixture models stay in place for the whole
    // test.
    skulltest::ModelScope Models;
    std::unique_ptr<T3D_Skull_Document> Doc;
    std::unique_ptr<TSkullScene> Scene;
};

// ---- The jaw transform ------------------------------------------------------------------

TEST_F(SkullSceneTest, AtRestTheJawIsOnlyLiftedTwoMillimetres) {
    EXPECT_NEAR(Scene->GetModelScale(), kScale, 1e-9);
    // The exponent is log2(1 / 0.8), so that half the opening gives 0.5 ^ 0.3219281 = 0.8 of the
    // full condyle factor.
    EXPECT_NEAR(Scene->GetOpeningExponent(), 0.3219281, 1e-6);
    Place(Vec());
    const TJawMotion m = Scene->ComputeJawMotion();
    EXPECT_EQ(m.K, 0.0);
    ExpectNear(m.CondyleShift, Vec());
    ExpectNear(m.JawShift, Vec(0, 2, 0));
    EXPECT_EQ(m.OpeningAngle, 0.0);
    EXPECT_EQ(m.LateralAngle, 0.0);
    const double s = Scene->GetModelScale();
    // A sideways position of exactly 0 falls to the negative side of the hinge axis. With a
    // lateral angle of 0 the choice of pivot does not move the jaw.
    ExpectNear(m.LateralPivot, -skulltest::kDetailedHingeAxis * s); // P.x = 0
    const Vec chin(0, -60, 70);
    // The shifts in TJawMotion are in millimetres while the matrix takes and gives scene units.
    // The 2 mm lift therefore shows as 2 * s after Apply.
    ExpectNear(m.Matrix.Apply(chin * s), (chin + Vec(0, 2, 0)) * s);
}

TEST_F(SkullSceneTest, MoveJawMultipliesTheJawMatrixOntoTheCurrentMatrix) {
    Doc->MaxOpenPosition = Vec(2, 20, 10);
    Place(Vec(3, -12, 4));
    ASSERT_TRUE(Scene->MakeCurrent());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A matrix other than the identity is loaded first, to tell multiplying from replacing, and
    // translation times jaw from jaw times translation.
    glTranslated(0.5, 0, 0);
    Scene->MoveJaw();
    GLdouble gl[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, gl);
    const TSkullMatrix expected = TSkullMatrix::Translation(Vec(0.5, 0, 0)) * Scene->JawMatrix();
    // OpenGL returns the matrix column by column, so comparing index by index also fixes the
    // storage order of TSkullMatrix::m. The wider tolerance allows for an implementation that
    // keeps its matrices in single precision.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(gl[i], expected.m[i], 1e-6) << i;
    }
}

TEST_F(SkullSceneTest, TheWidestAndHalfOpeningsMoveTheCondylesAsTheirFactorSays) {
    Doc->MaxOpenPosition = Vec(0, 20, 10); // ymax 20, zmax 10
    const double s = Scene->GetModelScale();
    Place(Vec(0, -20, 0));
    TJawMotion m = Scene->ComputeJawMotion();
    // At the widest opening the factor K reaches its full value of -0.15. The condyle shift is K
    // times (ymax + 2, zmax - 1), here 22 and 9, which gives -3.3 mm down and -1.35 mm back.
    EXPECT_NEAR(m.K, -0.15, 1e-12);
    ExpectNear(m.CondyleShift, Vec(0, 22 * -0.15, 9 * -0.15));
    ExpectNear(m.JawShift, Vec(0, -0.15 * 20 + 2, 0));
    // The opening pivot travels with the condyles: the hinge pivot is shifted in millimetres first
    // and then scaled.
    ExpectNear(m.OpeningPivot, (skulltest::kDetailedHingePivot + Vec(0, -3.3, -1.35)) * s);
    // No rotation data: the angle from the magnet's lever (80 mm).
    EXPECT_NEAR(m.OpeningAngle, std::atan((-20 + 3.3) / 80.0), 1e-12);
    // Half the opening gives 80 % of the condyle travel.
    Place(Vec(0, -10, 0));
    m = Scene->ComputeJawMotion();
    // -0.15 * 0.5 ^ 0.3219281 = -0.15 * 0.8 = -0.12. The tolerance is wider than above because the
    // power gives 0.8 only approximately.
    EXPECT_NEAR(m.K, -0.12, 1e-6);
    EXPECT_TRUE(m.Matrix.IsFinite());
}

TEST_F(SkullSceneTest, ARecordedTenDegreeOpeningTurnsTheChinDownByTenDegreesAboutTheHinge) {
    Doc->HasRotationData = true;
    // The recording holds an opening as a negative sagittal rotation.
    Vec rotation = TSkullScene::JawRotationFromChannels(0.0, 0.0, -10.0);
    // The position stays at zero, so K is 0 and the hinge pivot is not shifted. What is left is
    // the 2 mm lift and the recorded rotation.
    Vec position;
    Scene->Animate(position, rotation);
    const TJawMotion m = Scene->ComputeJawMotion();
    const double s = Scene->GetModelScale();
    EXPECT_NEAR(m.OpeningAngle, Radians(-10), 1e-12);
    ExpectNear(m.OpeningPivot, skulltest::kDetailedHingePivot * s);
    ExpectNear(m.OpeningAxis, Vec(1, 0, 0));

    // By hand: the chin lifted 2 mm, then turned 10 degrees about the
    // hinge line through the pivot, front going down.
    const Vec chin = Vec(0, -60, 70) * s;
    const Vec lifted = chin + Vec(0, 2, 0) * s;
    const Vec e = skulltest::kDetailedHingePivot * s;
    const double c = std::cos(Radians(10));
    const double sn = std::sin(Radians(10));
    // This is a right-handed turn of +10 degrees about the x axis, although OpeningAngle is -10:
    // the matrix turns against the sign of the stored angle. The chin lies in front of the pivot,
    // so the term with lifted.z - e.z lowers y.
    const Vec expected(lifted.x, e.y + (lifted.y - e.y) * c - (lifted.z - e.z) * sn,
                       e.z + (lifted.y - e.y) * sn + (lifted.z - e.z) * c);
    const Vec moved = m.Matrix.Apply(chin);
    ExpectNear(moved, expected);
    // The arc: same distance from the pivot, a chord of 2 r sin 5 degrees,
    // and the chin goes down.
    const double r = (lifted - e).Length();
    EXPECT_NEAR((moved - e).Length(), r, 1e-12);
    // The chord formula needs r measured in the plane of the turn, which holds only while chin and
    // pivot have the same x. A chin point off the midline would need the x difference left out of
    // r.
    EXPECT_NEAR((moved - lifted).Length(), 2 * r * std::sin(Radians(5)), 1e-12);
    EXPECT_LT(moved.y, lifted.y);
}

TEST_F(SkullSceneTest, TheLateralPivotIsTheCondyleOnTheSideTheJawMovesTo) {
    const double s = Scene->GetModelScale();
    const Vec h = skulltest::kDetailedHingeAxis;
    // The angle is the arctangent of the sideways position over 100 mm, so 5 mm gives about 2.86
    // degrees. The middle case pins down which pivot is used when there is no sideways movement.
    struct Case {
        double x;
        Vec pivot;
        double angle;
    } cases[] = {
        {5.0, h * s, std::atan(5.0 / 100.0)},
        {0.0, -h * s, 0.0},
        {-5.0, -h * s, std::atan(-5.0 / 100.0)},
    };
    for (const Case& c : cases) {
        Place(Vec(c.x, 0, 0));
        const TJawMotion m = Scene->ComputeJawMotion();
        ExpectNear(m.LateralPivot, c.pivot);
        EXPECT_NEAR(m.LateralAngle, c.angle, 1e-12) << c.x;
        // The chin swings towards the side of the movement.
        const Vec chin = m.Matrix.Apply(Vec(0, -60, 70) * s);
        // The two comparisons together cover all three cases: at x = 0 both must be false, which
        // keeps the chin within 1e-12 of the midline.
        EXPECT_EQ(chin.x > 1e-12, c.x > 0) << c.x;
        EXPECT_EQ(chin.x < -1e-12, c.x < 0) << c.x;
    }
}

TEST_F(SkullSceneTest, WithRotationDataTheAnglesComeFromTheRotationAndPositionOnlyShifts) {
    Doc->HasRotationData = true;
    Doc->MaxOpenPosition = Vec(0, 20, 10);
    // The position points to positive x while the lateral angle is negative. That separates the
    // two sources: the pivot side must follow the position, the angle the rotation.
    Place(Vec(3, -8, -2), Vec(0.1, -0.05, 0.7));
    const TJawMotion m = Scene->ComputeJawMotion();
    // Exact comparison is intended: recorded angles are handed through without any arithmetic.
    EXPECT_EQ(m.OpeningAngle, 0.1);
    EXPECT_EQ(m.LateralAngle, -0.05);
    EXPECT_EQ(m.JawShift.z, 0.0); // backward positions do not shift the jaw
    // K is not zero here, yet the pivot is the plain scaled hinge axis. Unlike the opening pivot,
    // the lateral pivot does not take on the condyle shift.
    ExpectNear(m.LateralPivot, skulltest::kDetailedHingeAxis * Scene->GetModelScale());
    EXPECT_LT(m.K, 0.0);
}

TEST_F(SkullSceneTest, RotationChannelsInDegreesBecomeRadiansOnTheirAxes) {
    // The channels arrive as frontal, horizontal, sagittal and land on z, y, x, so the order is
    // reversed as well as converted. Swapping two arguments would still compile.
    const Vec r = TSkullScene::JawRotationFromChannels(3.0, 4.0, -10.0);
    EXPECT_NEAR(r.x, Radians(-10), 1e-15); // sagittal, about the hinge
    EXPECT_NEAR(r.y, Radians(4), 1e-15);   // horizontal, about the vertical
    EXPECT_NEAR(r.z, Radians(3), 1e-15);   // frontal, unused by the jaw
    // Only finiteness is required of the result, not a particular replacement value.
    const Vec bad = TSkullScene::JawRotationFromChannels(
        std::nan(""), std::numeric_limits<double>::infinity(), 0.0);
    EXPECT_TRUE(std::isfinite(bad.x) && std::isfinite(bad.y) && std::isfinite(bad.z));
}

TEST_F(SkullSceneTest, DegenerateGeometryAndInputGiveNoNaN) {
    // Each case sets all three geometry fields, because the document is shared and would otherwise
    // carry values over from the case before. The magnet appears twice since a lever of zero gives
    // a number over zero when the jaw moves but 0 / 0, which is not a number, at rest.
    struct Case {
        const char* what;
        Vec maxOpen;
        Vec magnet;
        Vec hinge;
        Vec position;
    } cases[] = {
        {"zero maximum opening", Vec(), skulltest::kDetailedMagnetCentre,
         skulltest::kDetailedHingeAxis, Vec(0, -15, 0)},
        {"magnet on the hinge plane", Vec(0, 20, 10), Vec(0, -40, 0), skulltest::kDetailedHingeAxis,
         Vec(0, -15, 0)},
        {"magnet on the hinge plane at rest", Vec(0, 20, 10), Vec(0, 0, 0),
         skulltest::kDetailedHingeAxis, Vec(0, 0, 0)},
        {"hinge axis without length", Vec(0, 20, 10), skulltest::kDetailedMagnetCentre, Vec(),
         Vec(4, -15, 0)},
        {"position not a number", Vec(0, 20, 10), skulltest::kDetailedMagnetCentre,
         skulltest::kDetailedHingeAxis,
         Vec(std::nan(""), std::numeric_limits<double>::infinity(), 1)},
    };
    for (const Case& c : cases) {
        Doc->MaxOpenPosition = c.maxOpen;
        Doc->MagnetCentre = c.magnet;
        Doc->HingeAxis = c.hinge;
        Place(c.position);
        const TJawMotion m = Scene->ComputeJawMotion();
        EXPECT_TRUE(m.Matrix.IsFinite()) << c.what;
        EXPECT_TRUE(std::isfinite(m.OpeningAngle) && std::isfinite(m.LateralAngle)) << c.what;
    }
    // A zero maximum opening leaves the condyles and lifts the jaw 2 mm.
    Doc->MaxOpenPosition = Vec();
    // The geometry is set again in full, so the last check does not depend on which case ran last.
    // It also follows the placement that was not a number, and shows that nothing of it lingers.
    Doc->MagnetCentre = skulltest::kDetailedMagnetCentre;
    Doc->HingeAxis = skulltest::kDetailedHingeAxis;
    Place(Vec(0, -15, 0));
    const TJawMotion m = Scene->ComputeJawMotion();
    EXPECT_EQ(m.K, 0.0);
    ExpectNear(m.JawShift, Vec(0, 2, 0));
}

// ---- EMG indicators ---------------------------------------------------------------------

TEST_F(SkullSceneTest, AnIndicatorFillsOneStepMoreForEachEleventhOfItsMaximum) {
    ASSERT_TRUE(Scene->MakeCurrent());
    TOGL_EMGIndicator* bar = Scene->AddEMGIndicator(2, "Mass L", OWL::TColor(255, 0, 0));
    ASSERT_NE(bar, nullptr);
    ExpectNear(bar->Position, TSkullScene::IndicatorPositions[2]);
    ExpectNear(bar->LabelPosition, TSkullScene::IndicatorPositions[2] - Vec(0.03, 0.06, 0));
    // A bar is a base box plus one box for each filled step, every box 0.015 high. TopCornerFor(n)
    // is therefore n + 1 boxes up: 0.015 for an empty bar, 0.165 for a full one.
    ExpectNear(bar->TopCornerFor(0), bar->Position + Vec(0.03, 0.015, -0.03));
    ExpectNear(bar->TopCornerFor(10), bar->Position + Vec(0.03, 0.015 * 11, -0.03));
    EXPECT_EQ(bar->Steps, 10);
    EXPECT_EQ(bar->Maximum, 1.0f);
    EXPECT_EQ(bar->Red, 1.0);
    // The step count is level / Maximum * 11 rounded down and held between 0 and 10: 0.09 gives
    // 0.99 and so 0, 0.1 gives 1.1 and so 1, 0.91 gives 10.01 and so 10. With tenths instead of
    // elevenths 0.91 would stop at 9.
    const struct {
        float level;
        int steps;
    } cases[] = {{-0.3f, 0}, {0.0f, 0}, {0.09f, 0}, {0.1f, 1}, {0.5f, 5}, {0.91f, 10}, {5.0f, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(bar->StepsFor(c.level), c.steps) << c.level;
    }
}

TEST_F(SkullSceneTest, ASecondIndicatorOnASlotReplacesTheFirstAndLevelsGoOnlyToSlotsInUse) {
    ASSERT_TRUE(Scene->MakeCurrent());
    Scene->AddEMGIndicator(3, "Old", OWL::TColor(0, 255, 0));
    Scene->AddEMGIndicator(3, "New", OWL::TColor(0, 0, 255));
    Scene->AddEMGIndicator(5, "Other", OWL::TColor(0, 0, 255));
    // Slots run from 0 to 7. An index outside them is refused with a null pointer and does not
    // count as an addition.
    EXPECT_EQ(Scene->AddEMGIndicator(8, "None", OWL::TColor(0, 0, 255)), nullptr);
    EXPECT_EQ(Scene->AddEMGIndicator(-1, "None", OWL::TColor(0, 0, 255)), nullptr);
    ASSERT_NE(Scene->GetIndicator(3), nullptr);
    EXPECT_EQ(Scene->GetIndicator(3)->Label, "New");
    // The number is not that of occupied slots: slots 3 and 5 are in use, but the replaced
    // indicator on slot 3 still counts.
    EXPECT_EQ(Scene->GetNumIndicators(), 3); // every addition counts
    // The array is indexed by slot, not by order of addition, so slot 3 takes 0.4 and slot 5 takes
    // 0.6. Slot 0 has no indicator and stays at 0 although 0.1 is offered.
    float levels[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    Scene->AnimateEMG(levels);
    EXPECT_EQ(Scene->GetLevel(3), 0.4f);
    EXPECT_EQ(Scene->GetIndicator(5)->Level, 0.6f);
    EXPECT_EQ(Scene->GetLevel(0), 0.0f);
    // Generate rebuilds the indicators from the document's list.
    Doc->EMGAnimation = true;
    Doc->AddEMGChannel(0, "Temp R", OWL::TColor(255, 0, 0));
    Doc->AddEMGChannel(7, "Dig L", OWL::TColor(0, 255, 0));
    Scene->Generate();
    // The count starts afresh with Generate, and indicators added directly to the scene are gone,
    // since the document does not list them.
    EXPECT_EQ(Scene->GetNumIndicators(), 2);
    EXPECT_EQ(Scene->GetIndicator(3), nullptr);
    EXPECT_EQ(Scene->GetIndicator(7)->Label, "Dig L");
}

// ---- Pictures ---------------------------------------------------------------------------

TEST_F(SkullSceneTest, TheMandibleGoesDownWhenTheJawOpens) {
    Doc->MaxOpenPosition = Vec(0, 25, 8);
    Place(Vec());
    const QImage rest = Frame("skull-fixture-rest.png");
    // Just below the chin at rest: background; the chin itself: drawn.
    const QPoint belowChin = JawPoint(Vec(0, -66, 66));
    const QPoint chin = JawPoint(Vec(0, -55, 66));
    EXPECT_TRUE(IsBackground(rest, belowChin));
    EXPECT_FALSE(IsBackground(rest, chin));
    // The skull's upper teeth do not move.
    const QPoint upperTeeth = WindowPoint(Vec(0, -4, 72) * Scene->GetModelScale());
    EXPECT_FALSE(IsBackground(rest, upperTeeth));

    Place(Vec(0, -25, 3));
    const QImage open = Frame("skull-fixture-open.png");
    EXPECT_FALSE(IsBackground(open, belowChin)); // the mandible came down over it
    const QPoint openChin = JawPoint(Vec(0, -55, 66));
    // Window rows count downwards from the top, so a lower chin has a larger y.
    EXPECT_GT(openChin.y(), chin.y() + 10);
    EXPECT_FALSE(IsBackground(open, openChin));
    EXPECT_EQ(ogltest::At(open, upperTeeth.x(), upperTeeth.y()),
              ogltest::At(rest, upperTeeth.x(), upperTeeth.y()));
}

TEST_F(SkullSceneTest, LinesModeLeavesTheFacesEmpty) {
    Place(Vec());
    // The point lies well inside a face, away from its edges, and belongs to the fixed skull, so
    // it goes through the camera only and not through the jaw matrix.
    const QPoint onSkullFace = WindowPoint(Vec(-40, 80, 60) * Scene->GetModelScale());
    const QImage filled = Frame("skull-fixture-filled.png");
    EXPECT_FALSE(IsBackground(filled, onSkullFace));
    Doc->Shaded = false;
    // The tests call InitScene after each change of Shaded, before the next frame is drawn.
    ASSERT_TRUE(Scene->InitScene());
    const QImage lines = Frame("skull-fixture-lines.png");
    EXPECT_TRUE(IsBackground(lines, onSkullFace));
    // An edge of the skull's front face still shows.
    const QPoint edge = WindowPoint(Vec(-60, 50, 60) * Scene->GetModelScale());
    int drawn = 0;
    // The edge runs upright here, so five neighbouring pixels across it are searched. Rounding in
    // the projection or the line drawing may put the line a pixel beside the computed point.
    for (int dx = -2; dx <= 2; ++dx) {
        drawn += IsBackground(lines, edge + QPoint(dx, 0)) ? 0 : 1;
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(SkullSceneTest, AnIndicatorBarGrowsWithItsLevel) {
    Doc->EMGAnimation = true;
    const OWL::TColor colours[8] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0},
                                    {255, 0, 255}, {0, 255, 255}, {255, 128, 0}, {128, 0, 255}};
    const char* labels[8] = {"TA-R", "MM-R", "MM-L", "TA-L", "DA-R", "SCM-R", "SCM-L", "DA-L"};
    for (int i = 0; i < 8; ++i) {
        Doc->AddEMGChannel(i, labels[i], colours[i]);
    }
    ASSERT_TRUE(Scene->MakeCurrent());
    Scene->Generate();
    // Slot 0 (red) low, slot 3 (yellow) high, the others in between.
    float levels[8] = {0.15f, 0.3f, 0.45f, 0.95f, 0.6f, 0.75f, 0.0f, 0.5f};
    Scene->AnimateEMG(levels);
    Place(Vec());
    const QImage shown = Frame("skull-fixture-emg.png");
    // Count the red and yellow pixels in a column through each bar.
    const auto barHeight = [&](int slot, auto isColour) {
        const Vec base = TSkullScene::IndicatorPositions[slot];
        const QPoint bottom = WindowPoint(base + Vec(0.015, 0, 0));
        const QPoint top = WindowPoint(base + Vec(0.015, 0.2, 0));
        int n = 0;
        for (int y = top.y(); y <= bottom.y(); ++y) {
            n += isColour(ogltest::At(shown, bottom.x(), y)) ? 1 : 0;
        }
        return n;
    };
    // The bounds are loose because the drawn colour need not have the full brightness of the bar's
    // colour: the main channel only has to pass 90 and the others stay under 60. Green is what
    // tells yellow from red.
    const auto red = [](std::uint32_t c) {
        return ((c >> 16) & 0xFF) > 90 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
    };
    const auto yellow = [](std::uint32_t c) {
        return ((c >> 16) & 0xFF) > 90 && ((c >> 8) & 0xFF) > 90 && (c & 0xFF) < 60;
    };
    const int low = barHeight(0, red);
    const int high = barHeight(3, yellow);
    EXPECT_GT(low, 0);
    // 0.15 fills one step of 0.015 plus the base box; 0.95 the whole bar:
    // two against eleven boxes' height.
    EXPECT_GT(high, 3 * low);
    // The same bar at a higher level grows.
    levels[0] = 0.95f;
    Scene->AnimateEMG(levels);
    const QImage raised = Frame("skull-fixture-emg-raised.png");
    // barHeight reads the earlier picture through its capture, so the new picture is counted here
    // over the same column.
    int raisedRed = 0;
    {
        const Vec base = TSkullScene::IndicatorPositions[0];
        const QPoint bottom = WindowPoint(base + Vec(0.015, 0, 0));
        const QPoint top = WindowPoint(base + Vec(0.015, 0.2, 0));
        for (int y = top.y(); y <= bottom.y(); ++y) {
            raisedRed += red(ogltest::At(raised, bottom.x(), y)) ? 1 : 0;
        }
    }
    EXPECT_GT(raisedRed, 3 * low);
    // In lines the bars are outlines; the picture is kept for a look.
    Doc->Shaded = false;
    ASSERT_TRUE(Scene->InitScene());
    // The levels are given again after InitScene, so the bars do not rely on the old levels
    // surviving it.
    Scene->AnimateEMG(levels);
    Frame("skull-fixture-emg-lines.png");
}

TEST(SkullSceneEmptyTest, WithoutAModelTheSceneDrawsOnlyItsBackground) {
    docviewtest::EnsureQtApp();
    ASSERT_TRUE(ogl::RenderingAvailable());
    // Both models are set to none, so this test takes the path without geometry. The scope is
    // declared first and thus outlives the document and the scene.
    skulltest::ModelScope models(std::nullopt, std::nullopt);
    T3D_Skull_Document doc;
    TSkullScene scene;
    scene.Document = &doc;
    // Rendering before any list exists draws nothing and succeeds.
    ASSERT_TRUE(scene.Create(nullptr));
    ASSERT_TRUE(scene.ResizeScene(120, 90));
    EXPECT_TRUE(scene.RenderScene());
    ASSERT_TRUE(scene.InitScene());
    // With no geometry there is no extent to divide by, and the scale takes a fixed fallback
    // instead.
    EXPECT_NEAR(scene.GetModelScale(), 0.01f, 1e-9);
    Vec open(0, -20, 5);
    Vec none;
    scene.Animate(open, none);
    EXPECT_TRUE(scene.JawMatrix().IsFinite());
    ASSERT_TRUE(scene.RenderScene());
    const QImage frame = ogltest::ImageOf(*scene.GetContext());
    const OWL::TColor c = GetBackgroundColor();
    // The whole frame of 120 by 90 is counted, so a single drawn pixel outside the tolerance fails
    // the test.
    EXPECT_EQ(ogltest::Count(frame, ogltest::Rgb(c.Red(), c.Green(), c.Blue()), 0, 0, 120, 90, 2),
              120 * 90);
}

} // namespace

namespace {

// The library's own skull models, as the callers see them: at rest and
// open, from the front and three-quarter, filled and in lines, with EMG
// bars at several levels.
class SkullGeneratedModelTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }
};

TEST_P(SkullGeneratedModelTest, TheMandibleOfTheGeneratedModelGoesDownWhenOpened) {
    ASSERT_TRUE(ogl::RenderingAvailable());
    const bool detailed = GetParam();
    T3D_Skull_Document doc;
    // No ModelScope is set up here, so LoadModel looks for the library's own model. Its absence
    // skips the test rather than failing it.
    if (!doc.LoadModel(detailed)) {
        GTEST_SKIP() << "the library carries no skull model";
    }
    ASSERT_EQ(doc.GetObjectCount(), 5);
    doc.MaxOpenPosition = Vec(0, 40, 10);
    doc.EMGAnimation = true;
    const char* labels[8] = {"TA-R", "MM-R", "MM-L", "TA-L", "DA-R", "SCM-R", "SCM-L", "DA-L"};
    for (int i = 0; i < 8; ++i) {
        doc.AddEMGChannel(i, labels[i], GlobalGraphColors()[4 + i]);
    }
    TSkullScene scene;
    scene.Document = &doc;
    constexpr int kSide = 600;
    ASSERT_TRUE(scene.Create(nullptr));
    ASSERT_TRUE(scene.ResizeScene(kSide, kSide));
    ASSERT_TRUE(scene.InitScene());
    float levels[8] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 0.2f, 0.6f, 1.0f};
    scene.AnimateEMG(levels);
    const std::string name = detailed ? "skull-detailed" : "skull-simple";

    // The lowest window row of the jaw at rest.
    const auto lowestJawRow = [&]() {
        scene.MakeCurrent();
        scene.SetupCamera();
        const TSkullMatrix jaw = scene.JawMatrix();
        int lowest = 0;
        // Objects 2, 3 and 4 of the five are the ones that move with the jaw. Every vertex is
        // scaled, moved by the jaw matrix and projected, in the order JawPoint uses, and the
        // largest row is the lowest point.
        for (int object : {2, 3, 4}) {
            const VertexList* vertices = doc.GetObjectA(object)->GetVertexList();
            for (int i = 0; i < vertices->Count; ++i) {
                const Vec p =
                    jaw.Apply(vertices->Vertices[i].Position.XYZ() * scene.GetModelScale());
                lowest = std::max(lowest, ogltest::ProjectedPoint(p.x, p.y, p.z).y());
            }
        }
        return lowest;
    };
    const OWL::TColor bg = GetBackgroundColor();
    const std::uint32_t background = ogltest::Rgb(bg.Red(), bg.Green(), bg.Blue());
    const auto frame = [&](const std::string& picture) {
        EXPECT_TRUE(scene.RenderScene());
        QImage image = ogltest::ImageOf(*scene.GetContext());
        egntest::SavePng(image, picture);
        return image;
    };
    // Drawn pixels below `row` in a band under the chin, clear of the bars
    // and labels beside it.
    const auto drawnBelow = [&](const QImage& image, int row) {
        const int left = kSide / 2 - 25;
        const int right = kSide / 2 + 25;
        const int rows = kSide - (row + 3);
        return (right - left) * rows -
               ogltest::Count(image, background, left, row + 3, right, kSide, 4);
    };

    Vec rest;
    Vec none;
    scene.Animate(rest, none);
    // Measured before the jaw opens; both pictures are then judged against this same row.
    const int restBottom = lowestJawRow();
    const QImage restImage = frame(name + "-rest.png");
    Vec open(0, -40, 4);
    scene.Animate(open, none);
    const QImage openImage = frame(name + "-open.png");
    // A few stray pixels are tolerated at rest, while the open jaw must fill clearly more of the
    // band.
    EXPECT_LT(drawnBelow(restImage, restBottom), 20);
    EXPECT_GT(drawnBelow(openImage, restBottom), 300);
    EXPECT_GT(lowestJawRow(), restBottom + 20);

    // Three-quarter view, filled and in lines.
    scene.SetEyePoint(Vec(2.4, 0.8, 3.1));
    frame(name + "-open-threequarter.png");
    doc.Shaded = false;
    ASSERT_TRUE(scene.InitScene());
    scene.AnimateEMG(levels);
    frame(name + "-open-threequarter-lines.png");
    scene.SetEyePoint(Vec(4, 0, 0));
    scene.Animate(rest, none);
    frame(name + "-rest-side-lines.png");
}

// The parameter chooses the model, and the generator turns it into a readable suffix for the test
// name in place of an index.
INSTANTIATE_TEST_SUITE_P(Models, SkullGeneratedModelTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Detailed" : "Simple"; });

} // namespace
