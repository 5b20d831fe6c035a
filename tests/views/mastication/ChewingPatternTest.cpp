// The average chewing pattern: its arithmetic, and the pattern of a
// generated chewing recording against the curve that generated it.

#include "tests/views/mastication/AnalysisSpy.h"
#include "tests/views/mastication/ChewingRecording.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "views/egn/XYDataSet.h"
#include "views/mastication/analysis/ChewingPattern.h"
#include "views/mastication/analysis/CycleDetection.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

TEST(DirectionAngle, QuadrantsAndTinySteps) {
    struct Case {
        double x;
        double y;
        double degrees;
    };
    const Case cases[] = {
        {0.6, -0.8, 306.8699}, {0.6, 0.8, 53.1301}, {1.0, 0.0, 0.0},     {1.0, 1.0, 45.0},
        {-1.0, 1.0, 135.0},    {-1.0, 0.0, 180.0},  {-1.0, -1.0, 225.0}, {0.0, 5.0, 0.0},
        {1e-40, 1.0, 0.0},     {-1e-39, -1.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DirectionAngle(c.x, c.y), c.degrees, 1e-3) << c.x << ", " << c.y;
    }
}

TEST(PatternAngles, OpeningAndClosingBySide) {
    struct Case {
        Vec opening;
        Vec closing;
        bool left;
        double frontalOpening;
        double horizontalOpening;
        double frontalClosing;
        double horizontalClosing;
    };
    // (0.6, 0.8, 0): DirectionAngle(0.6, -0.8) = 306.87, so the frontal
    // opening angle is 53.13 on the right and 126.87 on the left. A step
    // with no lateral part gives DirectionAngle 0 (360 and -180).
    const Case cases[] = {
        {{0.6, 0.8, 0.0}, {0.6, 0.8, 0.0}, false, 53.1301, -90.0, 126.8699, 270.0},
        {{0.6, 0.8, 0.0}, {0.6, 0.8, 0.0}, true, 126.8699, 270.0, 53.1301, -90.0},
        {{0.0, 1.0, 0.0}, {0.0, 1.0, 0.0}, false, 360.0, -90.0, -180.0, 270.0},
        {{0.0, 1.0, 0.0}, {0.0, 1.0, 0.0}, true, -180.0, 270.0, 360.0, -90.0},
        // Opening forward and sideways: (-z, x) = (-0.6, 0.8) lies at 126.87.
        {{0.8, 0.0, 0.6}, {0.8, 0.0, 0.6}, false, 360.0, 36.8699, -180.0, 143.1301},
    };
    for (const Case& c : cases) {
        const PatternAngles a = CalculatePatternAngles(c.opening, c.closing, c.left);
        EXPECT_NEAR(a.frontalOpening, c.frontalOpening, 1e-3);
        EXPECT_NEAR(a.horizontalOpening, c.horizontalOpening, 1e-3);
        EXPECT_NEAR(a.frontalClosing, c.frontalClosing, 1e-3);
        EXPECT_NEAR(a.horizontalClosing, c.horizontalClosing, 1e-3);
    }
}

TEST(SmoothedDerivatives, VelocityAndAccelerationOfPolynomials) {
    // y = t^2 sampled at t = -3..3 (dt 1): slope 0 and curvature 2 at the
    // middle; y = 3t: slope 3 and curvature 0; with dt 0.5 the slope of
    // the same samples doubles and the curvature quadruples.
    const double square[7] = {9, 4, 1, 0, 1, 4, 9};
    const double line[7] = {-9, -6, -3, 0, 3, 6, 9};
    EXPECT_NEAR(CalculateVelocity(square, 1.0), 0.0, 1e-12);
    EXPECT_NEAR(CalculateAcceleration(square, 1.0), 2.0, 1e-12);
    EXPECT_NEAR(CalculateVelocity(line, 1.0), 3.0, 1e-12);
    EXPECT_NEAR(CalculateAcceleration(line, 1.0), 0.0, 1e-12);
    EXPECT_NEAR(CalculateVelocity(line, 0.5), 6.0, 1e-12);
    EXPECT_NEAR(CalculateAcceleration(square, 0.5), 8.0, 1e-12);
}

TEST(SmoothSeries, CentredWindowGrowsAtTheStartAndShrinksAtTheEnd) {
    std::vector<double> values = {1, 2, 3, 4, 5, 6};
    SmoothSeries(values, 3);
    const std::vector<double> expected = {1.5, 2, 3, 4, 5, 5};
    for (std::size_t j = 0; j < values.size(); ++j) {
        EXPECT_DOUBLE_EQ(values[j], expected[j]) << j;
    }
    // Width 1 leaves the series as it is; an empty series stays empty; a
    // window wider than the series averages what there is.
    std::vector<double> same = {4, -2, 7};
    SmoothSeries(same, 1);
    EXPECT_EQ(same, (std::vector<double>{4, -2, 7}));
    std::vector<double> none;
    SmoothSeries(none, 5);
    EXPECT_TRUE(none.empty());
    std::vector<double> shortSeries = {2, 4};
    SmoothSeries(shortSeries, 9);
    for (double v : shortSeries) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

// A generated chewing recording in a recording document, and its chewing
// analysis (which the recording document owns).
class ChewingAnalysis {
public:
    explicit ChewingAnalysis(const chewrec::ChewingOptions& options = {})
        : chewing_(chewrec::MakeChewingRecording(options)), options_(options) {
        recording_.AttachData(chewing_.recording.release());
        recording_.SetDirty(false);
        doc_ = new TMasticationDocument(&recording_);
    }
    TMasticationDocument& Doc() { return *doc_; }
    RawDataFile& Data() { return *recording_.GetData(); }
    const std::vector<chewrec::GeneratedCycle>& Generated() const { return chewing_.cycles; }
    const chewrec::ChewingOptions& Options() const { return options_; }

private:
    chewrec::ChewingRecording chewing_;
    chewrec::ChewingOptions options_;
    TDataDocument recording_;
    TMasticationDocument* doc_;
};

// Every value a view could show is a number.
void ExpectFinite(const TMasticationDocument& doc) {
    const TNumericArray* series[] = {
        doc.StartVertical(), doc.TurningPointVertical(), doc.OcclusionVertical(),
        doc.TCPVertical(),   doc.TCPAntPost(),           doc.TCPLateral(),
        doc.OpeningTimes(),  doc.ClosingTimes(),         doc.OcclusalTimes(),
        doc.CycleTimes(),    doc.MaxLateralWidths()};
    for (const TNumericArray* s : series) {
        if (!s) {
            continue;
        }
        EXPECT_TRUE(std::isfinite(s->Mean()));
        EXPECT_TRUE(std::isfinite(s->StandardDeviation()));
        for (int j = 0; j < s->Size(); ++j) {
            EXPECT_TRUE(std::isfinite((*s)[j]));
        }
    }
    if (const TACP* acp = doc.GetACP()) {
        const TCycleAverage* curves[] = {&acp->Vertical(), &acp->AntPost(), &acp->Lateral(),
                                         &acp->Time(), &acp->Velocity()};
        for (const TCycleAverage* c : curves) {
            for (int i = 0; i < c->NumberOfPoints(); ++i) {
                EXPECT_TRUE(std::isfinite(c->Mean(i)) && std::isfinite(c->SD(i))) << i;
            }
        }
    }
    const double figures[] = {doc.FrontalOpeningAngle(),
                              doc.HorizontalOpeningAngle(),
                              doc.FrontalClosingAngle(),
                              doc.HorizontalClosingAngle(),
                              doc.MaxOpeningVelocity(),
                              doc.MaxClosingVelocity(),
                              doc.AverageOpeningVelocity(),
                              doc.AverageClosingVelocity(),
                              doc.OpeningJerk(),
                              doc.OpeningJerkSD(),
                              doc.ClosingJerk(),
                              doc.ClosingJerkSD()};
    for (double f : figures) {
        EXPECT_TRUE(std::isfinite(f));
    }
}

std::vector<short> InvalidNumbers(const TMasticationDocument& doc) {
    std::vector<short> numbers;
    for (const TCycle& c : doc.Cycles()) {
        if (c.Valid() == 0) {
            numbers.push_back(c.Number());
        }
    }
    return numbers;
}

std::vector<short> Numbers(const std::vector<TCycle>& cycles) {
    std::vector<short> numbers;
    for (const TCycle& c : cycles) {
        numbers.push_back(c.Number());
    }
    return numbers;
}

class ChewingValidation : public ::testing::Test {
protected:
    ChewingValidation() : analysis_(Options()) {
        doc().StartingCycle(1);
        doc().MaxCycles(15);
        doc().StandardDeviationLimit(2.0);
        doc().OcclusalThreshold(0.3);
    }
    static chewrec::ChewingOptions Options() {
        chewrec::ChewingOptions options;
        options.outlierCycle = 5;
        return options;
    }
    TMasticationDocument& doc() { return analysis_.Doc(); }

    ChewingAnalysis analysis_;
};

// The slow opening of cycle 5 lies beyond two SDs of the opening times,
// and the occlusal time of cycle 4 (241 ms against 229 +- 6 ms) beyond two
// SDs of the occlusal times; the last cycle is cut by the recording's end,
// so its occlusal time is not counted and it is not averaged. Everything
// else is averaged.
TEST_F(ChewingValidation, TheOutlierAndTheCutLastCycleAreNotAveraged) {
    // A new detection starts the classification afresh.
    doc().FrontalClass(ClassF2);
    doc().HorizontalClass(ClassH1);
    doc().SetDirty(false);
    doc().Analyze();
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(doc().PatternClass(k), ClassNone);
    }
    ASSERT_EQ(doc().NumberOfCycles(), 12);
    EXPECT_EQ(InvalidNumbers(doc()), (std::vector<short>{4, 5, 12}));
    ASSERT_NE(doc().OpeningTimes(), nullptr);
    EXPECT_EQ(doc().OpeningTimes()->NumberOfValues(), 12);
    EXPECT_NEAR((*doc().OpeningTimes())[4], 900.0, 30.0);
    EXPECT_NEAR((*doc().OpeningTimes())[0], 300.0, 15.0);
    EXPECT_EQ(doc().OcclusalTimes()->NumberOfValues(), 11);
    // Cycle 4's occlusal phase is the generator's longest: with the cut
    // last cycle out of the series, it lies just beyond two SDs.
    const TNumericArray& occlusal = *doc().OcclusalTimes();
    EXPECT_GT(std::fabs(occlusal[3] - occlusal.Mean()), 2.0 * occlusal.StandardDeviation());
    EXPECT_LT(occlusal.StandardDeviation(), 10.0);

    EXPECT_FALSE(doc().IsDirty());
    doc().CalculateACP();
    EXPECT_TRUE(doc().IsDirty());
    EXPECT_EQ(Numbers(doc().ACPCycles()), (std::vector<short>{1, 2, 3, 6, 7, 8, 9, 10, 11}));
    ASSERT_TRUE(doc().HasACP());
    EXPECT_EQ(doc().GetACP()->NumberOfCycles(), 9);
    // The series now hold the averaged cycles only.
    EXPECT_EQ(doc().OpeningTimes()->NumberOfValues(), 9);
    EXPECT_NEAR(doc().OpeningTimes()->Mean(), 300.0, 10.0);
}

// A short recording: 1 to 12 cycles at both SD limits. The last cycle is
// cut by the recording's end, so it is never averaged and its occlusal
// time, cycle time and terminal position count nowhere: the means the
// summary prints are those of the recording, whatever the number of cycles.
TEST(ShortChewingRecording, TheCutLastCycleNeverFalsifiesTheTimes) {
    for (const double limit : {2.0, 3.0}) {
        for (int cycles = 1; cycles <= 12; ++cycles) {
            SCOPED_TRACE(::testing::Message() << cycles << " cycles, SD limit " << limit);
            chewrec::ChewingOptions options;
            options.cycles = cycles;
            ChewingAnalysis analysis(options);
            TMasticationDocument& doc = analysis.Doc();
            doc.StartingCycle(1);
            doc.MaxCycles(15);
            doc.StandardDeviationLimit(limit);
            doc.Analyze();
            ASSERT_EQ(doc.NumberOfCycles(), cycles);
            EXPECT_EQ(doc.Cycles().back().Valid(), 0);
            // The validation's series: every cycle's opening, the occlusal
            // times of all but the last.
            EXPECT_EQ(doc.OpeningTimes()->NumberOfValues(), cycles);
            EXPECT_EQ(doc.OcclusalTimes()->NumberOfValues(), cycles - 1);
            EXPECT_EQ(doc.CycleTimes()->NumberOfValues(), cycles - 1);
            EXPECT_EQ(doc.TCPVertical()->NumberOfValues(), cycles - 1);
            doc.CalculateACP();
            if (cycles == 1) {
                EXPECT_FALSE(doc.HasACP());
                continue;
            }
            ASSERT_TRUE(doc.HasACP());
            EXPECT_EQ(doc.ACPCycles().back().Number(), cycles - 1);
            const double cycleMs = options.openingMs + options.closingMs + options.occlusalMs;
            // Within the generator's 3 % spread (and the frames the phase
            // boundaries are found on).
            EXPECT_NEAR(doc.OcclusalTimes()->Mean(), options.occlusalMs, 0.06 * cycleMs);
            EXPECT_NEAR(doc.CycleTimes()->Mean(), cycleMs, 0.06 * cycleMs);
            EXPECT_LT(doc.OcclusalTimes()->StandardDeviation(), 0.05 * cycleMs);
            for (int j = 0; j < doc.OcclusalTimes()->NumberOfValues(); ++j) {
                EXPECT_GT((*doc.OcclusalTimes())[j], 0.5 * options.occlusalMs) << j;
            }
            // The closed jaw rests at the terminal position.
            EXPECT_NEAR(doc.TCPVertical()->Mean(), 0.0, 0.5);
        }
    }
}

// Positive lateral values are the patient's left, and the normal pattern
// of a left-side chewer is drawn with its own signs (a right-side chewer's
// mirrored): a chewer's pattern swings out on its normal band's side, and
// lies inside the band, while closing.
TEST(ChewingSide, AChewersPatternLiesOnTheNormalBandsSide) {
    for (const short side : {short{1}, short{2}}) {
        SCOPED_TRACE(side == 1 ? "left side" : "right side");
        chewrec::ChewingOptions options;
        options.chewingSide = side;
        ChewingAnalysis analysis(options);
        TMasticationDocument& doc = analysis.Doc();
        ASSERT_EQ(doc.LeftSide(), side == 1);
        doc.StartingCycle(1);
        doc.Analyze();
        doc.CalculateACP();
        ASSERT_TRUE(doc.HasACP());
        ASSERT_NE(doc.NormalLateral(), nullptr);
        const int n = doc.GetACP()->NumberOfPoints();
        const double m = doc.LeftSide() ? 1.0 : -1.0;
        for (int i = n + n / 4; i <= n + 3 * n / 4; ++i) {
            const double patient = doc.ACPLateral()->Mean(i);
            const double normal = m * doc.NormalLateral()->Mean(i);
            EXPECT_GT(patient * normal, 0.0) << "point " << i;
            EXPECT_LE(std::fabs(patient - normal), 2.0 * doc.NormalLateral()->SD(i))
                << "point " << i;
        }
    }
}

TEST_F(ChewingValidation, StartingCycleLimitAndRejections) {
    // Cycles before the starting cycle are neither tested nor averaged.
    doc().StartingCycle(3);
    doc().Analyze();
    EXPECT_EQ(doc().OpeningTimes()->NumberOfValues(), 10);
    EXPECT_EQ(doc().Cycles()[0].Valid(), 1);
    doc().CalculateACP();
    EXPECT_EQ(Numbers(doc().ACPCycles()), (std::vector<short>{3, 4, 6, 7, 8, 9, 10, 11}));

    // A user's rejection outlasts validation.
    doc().CurrentCycle(doc().GetCycle(7));
    doc().ToggleCurrentCycle();
    doc().ProcessCycles();
    EXPECT_EQ(doc().GetCycle(7).Valid(), 0);
    doc().MaxCycles(4);
    doc().CalculateACP();
    EXPECT_EQ(Numbers(doc().ACPCycles()), (std::vector<short>{3, 4, 6, 8}));

    // At limit 0 a cycle whose measures are not all exactly the means is
    // invalid: with the cycles' spread, every tested one.
    doc().StandardDeviationLimit(0.0);
    doc().ProcessCycles();
    EXPECT_EQ(InvalidNumbers(doc()), (std::vector<short>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(AverageChewingPattern, TheCycleLimitCountsFromTheStartingCycle) {
    // 21 valid cycles (the 22nd is cut), the first skipped: the pattern
    // takes the next 15, while the series of valid cycles count the
    // skipped valid one against the limit and hold 14.
    chewrec::ChewingOptions options;
    options.cycles = 22;
    ChewingAnalysis analysis(options);
    TMasticationDocument& doc = analysis.Doc();
    doc.StartingCycle(2);
    doc.MaxCycles(15);
    doc.StandardDeviationLimit(2.0);
    doc.Analyze();
    ASSERT_EQ(doc.NumberValid(), 21);
    doc.CalculateACP();
    EXPECT_EQ(doc.GetACP()->NumberOfCycles(), 15);
    EXPECT_EQ(doc.ACPCycles().front().Number(), 2);
    EXPECT_EQ(doc.ACPCycles().back().Number(), 16);
    doc.CalculateTimes(true);
    EXPECT_EQ(doc.OpeningTimes()->NumberOfValues(), 14);
    // More valid cycles skipped than the limit allows: nothing is stored,
    // and the series stay as they were.
    doc.StartingCycle(12);
    doc.MaxCycles(10);
    doc.CalculateTimes(true);
    EXPECT_EQ(doc.OpeningTimes()->NumberOfValues(), 14);
}

TEST_F(ChewingValidation, ValidationAndThePatternTellTheViews) {
    auto* spy = new chewtest::AnalysisSpy(doc()); // the document deletes its views
    doc().ProcessCycles();              // nothing detected yet: nothing to tell
    EXPECT_EQ(spy->Changes, 0);
    doc().Analyze();
    EXPECT_EQ(spy->Changes, 1);
    doc().CalculateACP();
    EXPECT_EQ(spy->Changes, 2);
    // A pattern needs valid cycles: none left, no pattern and no news.
    doc().StartingCycle(13);
    const TACP* before = doc().GetACP();
    doc().CalculateACP();
    EXPECT_EQ(spy->Changes, 2);
    EXPECT_EQ(doc().GetACP(), before);
}

TEST_F(ChewingValidation, AStartingCycleBeyondTheListTestsAndAveragesNothing) {
    doc().StartingCycle(40);
    doc().Analyze();
    EXPECT_EQ(doc().NumberOfCycles(), 12);
    EXPECT_TRUE(InvalidNumbers(doc()).empty());
    EXPECT_EQ(doc().OpeningTimes(), nullptr);
    doc().CalculateACP();
    EXPECT_FALSE(doc().HasACP());
    EXPECT_TRUE(doc().ACPCycles().empty());
}

TEST_F(ChewingValidation, RejectingAndAcceptingAgainChangesThePatternAndItsSeries) {
    doc().Analyze();
    doc().CalculateACP();
    doc().CurrentCycle(doc().GetCycle(3));
    doc().ToggleCurrentCycle();
    EXPECT_EQ(doc().OpeningTimes()->NumberOfValues(), 8);
    doc().CalculateACP();
    EXPECT_EQ(doc().GetACP()->NumberOfCycles(), 8);
    doc().ToggleCurrentCycle();
    doc().CalculateACP();
    EXPECT_EQ(doc().GetACP()->NumberOfCycles(), 9);
    doc().ProcessCycles();
    EXPECT_EQ(InvalidNumbers(doc()), (std::vector<short>{4, 5, 12}));
}

// The pattern of ten generated cycles against the curve that generated
// them: anteroposterior within 0.05 mm, lateral within 0.1 mm, time since
// the first point within 5 ms, the turning point at the mean opening.
TEST_F(ChewingValidation, PatternFollowsTheGeneratingCurve) {
    doc().Analyze();
    doc().CalculateACP();
    ASSERT_TRUE(doc().HasACP());
    const TACP& acp = *doc().GetACP();
    const int n = acp.NumberOfPoints();
    ASSERT_EQ(n, 20);
    ASSERT_EQ(acp.Vertical().NumberOfPoints(), 41);
    double opening = 0.0;
    for (const TCycle& c : doc().ACPCycles()) {
        opening += analysis_.Generated()[static_cast<std::size_t>(c.Number() - 1)].openingMm;
    }
    opening /= doc().ACPCycles().size();
    const chewrec::ChewingOptions options = Options();
    const chewrec::CurvePoint first =
        chewrec::GeneratingCurveAt(options, true, acp.Vertical().Mean(0), opening);
    for (int i = 0; i <= 2 * n; ++i) {
        const double v = acp.Vertical().Mean(i);
        const chewrec::CurvePoint expected =
            chewrec::GeneratingCurveAt(options, i <= n, v, opening);
        EXPECT_NEAR(acp.AntPost().Mean(i), expected.antPost, 0.05) << i;
        EXPECT_NEAR(acp.Lateral().Mean(i), expected.lateral, 0.1) << i;
        EXPECT_NEAR(acp.Time().Mean(i) - acp.Time().Mean(0), expected.timeMs - first.timeMs, 5.0)
            << i;
    }
    EXPECT_NEAR(acp.Vertical().Mean(n), opening, 0.05);
    // Equal steps of height: up by (top - onset) / N, down likewise.
    EXPECT_NEAR(acp.Vertical().Mean(10) - acp.Vertical().Mean(9), opening / n, 0.05);
    EXPECT_NEAR(acp.Vertical().Mean(30) - acp.Vertical().Mean(31), acp.Vertical().Mean(n) / n, 0.1);
    EXPECT_LT(acp.Vertical().SD(n), 0.6);
    ExpectFinite(doc());
}

// Velocities and angles against the generating curve: the opening starts
// at its fastest, A pi / 2T mm/s vertically, with 4/15 of it forward; the
// directions leave the closed position as the curve's first and last
// steps do.
TEST_F(ChewingValidation, VelocitiesAndAnglesOfThePattern) {
    doc().Analyze();
    doc().CalculateACP();
    ASSERT_TRUE(doc().HasACP());
    const chewrec::ChewingOptions o = Options();
    const double pi = std::acos(-1.0);
    const double ap = o.antPostMm / o.openingMm;
    const double startSpeed =
        o.openingMm * pi / 2 / (o.openingMs / 1000.0) * std::sqrt(1 + ap * ap);
    EXPECT_NEAR(doc().MaxOpeningVelocity(), startSpeed, 0.05 * startSpeed);
    EXPECT_LT(doc().MaxClosingVelocity(), -startSpeed);
    EXPECT_GT(doc().AverageOpeningVelocity(), 0.0);
    EXPECT_LT(doc().AverageClosingVelocity(), 0.0);

    // Lateral per vertical at contact: 2 L / A in both phases, towards the
    // right (negative) for this right-side chewer.
    const Vec opening(-2 * o.lateralOpeningMm / o.openingMm, 1.0, ap);
    const Vec closing(-2 * o.lateralClosingMm / o.openingMm, 1.0, ap);
    const PatternAngles expected =
        CalculatePatternAngles(opening.Normalize(), closing.Normalize(), false);
    EXPECT_NEAR(doc().FrontalOpeningAngle(), expected.frontalOpening, 1.5);
    EXPECT_NEAR(doc().HorizontalOpeningAngle(), expected.horizontalOpening, 1.5);
    EXPECT_NEAR(doc().FrontalClosingAngle(), expected.frontalClosing, 1.5);
    EXPECT_NEAR(doc().HorizontalClosingAngle(), expected.horizontalClosing, 1.5);
    EXPECT_NEAR(doc().OpeningDirection().Length(), 1.0, 1e-9);

    // Chewing on the left mirrors the lateral movement, and the angles
    // with it: they come out the same.
    chewrec::ChewingOptions left = Options();
    left.chewingSide = 1;
    ChewingAnalysis mirrored(left);
    mirrored.Doc().StartingCycle(1);
    mirrored.Doc().StandardDeviationLimit(2.0);
    EXPECT_TRUE(mirrored.Doc().LeftSide());
    mirrored.Doc().Analyze();
    mirrored.Doc().CalculateACP();
    EXPECT_NEAR(mirrored.Doc().FrontalOpeningAngle(), doc().FrontalOpeningAngle(), 1e-6);
    EXPECT_NEAR(mirrored.Doc().HorizontalClosingAngle(), doc().HorizontalClosingAngle(), 1e-6);
    EXPECT_NEAR(mirrored.Doc().OpeningDirection().x, -doc().OpeningDirection().x, 1e-9);
}

TEST_F(ChewingValidation, MeasurementsAtATimeOfTheCycle) {
    double v = 1.0;
    double a = 1.0;
    double l = 1.0;
    doc().GetACPMeasurements(100.0, v, a, l);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(l, 0.0);

    doc().Analyze();
    doc().CalculateACP();
    const TACP& acp = *doc().GetACP();
    const int n = acp.NumberOfPoints();
    doc().GetACPMeasurements(acp.Time().Mean(n), v, a, l);
    EXPECT_DOUBLE_EQ(v, acp.Vertical().Mean(n));
    EXPECT_DOUBLE_EQ(a, acp.AntPost().Mean(n));
    EXPECT_DOUBLE_EQ(l, acp.Lateral().Mean(n));
    // Halfway between two points: halfway between their positions.
    const double t = (acp.Time().Mean(4) + acp.Time().Mean(5)) / 2;
    doc().GetACPMeasurements(t, v, a, l);
    EXPECT_NEAR(v, (acp.Vertical().Mean(4) + acp.Vertical().Mean(5)) / 2, 1e-9);
    // In the occlusal phase: from the last point back towards the first,
    // reached at the mean cycle time.
    const double last = std::trunc(acp.Time().Mean(2 * n));
    const double cycle = doc().CycleTimes()->Mean();
    doc().GetACPMeasurements((last + cycle) / 2, v, a, l);
    EXPECT_NEAR(l, (acp.Lateral().Mean(2 * n) + acp.Lateral().Mean(0)) / 2, 1e-9);
    doc().GetACPMeasurements(cycle, v, a, l);
    EXPECT_NEAR(v, acp.Vertical().Mean(0), 1e-9);
}

// At 50 frames per second an opening of 15 frames holds 20 points, so
// some fall on one frame: the time step is 0 and the velocity repeats.
TEST(AverageChewingPattern, PointsOnOneFrameRepeatTheVelocity) {
    chewrec::ChewingOptions options;
    options.rate = 50;
    options.cycles = 3;
    ChewingAnalysis analysis(options);
    const std::vector<TCycle> cycles = DetectChewingCycles(analysis.Data(), 0.3);
    ASSERT_EQ(cycles.size(), 3u);
    const JawPositions positions(analysis.Data());
    const ResampledCycle r = ResampleCycle(positions, cycles[0], 20);
    ASSERT_EQ(r.time.size(), 41u);
    EXPECT_EQ(r.velocity[0], 0.0);
    int repeats = 0;
    for (std::size_t i = 1; i < r.time.size(); ++i) {
        EXPECT_GE(r.time[i], r.time[i - 1]);
        if (r.time[i] == r.time[i - 1]) {
            EXPECT_EQ(r.velocity[i], r.velocity[i - 1]) << i;
            ++repeats;
        }
        EXPECT_TRUE(std::isfinite(r.velocity[i]));
    }
    EXPECT_GT(repeats, 0);
    EXPECT_EQ(r.time[20], (cycles[0].TurningPoint() - cycles[0].Start()) * 20.0);
}

TEST(AverageChewingPattern, OneCycleHasNoSpread) {
    // Two cycles: the second, cut by the recording's end, is not averaged.
    chewrec::ChewingOptions options;
    options.cycles = 2;
    ChewingAnalysis analysis(options);
    TMasticationDocument& doc = analysis.Doc();
    doc.StartingCycle(1);
    doc.Analyze();
    doc.CalculateACP();
    ASSERT_TRUE(doc.HasACP());
    EXPECT_EQ(doc.GetACP()->NumberOfCycles(), 1);
    for (int i = 0; i <= 40; ++i) {
        EXPECT_EQ(doc.ACPVertical()->SD(i), 0.0);
        EXPECT_EQ(doc.ACPVelocity()->SD(i), 0.0);
    }
    EXPECT_EQ(doc.OpeningJerkSD(), 0.0);
    ExpectFinite(doc);
}

// Recordings the analysis cannot use, or only in part: an empty analysis
// or a clear one, and never a value that is not a number.
TEST(AverageChewingPattern, BadRecordingsGiveAnEmptyOrAClearAnalysis) {
    struct Case {
        const char* name;
        chewrec::ChewingOptions options;
        bool pattern;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto change, bool pattern) {
        Case c{name, {}, pattern};
        change(c.options);
        cases.push_back(c);
    };
    add(
        "no anteroposterior channel",
        [](chewrec::ChewingOptions& o) {
            o.jawChannels = {1, 3};
        },
        false);
    add(
        "no jaw channels",
        [](chewrec::ChewingOptions& o) {
            o.jawChannels = {};
            o.emg = true;
        },
        false);
    add(
        "all zeros", [](chewrec::ChewingOptions& o) { o.allZeros = true; }, false);
    add(
        "15 frames",
        [](chewrec::ChewingOptions& o) {
            o.cycles = 0;
            o.leadInMs = 0;
            o.tailMs = 15;
        },
        false);
    add(
        "clipped", [](chewrec::ChewingOptions& o) { o.clipped = true; }, true);
    add(
        "pauses",
        [](chewrec::ChewingOptions& o) {
            o.pauseAfterCycles = {3, 7};
        },
        true);
    // 15 frames a phase for 20 points: points share frames, and the time
    // step between them is 0.
    add(
        "50 frames per second", [](chewrec::ChewingOptions& o) { o.rate = 50; }, true);
    add(
        "500 cycles", [](chewrec::ChewingOptions& o) { o.cycles = 500; }, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChewingAnalysis analysis(c.options);
        TMasticationDocument& doc = analysis.Doc();
        doc.StartingCycle(1);
        doc.Analyze();
        doc.CalculateACP();
        EXPECT_EQ(doc.HasACP(), c.pattern);
        if (!c.pattern) {
            EXPECT_EQ(doc.NumberOfCycles(), 0);
        }
        ExpectFinite(doc);
    }
}

// The jerkiness counts of the analysis, taken over each cycle's stretch
// with a margin, against the same counts taken over series of the whole
// recording, frame by frame as the measure is defined.
std::vector<signed char> WholeRecordingJerkSigns(RawDataFile& data) {
    const unsigned frames = data.SampleCount();
    const unsigned channels = data.NumberOfChannels();
    const unsigned rate = data.SampleRate();
    const int w15 = static_cast<int>(rate * 15 * 0.001 + 0.5);
    const int w25 = static_cast<int>(rate * 25 * 0.001 + 0.5);
    const double dt = static_cast<double>(w25) / rate;
    const int numbers[3] = {1, 0, 3};
    std::vector<double> series(frames);
    for (unsigned f = 0; f < frames; ++f) {
        double squares = 0.0;
        for (int number : numbers) {
            const int slot = data.GetChannelOrder(number);
            const double zero = number == 1 ? data.GetMinimum(1) : data.GetAverage(number);
            const double mm = (data[f * channels + static_cast<unsigned>(slot)] - zero) *
                              data.gain_as_float(slot) * 80;
            squares += mm * mm;
        }
        series[f] = std::sqrt(squares);
    }
    SmoothSeries(series, 3 * w15);
    const int widths[3] = {2 * w15, w15, w15};
    for (int width : widths) {
        std::vector<double> next(frames, 0.0);
        double last = 0.0;
        const unsigned g = static_cast<unsigned>(w25);
        for (unsigned f = 0; f < frames; ++f) {
            if (f >= 3 * g && f + 3 * g < frames) {
                const double y[7] = {series[f - 3 * g], series[f - 2 * g], series[f - g],
                                     series[f],         series[f + g],     series[f + 2 * g],
                                     series[f + 3 * g]};
                last = CalculateVelocity(y, dt);
            }
            next[f] = last;
        }
        SmoothSeries(next, width);
        series.swap(next);
    }
    std::vector<signed char> signs(frames, 0);
    signed char sign = 0;
    for (unsigned f = 0; f < frames; ++f) {
        if (f >= 3 && f + 3 < frames) {
            const double a = CalculateAcceleration(&series[f - 3], 1.0 / rate);
            sign = static_cast<signed char>((a > 0) - (a < 0));
        }
        signs[f] = sign;
    }
    return signs;
}

TEST(Jerkiness, CountsMatchThoseOfWholeRecordingSeries) {
    chewrec::ChewingOptions options;
    options.openingTremorMm = 0.4;
    options.cycles = 8;
    ChewingAnalysis analysis(options);
    RawDataFile& data = analysis.Data();
    const std::vector<TCycle> cycles = DetectChewingCycles(data, 0.3);
    ASSERT_EQ(cycles.size(), 8u);
    const std::vector<signed char> signs = WholeRecordingJerkSigns(data);
    std::vector<double> opening;
    std::vector<double> closing;
    for (const TCycle& c : cycles) {
        int open = 0;
        int close = 0;
        for (unsigned f = c.Start(); f + 1 < c.TurningPoint(); ++f) {
            open += signs[f] != signs[f + 1];
        }
        for (unsigned f = c.TurningPoint(); f + 1 < c.OcclusionStart(); ++f) {
            close += signs[f] != signs[f + 1];
        }
        opening.push_back(open);
        closing.push_back(close);
    }
    double openingSD = 0.0;
    double closingSD = 0.0;
    const double openingMean = Calc_Mean_And_SD(8, opening.data(), openingSD);
    const double closingMean = Calc_Mean_And_SD(8, closing.data(), closingSD);

    double o = 0.0, oSD = 0.0, c = 0.0, cSD = 0.0;
    CalculateJerkiness(data, cycles, o, oSD, c, cSD);
    EXPECT_DOUBLE_EQ(o, openingMean);
    EXPECT_DOUBLE_EQ(oSD, openingSD);
    EXPECT_DOUBLE_EQ(c, closingMean);
    EXPECT_DOUBLE_EQ(cSD, closingSD);

    EXPECT_GT(o, 0.0);
    EXPECT_GT(c, 0.0);

    // Nothing to count: no cycles, or no jaw channels.
    CalculateJerkiness(data, {}, o, oSD, c, cSD);
    EXPECT_EQ(o, 0.0);
    EXPECT_EQ(cSD, 0.0);
    chewrec::ChewingOptions noJaw;
    noJaw.jawChannels = {};
    noJaw.emg = true;
    ChewingAnalysis muscles(noJaw);
    CalculateJerkiness(muscles.Data(), cycles, o, oSD, c, cSD);
    EXPECT_EQ(o, 0.0);
    EXPECT_EQ(c, 0.0);
}

} // namespace
