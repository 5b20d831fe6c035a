// The orthographic motion model: condyles found on the model, one point
// every 10 ms, and the finite helical axes of generated motions (pure
// rotations, screws, pure translations) coming back as generated.

#include "tests/views/egn/OrthoTestModel.h"

#include "tests/docview/core/TestRecordings.h"

#include "data/RawDataFile.h"
#include "data/RecordingHeader.h"
#include "docview/DataDocument.h"
#include "platform/win/MessageBox.h"
#include "views/egn/OrthoModelDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <utility>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
const Vec kTrackingPoint(0.0, -50.0, 70.0);

// Channel values given by a function of channel and frame.
class GeneratedSource : public TEGNOrthoMotionSource {
public:
    GeneratedSource(unsigned frames, double rate, bool rotation,
                    std::function<double(int, unsigned)> value)
        : Frames(frames), Rate(rate), Rotation(rotation), Values(std::move(value)) {}
    unsigned FrameCount() const override { return Frames; }
    double SampleRate() const override { return Rate; }
    bool HasRotation() const override { return Rotation; }
    double Value(int channel, unsigned frame) override {
        ++Reads[channel];
        return Values(channel, frame);
    }

    std::map<int, unsigned> Reads;

private:
    unsigned Frames;
    double Rate;
    bool Rotation;
    std::function<double(int, unsigned)> Values;
};

// The orientation that turns points by +angle about the unit axis (the
// matrices turn points by -angle when applied as M * v).
Transform3 Turning(const Vec& axis, double angle) {
    return Transform3(axis, -angle);
}

void ExpectNear(const Vec& actual, const Vec& expected, double tolerance, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

bool Finite(const Vec& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Distance of point p from the line through `on` along unit `direction`.
double DistanceFromLine(const Vec& p, const Vec& on, const Vec& direction) {
    const Vec d = p - on;
    return (d - direction * d.Dot(direction)).Length();
}

class OrthoModelDocumentTest : public testing::Test {
protected:
    orthotest::ModelResource Model{orthotest::ModelText()};
};

// ---- Helical rotation and centre --------------------------------------------------------

TEST(OrthoHelicalAxis, PureRotationsComeBackAsTheirAxisAndAngle) {
    const Vec axes[] = {{1, 0, 0},
                        {0, 1, 0},
                        {0, 0, 1},
                        Vec(1, 1, 1).Normalize(),
                        Vec(0.3, -0.5, 0.8).Normalize(),
                        Vec(-0.9, 0.1, 0.2).Normalize()};
    const double angles[] = {0.06 * kDegree, 1.0 * kDegree, 10.0 * kDegree, 90.0 * kDegree,
                             170.0 * kDegree};
    const Transform3 starts[] = {Transform3(), Transform3(Vec(0.2, 1.0, -0.4), 0.7)};
    for (const Transform3& start : starts) {
        for (const Vec& axis : axes) {
            for (double angle : angles) {
                Vec found;
                const double turned = TEGNOrthoModelDocument::HelicalRotation(
                    start, Turning(axis, angle) * start, found);
                EXPECT_NEAR(turned, angle, 1e-7) << angle;
                ExpectNear(found, axis, 1e-6, "axis");
            }
        }
    }
}

// One degree about +x, and back: the same angle about the opposite axis.
TEST(OrthoHelicalAxis, OneDegreeAboutXAndItsReverse) {
    const Transform3 turned = Turning(Vec(1, 0, 0), kDegree);
    Vec axis;
    EXPECT_NEAR(TEGNOrthoModelDocument::HelicalRotation(Transform3(), turned, axis), 0.01745329,
                1e-8);
    ExpectNear(axis, Vec(1, 0, 0), 1e-9);
    EXPECT_NEAR(TEGNOrthoModelDocument::HelicalRotation(turned, Transform3(), axis), 0.01745329,
                1e-8);
    ExpectNear(axis, Vec(-1, 0, 0), 1e-9);

    Vec centre;
    double translation = 1.0;
    const Vec p(3.0, -2.0, 5.0);
    ASSERT_TRUE(
        TEGNOrthoModelDocument::HelicalCentre(p, p, Vec(1, 0, 0), kDegree, centre, translation));
    ExpectNear(centre, p, 1e-12);
    EXPECT_EQ(translation, 0.0);
}

TEST(OrthoHelicalAxis, EqualOrientationsGiveTheZeroAxis) {
    Vec axis(9, 9, 9);
    const Transform3 any(Vec(0.3, 0.2, 1.0), 1.1);
    EXPECT_EQ(TEGNOrthoModelDocument::HelicalRotation(any, any, axis), 0.0);
    EXPECT_EQ(axis, Vec());
}

// A half turn whose matrix came out a hair too long: the half chord over
// the radius is just above 1, which must still give a half turn, not NaN.
TEST(OrthoHelicalAxis, HalfChordJustAboveOneIsAHalfTurn) {
    const double s = 1.0 + 1e-12;
    const Transform3 halfTurn(Vec(-s, 0, 0), Vec(0, -s, 0), Vec(0, 0, 1));
    Vec axis;
    const double angle = TEGNOrthoModelDocument::HelicalRotation(Transform3(), halfTurn, axis);
    ASSERT_TRUE(std::isfinite(angle));
    EXPECT_NEAR(angle, std::numbers::pi, 1e-9);
    EXPECT_NEAR(std::fabs(axis.z), 1.0, 1e-9);
}

// A screw: the body turns about a line and slides along it. The centre
// lies on the line, the translation is the slide.
TEST(OrthoHelicalAxis, ScrewMotionGivesItsLineAndSlide) {
    struct Case {
        Vec axis;
        Vec through;
        double angle;
        double slide;
        Vec body;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 45, -70}, 2.0 * kDegree, 0.0, {0, 0, 0}},
        {{1, 0, 0}, {0, 45, -70}, 2.0 * kDegree, 0.7, {0, 0, 0}},
        {Vec(0.2, 1, 0.1).Normalize(), {10, -5, 3}, 15.0 * kDegree, -1.5, {4, 2, -8}},
        {Vec(0, 0.6, 0.8), {-3, 0, 0}, 120.0 * kDegree, 2.0, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const Transform3 turn = Turning(c.axis, c.angle);
        const Vec moved = turn * (c.body - c.through) + c.through + c.axis * c.slide;
        Vec centre;
        double translation = 0.0;
        ASSERT_TRUE(TEGNOrthoModelDocument::HelicalCentre(c.body, moved, c.axis, c.angle, centre,
                                                          translation));
        EXPECT_NEAR(DistanceFromLine(centre, c.through, c.axis), 0.0, 1e-9);
        EXPECT_NEAR(translation, c.slide, 1e-9);
    }
}

// ---- The document -----------------------------------------------------------------------

TEST_F(OrthoModelDocumentTest, FindsTheCondylesOnTheMandible) {
    GeneratedSource none(0, 1000.0, false, [](int, unsigned) { return 0.0; });
    TEGNOrthoModelDocument document(nullptr, none);
    ASSERT_EQ(document.GetObjectCount(), 2);
    ExpectNear(document.GetCondylePosX(), orthotest::ExpectedCondylePosX(), 1e-9);
    const Vec negX = orthotest::ExpectedCondylePosX();
    ExpectNear(document.GetCondyleNegX(), Vec(-negX.x, negX.y, negX.z), 1e-9);
    ExpectNear(document.GetTrackingPoint(), kTrackingPoint, 0.0);
    EXPECT_EQ(document.GetReferenceTilt(), 10.0);
    EXPECT_EQ(document.GetNumPoints(), 0);
}

// Channel 13 going from 0 to 1 degree with the position unchanged: one
// degree about +x through the tracking point, no translation; going back,
// the same angle about -x.
TEST_F(OrthoModelDocumentTest, RecordedDegreeAboutXAndBack) {
    GeneratedSource source(30, 1000.0, true, [](int channel, unsigned frame) {
        const unsigned block = frame / 10;
        return channel == 13 && block == 1 ? 1.0 : 0.0;
    });
    TEGNOrthoModelDocument document(nullptr, source);
    ASSERT_EQ(document.GetNumPoints(), 3);
    for (std::size_t k : {0u, 1u}) {
        EXPECT_NEAR(document.GetAxisAngles()[k], 0.01745329, 1e-8);
        ExpectNear(document.GetAxisDirections()[k], Vec(k == 0 ? 1 : -1, 0, 0), 1e-9);
        ExpectNear(document.GetAxisPoints()[k], Vec(), 1e-9);
        EXPECT_NEAR(document.GetAxisTranslations()[k], 0.0, 1e-12);
    }
}

TEST(OrthoModelDocument, WithoutAMandibleTheCondylesTakeTheirDefaults) {
    orthotest::ModelResource teethOnly(orthotest::ModelText(false));
    GeneratedSource none(0, 1000.0, false, [](int, unsigned) { return 0.0; });
    TEGNOrthoModelDocument document(nullptr, none);
    EXPECT_EQ(document.GetObjectCount(), 1);
    ExpectNear(document.GetCondylePosX(), Vec(53, 48, -70), 0.0);
    ExpectNear(document.GetCondyleNegX(), Vec(-54, 48, -70), 0.0);
}

// A damaged model: the model error once, the condyles take their defaults
// and the motion is still computed.
TEST(OrthoModelDocument, ADamagedModelReportsAndKeepsTheDefaults) {
    std::string text = orthotest::ModelText();
    text.resize(text.size() / 3); // cut short, ending in a stray word
    orthotest::ModelResource damaged("2\n" + text.substr(2) + " x");
    win::MessageBoxRecorder boxes;
    GeneratedSource source(100, 1000.0, true, [](int channel, unsigned frame) {
        return channel == 13 ? frame * 0.05 : 0.0;
    });
    TEGNOrthoModelDocument document(nullptr, source);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Error reading 3D model file.");
    EXPECT_LT(document.GetObjectCount(), 2);
    ExpectNear(document.GetCondylePosX(), Vec(53, 48, -70), 0.0);
    EXPECT_EQ(document.GetNumPoints(), 10);
    EXPECT_GT(document.GetAxisAngles()[0], 0.0);
}

// One point per 10 ms: every 10th frame at 1000 frames/s, the first at
// frame 9 (the mean of frames 0 to 9); every frame at 50 frames/s. Each
// frame's six channels are read once.
TEST_F(OrthoModelDocumentTest, OnePointEveryTenMilliseconds) {
    struct Case {
        double rate;
        unsigned frames;
        int step;
        int points;
        double firstLateral;
    };
    // The lateral channel reads frame / 100 mm.
    const Case cases[] = {{1000.0, 1005, 10, 100, 0.045},
                          {50.0, 37, 1, 37, 0.0},
                          {99.0, 20, 1, 20, 0.0},
                          {0.0, 3, 1, 3, 0.0}};
    for (const Case& c : cases) {
        GeneratedSource source(c.frames, c.rate, true, [](int channel, unsigned frame) {
            return channel == 3 ? frame / 100.0 : 0.0;
        });
        TEGNOrthoModelDocument document(nullptr, source);
        EXPECT_EQ(document.GetStep(), c.step) << c.rate;
        EXPECT_EQ(document.GetNumPoints(), c.points) << c.rate;
        EXPECT_EQ(document.GetCapacity(), c.points) << c.rate;
        ExpectNear(document.GetCondylePathPosX()[0],
                   document.GetCondylePosX() + kTrackingPoint + Vec(c.firstLateral, 0, 0), 1e-9);
        // Frames after the last whole step are not needed.
        const unsigned used = static_cast<unsigned>(c.points * c.step);
        for (int channel : {0, 1, 2, 3, 12, 13}) {
            EXPECT_EQ(source.Reads[channel], used) << channel;
        }
    }
}

TEST_F(OrthoModelDocumentTest, SampleIndexSelectsItsPoint) {
    GeneratedSource source(20000, 1000.0, false, [](int, unsigned) { return 0.0; });
    TEGNOrthoModelDocument document(nullptr, source);
    EXPECT_EQ(document.PointIndex(12345), 1234);
    EXPECT_EQ(document.PointIndex(9), 0);
    EXPECT_EQ(document.PointIndex(10), 1);
}

TEST_F(OrthoModelDocumentTest, ShorterThanAStepHasNoPoints) {
    GeneratedSource source(9, 1000.0, true, [](int, unsigned) { return 1.0; });
    TEGNOrthoModelDocument document(nullptr, source);
    EXPECT_EQ(document.GetNumPoints(), 0);
    EXPECT_EQ(document.GetCapacity(), 0);
    EXPECT_TRUE(document.GetAxisPoints().empty());
}

// Without rotation data the orientation stays the identity: the condyle
// paths are the condyles moved by the position, and each step is a pure
// translation of |P1 - P0|.
TEST_F(OrthoModelDocumentTest, WithoutRotationEveryStepIsATranslation) {
    // Positions held for each 10-frame block, so the smoothed value at a
    // point is exactly the block's.
    auto position = [](unsigned block) { return Vec(0.5 * block, -0.2 * block * block, 0.1); };
    GeneratedSource source(300, 1000.0, false, [&](int channel, unsigned frame) {
        const Vec p = position(frame / 10);
        switch (channel) {
        case 3:
            return p.x;
        case 1:
            return -p.y;
        case 0:
            return -p.z;
        default:
            return 45.0; // rotation channels are not read without rotation data
        }
    });
    TEGNOrthoModelDocument document(nullptr, source);
    ASSERT_EQ(document.GetNumPoints(), 30);
    for (int k = 0; k < 30; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        ExpectNear(document.GetCondylePathPosX()[i],
                   document.GetCondylePosX() + position(i) + kTrackingPoint, 1e-9);
        ExpectNear(document.GetCondylePathNegX()[i],
                   document.GetCondyleNegX() + position(i) + kTrackingPoint, 1e-9);
        EXPECT_EQ(document.GetAxisAngles()[i], 0.0);
        EXPECT_EQ(document.GetAxisDirections()[i], Vec());
        const double expected = k < 29 ? (position(i + 1) - position(i)).Length() : 0.0;
        EXPECT_NEAR(document.GetAxisTranslations()[i], expected, 1e-9) << k;
        if (k < 29) {
            ExpectNear(document.GetAxisPoints()[i], position(i + 1), 1e-9);
        }
    }
    EXPECT_EQ(source.Reads.count(12), 0u);
}

// A jaw that turns about the hinge through its condyles, optionally
// sliding along it, held for each 10-frame block: every axis is the hinge
// line, every angle the step, every translation the slide, and moving a
// condyle by its axis entry gives its next position.
TEST_F(OrthoModelDocumentTest, HingeMotionComesBackAsTheHingeAxis) {
    const Vec hinge(0.0, -11.0, 1.0); // model point on the condyles' line
    // 0.1 degree per step is a slow opening (10 degrees a second), still
    // well above the smallest angle that counts.
    for (const auto& [stepDegrees, slide] :
         {std::pair{0.5, 0.0}, std::pair{0.5, 0.25}, std::pair{0.1, 0.0}}) {
        auto pose = [&](unsigned block, Transform3& orientation) {
            orientation = TEGNOrthoModelDocument::Orientation(stepDegrees * block, 0.0, 0.0);
            // The hinge point stays (or slides along x): R (H - T) + P + T = H + s.
            return hinge + Vec(slide * block, 0, 0) - kTrackingPoint -
                   orientation * (hinge - kTrackingPoint);
        };
        GeneratedSource source(400, 1000.0, true, [&](int channel, unsigned frame) {
            Transform3 orientation;
            const Vec p = pose(frame / 10, orientation);
            switch (channel) {
            case 3:
                return p.x;
            case 1:
                return -p.y;
            case 0:
                return -p.z;
            case 13:
                return stepDegrees * (frame / 10);
            default:
                return 0.0;
            }
        });
        TEGNOrthoModelDocument document(nullptr, source);
        ASSERT_EQ(document.GetNumPoints(), 40);
        for (std::size_t k = 0; k + 1 < 40; ++k) {
            const double angle = document.GetAxisAngles()[k];
            const Vec axis = document.GetAxisDirections()[k];
            EXPECT_NEAR(angle, stepDegrees * kDegree, 1e-9);
            // A growing channel 13 turns the jaw about +x.
            ExpectNear(axis, Vec(1, 0, 0), 1e-9, "direction");
            EXPECT_NEAR(DistanceFromLine(document.GetAxisPoints()[k] + kTrackingPoint, hinge, axis),
                        0.0, 1e-6);
            EXPECT_NEAR(document.GetAxisTranslations()[k], slide, 1e-9);

            // The screw of entry k carries each condyle from point k to k + 1.
            const Vec on = document.GetAxisPoints()[k] + kTrackingPoint;
            const Transform3 turn = Turning(axis, angle);
            const double t = document.GetAxisTranslations()[k];
            for (const auto* path :
                 {&document.GetCondylePathPosX(), &document.GetCondylePathNegX()}) {
                const Vec moved = turn * ((*path)[k] - on) + on + axis * t;
                ExpectNear(moved, (*path)[k + 1], 1e-6, "condyle");
            }
        }
        // The last point has no axis entry of its own.
        EXPECT_EQ(document.GetAxisAngles()[39], 0.0);
        EXPECT_EQ(document.GetAxisDirections()[39], Vec());
    }
}

// ---- Recordings that lack something -----------------------------------------------------

// A recording whose header a test may change.
class PatchedRecording : public RawDataFile16 {
public:
    explicit PatchedRecording(RawDataFile16* source) : RawDataFile16(source) {}
    using RawDataFile::Header;
};

void ExpectAllFinite(const TEGNOrthoModelDocument& document) {
    for (int k = 0; k < document.GetCapacity(); ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        ASSERT_TRUE(Finite(document.GetCondylePathPosX()[i])) << k;
        ASSERT_TRUE(Finite(document.GetCondylePathNegX()[i])) << k;
        ASSERT_TRUE(Finite(document.GetAxisPoints()[i])) << k;
        ASSERT_TRUE(Finite(document.GetAxisDirections()[i])) << k;
        ASSERT_TRUE(std::isfinite(document.GetAxisAngles()[i])) << k;
        ASSERT_TRUE(std::isfinite(document.GetAxisTranslations()[i])) << k;
    }
}

TEST_F(OrthoModelDocumentTest, RecordingsThatLackSomethingGiveFiniteModels) {
    struct Case {
        const char* name;
        bool jaw;
        bool rotations;
        unsigned frames;
        bool zeroGain;
        int points;
    };
    const Case cases[] = {
        {"translation and rotation", true, true, 2000, false, 200},
        {"no rotation channels", true, false, 2000, false, 200},
        {"no translation", false, true, 2000, false, 200},
        {"one frame", true, true, 1, false, 0},
        {"zero gain", true, true, 2000, true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        docviewtest::RecordingOptions options;
        options.emg = false;
        options.jaw = c.jaw;
        options.rotations = c.rotations;
        options.frames = c.frames;
        auto generated = docviewtest::MakeRecording(options);
        auto* recording = new PatchedRecording(dynamic_cast<RawDataFile16*>(generated.get()));
        if (c.zeroGain) {
            for (int number = 0; number < 16; ++number) {
                recording->Header().SetF64(
                    RecordingHeader::HardwareGains + 8 * static_cast<std::size_t>(number), 0.0);
            }
        }
        TDataDocument trace(nullptr);
        trace.AttachData(recording);
        auto* document = new TEGNOrthoModelDocument(&trace);
        EXPECT_EQ(document->GetParentDocument(), &trace);
        EXPECT_EQ(document->GetNumPoints(), c.points);
        ExpectAllFinite(*document);
        if (c.zeroGain) {
            for (double t : document->GetAxisTranslations()) {
                EXPECT_EQ(t, 0.0);
            }
        }
        // The recording's document owns the model document.
        ASSERT_EQ(trace.GetChildDocs().size(), 1u);
        EXPECT_EQ(trace.GetChildDocs()[0], document);
    }
}

} // namespace
