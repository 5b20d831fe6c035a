// The chewing analysis's value types: cycles and their flags, per-point
// statistics and averages, the pattern's velocity figures, and the normal
// pattern table shipped with the library (read from the library's own data
// only, checked before it is trusted).

#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/analysis/NormalPattern.h"

#include "platform/win/Resources.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// TCycle

TEST(CycleTest, ConstructorTakesTheOcclusionStartBeforeTheTurningPoint) {
    // The six arguments are all different, so two swapped parameters would fail a check below. The
    // occlusion start, 400, is passed before the turning point, 250, although it comes later in
    // time.
    const TCycle cycle(100, 400, 250, 3, 520, 480);
    EXPECT_EQ(cycle.Start(), 100u);
    EXPECT_EQ(cycle.OcclusionStart(), 400u);
    EXPECT_EQ(cycle.TurningPoint(), 250u);
    EXPECT_EQ(cycle.Number(), 3);
    EXPECT_EQ(cycle.End(), 520u);
    EXPECT_EQ(cycle.TerminalPosition(), 480u);
    EXPECT_EQ(cycle.Valid(), 1);
    EXPECT_EQ(cycle.Rejected(), 0);
    // The length runs from start to end, 520 - 100 = 420; the terminal position at 480 plays no
    // part in it.
    EXPECT_EQ(cycle.Length(), 420u);
}

// Number 0 is what marks a cycle as empty. The valid flag is 1 even then, so code that looks for a
// missing cycle has to ask IsEmpty() or the number, not Valid().
TEST(CycleTest, TheEmptyCycleHasNumberZeroButIsValid) {
    const TCycle empty;
    EXPECT_EQ(empty.Number(), 0);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Valid(), 1);
    EXPECT_EQ(empty.Rejected(), 0);
    EXPECT_EQ(empty.Start(), 0u);
    EXPECT_EQ(empty.End(), 0u);
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(TCycle(0, 0, 0, 0, 0, 0).Number(), 0);
}

// The first pair differs in every sample position and shares number 7, yet is equal; the second
// shares every position and differs in number, 7 against 8. A comparison therefore cannot tell
// whether a cycle's positions or flags have changed.
TEST(CycleTest, CyclesCompareByNumberOnly) {
    EXPECT_TRUE(TCycle(1, 5, 3, 7, 9, 8) == TCycle(100, 500, 300, 7, 900, 800));
    EXPECT_FALSE(TCycle(1, 5, 3, 7, 9, 8) == TCycle(1, 5, 3, 8, 9, 8));
}

// The coupling of the two flags runs one way: setting the rejection clears valid, while clearing
// it does not bring valid back. Code that accepts a cycle again has to set both.
TEST(CycleTest, RejectingClearsValidAndWithdrawingTheFlagLeavesValidAlone) {
    TCycle cycle(0, 20, 10, 1, 30, 25);
    cycle.SetRejected(1);
    EXPECT_EQ(cycle.Rejected(), 1);
    EXPECT_EQ(cycle.Valid(), 0);

    cycle.SetRejected(0); // the flag alone: the cycle stays invalid
    EXPECT_EQ(cycle.Rejected(), 0);
    EXPECT_EQ(cycle.Valid(), 0);

    // Valid is set by hand first, so that a wrong clearing by ApplyRejection would show.
    cycle.SetValid(1);
    cycle.ApplyRejection(); // not rejected: nothing changes
    EXPECT_EQ(cycle.Valid(), 1);

    // Setting valid after the rejection leaves a cycle that is rejected and valid at once.
    // ApplyRejection resolves that state in favour of the rejection.
    cycle.SetRejected(1);
    cycle.SetValid(1);
    cycle.ApplyRejection();
    EXPECT_EQ(cycle.Valid(), 0);
}

TEST(CycleTest, SettersStoreOneFieldEach) {
    TCycle cycle;
    cycle.SetNumber(4);
    cycle.SetStart(10);
    cycle.SetTurningPoint(20);
    cycle.SetOcclusionStart(30);
    cycle.SetEnd(40);
    cycle.SetTerminalPosition(35);
    // Clearing valid directly must not count as a rejection, which is why the last check expects a
    // rejected flag of 0.
    cycle.SetValid(0);
    EXPECT_EQ(cycle.Number(), 4);
    EXPECT_EQ(cycle.Start(), 10u);
    EXPECT_EQ(cycle.TurningPoint(), 20u);
    EXPECT_EQ(cycle.OcclusionStart(), 30u);
    EXPECT_EQ(cycle.End(), 40u);
    EXPECT_EQ(cycle.TerminalPosition(), 35u);
    EXPECT_EQ(cycle.Valid(), 0);
    EXPECT_EQ(cycle.Rejected(), 0);
}

// ---------------------------------------------------------------------------
// TCycleStats and TCycleAverage

TEST(CycleStatsTest, RangeOfEqualMeansIsThatValueAndOfMixedMeansTheirExtremes) {
    // Four equal means give a range of zero width, 2.5 to 2.5. The range is not kept up to date
    // while means are written; it reads 0 until CalculateRange runs.
    TCycleStats flat(4);
    for (int i = 0; i < 4; ++i) {
        flat.Mean(i) = 2.5;
    }
    EXPECT_EQ(flat.Minimum(), 0.0); // not computed yet
    flat.CalculateRange();
    EXPECT_EQ(flat.Minimum(), 2.5);
    EXPECT_EQ(flat.Maximum(), 2.5);

    // The extremes stand in the middle of the list, at indices 1 and 2, so a search that looked at
    // the ends alone would miss them.
    TCycleStats mixed(5);
    const double means[] = {3.0, -7.5, 12.25, 0.0, -1.0};
    for (int i = 0; i < 5; ++i) {
        mixed.Mean(i) = means[i];
    }
    mixed.CalculateRange();
    EXPECT_EQ(mixed.Minimum(), -7.5);
    EXPECT_EQ(mixed.Maximum(), 12.25);

    // Without points the search has nothing to compare and its starting values remain: the minimum
    // is the largest double and the maximum its negative. The range is then upside down, so a
    // caller has to check the number of points before scaling by it.
    TCycleStats none(0);
    none.CalculateRange();
    EXPECT_EQ(none.Minimum(), std::numeric_limits<double>::max());
    EXPECT_EQ(none.Maximum(), -std::numeric_limits<double>::max());
}

// With one cycle the divisor n - 1 is 0. The deviation has to come out as 0 here, not as the NaN
// that 0 / 0 would give.
TEST(CycleAverageTest, OneCycleGivesItsValuesAsMeansAndNoDeviation) {
    TCycleAverage average(1, 3);
    // The first index is the point, the second the cycle.
    average.Value(0, 0) = 1.5;
    average.Value(1, 0) = -4.0;
    average.Value(2, 0) = 9.0;
    // This call also sets the range: the minimum and maximum are right below without a call of
    // CalculateRange.
    average.ComputeMeansAndSDs();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(average.Mean(i), average.Value(i, 0));
        EXPECT_EQ(average.SD(i), 0.0);
    }
    EXPECT_EQ(average.Minimum(), -4.0);
    EXPECT_EQ(average.Maximum(), 9.0);
}

TEST(CycleAverageTest, MeansAndSampleDeviationsPerPointKeepEachCyclesValue) {
    // Three cycles, two points: point 0 holds 1, 2, 3; point 1 holds 10, 10, 40.
    TCycleAverage average(3, 2);
    EXPECT_EQ(average.NumberOfCycles(), 3);
    EXPECT_EQ(average.NumberOfPoints(), 2);
    // Rows are points and columns are cycles, the same index order as Value().
    const double values[2][3] = {{1, 2, 3}, {10, 10, 40}};
    for (int p = 0; p < 2; ++p) {
        for (int c = 0; c < 3; ++c) {
            average.Value(p, c) = values[p][c];
        }
    }
    average.ComputeMeansAndSDs();
    // Point 0: the squared distances from 2 add up to 1 + 0 + 1 = 2, and 2 / 2 = 1. Point 1: the
    // mean is 60 / 3 = 20, the squares are 100 + 100 + 400 = 600, and 600 / 2 = 300 under the
    // root. A divisor of n would give 200 there.
    EXPECT_DOUBLE_EQ(average.Mean(0), 2.0);
    EXPECT_DOUBLE_EQ(average.SD(0), 1.0); // divisor n - 1
    EXPECT_DOUBLE_EQ(average.Mean(1), 20.0);
    EXPECT_DOUBLE_EQ(average.SD(1), std::sqrt(300.0));
    for (int p = 0; p < 2; ++p) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(average.Value(p, c), values[p][c]);
        }
    }
    // The range covers the means, 2 and 20, not the single values, which reach from 1 to 40.
    EXPECT_EQ(average.Minimum(), 2.0);
    EXPECT_EQ(average.Maximum(), 20.0);
}

// ---------------------------------------------------------------------------
// TACP

TEST(ACPTest, CurvesHaveTwoNPlusOnePointsAndFiguresStartAtZero) {
    // N counts the points of one phase, so NumberOfPoints() returns 20 while each curve holds 2 *
    // 20 + 1 = 41. A loop over a curve has to take its bound from the curve.
    const TACP pattern(7, 20);
    EXPECT_EQ(pattern.NumberOfCycles(), 7);
    EXPECT_EQ(pattern.NumberOfPoints(), 20);
    for (const TCycleAverage* curve : {&pattern.Vertical(), &pattern.AntPost(), &pattern.Lateral(),
                                       &pattern.Time(), &pattern.Velocity()}) {
        EXPECT_EQ(curve->NumberOfPoints(), 41);
        EXPECT_EQ(curve->NumberOfCycles(), 7);
    }
    // Angles and velocity figures can be read before ComputeStatistics and are 0 until then.
    EXPECT_EQ(pattern.HorizontalOpeningAngle(), 0.0);
    EXPECT_EQ(pattern.FrontalClosingAngle(), 0.0);
    EXPECT_EQ(pattern.MaxOpeningVelocity(), 0.0);
    EXPECT_EQ(pattern.AverageClosingVelocity(), 0.0);
}

// The velocity figures of one-cycle patterns with N = 3 (points 0 .. 6):
// opening over points 0 .. 3, closing over 4 .. 5 (point 6 left out).
struct VelocityCase {
    const char* name;
    // Seven values, 2 * 3 + 1, one for each point of the pattern's velocity curve.
    double velocity[7];
    double maxOpening;
    double averageOpening;
    // Closing velocities are negative, so the greatest closing velocity is the lowest mean of its
    // half, or 0 if none lies below 0.
    double maxClosing;
    double averageClosing;
};

// In the ordinary case opening averages (0 + 40 + 80 + 20) / 4 = 35 and closing (-60 - 100) / 2 =
// -80; the -500 at point 6 enters neither. In the reversed case the averages keep their signs,
// -100 / 4 = -25 and 120 / 2 = 60, while both maxima stay at their starting value.
TEST(ACPTest, VelocityFiguresCoverTheirHalvesAndMaximaStartAtZero) {
    const VelocityCase cases[] = {
        {"ordinary", {0, 40, 80, 20, -60, -100, -500}, 80, 35, -100, -80},
        // All opening means negative and closing means positive: both maxima stay 0.
        {"reversed", {-10, -20, -30, -40, 50, 70, 0}, 0, -25, 0, 60},
        // The last point never counts, however large.
        {"last point", {0, 10, 10, 0, -5, -5, -1000}, 10, 5, -5, -5},
    };
    for (const VelocityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One cycle makes each mean equal to the value written, so the velocities of the table are
        // the means the figures are taken from.
        TACP pattern(1, 3);
        for (int i = 0; i < 7; ++i) {
            pattern.Velocity().Value(i, 0) = c.velocity[i];
        }
        pattern.ComputeStatistics();
        EXPECT_DOUBLE_EQ(pattern.MaxOpeningVelocity(), c.maxOpening);
        EXPECT_DOUBLE_EQ(pattern.AverageOpeningVelocity(), c.averageOpening);
        EXPECT_DOUBLE_EQ(pattern.MaxClosingVelocity(), c.maxClosing);
        EXPECT_DOUBLE_EQ(pattern.AverageClosingVelocity(), c.averageClosing);
        EXPECT_EQ(pattern.Velocity().SD(2), 0.0); // one cycle
    }
}

// N = 1 gives three points. Vertical point 1 holds 1 and 3: mean 2, deviation the root of (1 + 1)
// / 1. Time point 2 holds 200 and 600: mean 400. The vertical means are 1, 2 and 3, hence the
// maximum of 3.
TEST(ACPTest, StatisticsAverageEveryCurveOverTheCycles) {
    TACP pattern(2, 1);
    for (int i = 0; i < 3; ++i) {
        pattern.Vertical().Value(i, 0) = i;
        pattern.Vertical().Value(i, 1) = i + 2;
        pattern.Time().Value(i, 0) = 100.0 * i;
        pattern.Time().Value(i, 1) = 300.0 * i;
    }
    pattern.ComputeStatistics();
    EXPECT_DOUBLE_EQ(pattern.Vertical().Mean(1), 2.0);
    EXPECT_DOUBLE_EQ(pattern.Vertical().SD(1), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(pattern.Time().Mean(2), 400.0);
    EXPECT_DOUBLE_EQ(pattern.Vertical().Maximum(), 3.0);
    // N = 1: no closing point between the turning point and the last point.
    EXPECT_EQ(pattern.AverageClosingVelocity(), 0.0);
}

// ---------------------------------------------------------------------------
// The normal pattern table

TEST(NormalPatternTest, TheShippedTableGivesTheReferenceValues) {
    const std::string_view shipped = ShippedNormalPatternTable();
    EXPECT_EQ(shipped.substr(0, 4), "20\r\n");

    const TNormalPatternTable table = LoadNormalPattern();
    // An assertion, because the lines below dereference both pointers and they are null when
    // loading fails.
    ASSERT_TRUE(table.Loaded());
    const TNormalACP& normal = *table.Pattern;
    EXPECT_EQ(normal.NumberOfPoints(), 20);
    // The normal curves hold 2 * 20 = 40 points, one fewer than the 41 of a TACP with the same N,
    // so the two cannot share one loop bound.
    for (const TCycleStats* curve :
         {&normal.Vertical(), &normal.AntPost(), &normal.Lateral(), &normal.Velocity()}) {
        EXPECT_EQ(curve->NumberOfPoints(), 40);
    }

    // Point (0-based), curve, mean, SD: the first and last of each half and
    // values written with fewer digits.
    struct Expected {
        const TCycleStats* curve;
        int point;
        double mean;
        double sd;
    };
    // Points 0 to 19 are the first half and 20 to 39 the second; the velocity changes sign between
    // them, from 21.8 to -21.2.
    const Expected expected[] = {
        {&normal.Vertical(), 0, 1.33, 1.19},   {&normal.Vertical(), 11, 10.6, 2.12},
        {&normal.Vertical(), 19, 15.78, 2.86}, {&normal.Vertical(), 20, 16.03, 2.93},
        {&normal.Vertical(), 39, 1.00, 0.45},  {&normal.AntPost(), 0, -0.07, 0.27},
        {&normal.AntPost(), 20, 4.10, 1.61},   {&normal.AntPost(), 39, 0.21, 0.19},
        {&normal.Lateral(), 0, -0.27, 0.64},   {&normal.Lateral(), 26, 3.65, 1.5},
        {&normal.Lateral(), 39, 0.51, 0.38},   {&normal.Velocity(), 0, 35.1, 18},
        {&normal.Velocity(), 19, 21.8, 8.4},   {&normal.Velocity(), 20, -21.2, 5.5},
        {&normal.Velocity(), 28, -123, 28.5},  {&normal.Velocity(), 39, -42.6, 14.5},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.point);
        // Stored as single-precision numbers, as the table was written.
        EXPECT_EQ(e.curve->Mean(e.point), static_cast<double>(static_cast<float>(e.mean)));
        // The detour over float makes an exact comparison possible: 0.45 as a double differs from
        // 0.45 stored as a float and widened again.
        EXPECT_EQ(e.curve->SD(e.point), static_cast<double>(static_cast<float>(e.sd)));
    }

    // Ranges of the three position curves; none for the velocity.
    EXPECT_FLOAT_EQ(normal.Vertical().Minimum(), 1.00f);
    EXPECT_FLOAT_EQ(normal.Vertical().Maximum(), 16.03f);
    EXPECT_FLOAT_EQ(normal.AntPost().Minimum(), -0.07f);
    EXPECT_FLOAT_EQ(normal.Lateral().Maximum(), 3.65f);
    // A velocity range of 0 to 0 is the value from before any calculation, not a result, and must
    // not be used to scale the velocity curve.
    EXPECT_EQ(normal.Velocity().Minimum(), 0.0);
    EXPECT_EQ(normal.Velocity().Maximum(), 0.0);

    // The terminal position is a pattern of its own with a single point for each curve.
    const TNormalACP& terminal = *table.TerminalPosition;
    EXPECT_EQ(terminal.NumberOfPoints(), 1);
    EXPECT_FLOAT_EQ(terminal.Vertical().Mean(0), 0.18f);
    EXPECT_FLOAT_EQ(terminal.Vertical().SD(0), 0.15f);
    EXPECT_FLOAT_EQ(terminal.AntPost().Mean(0), 0.00f);
    EXPECT_FLOAT_EQ(terminal.AntPost().SD(0), 0.28f);
    EXPECT_FLOAT_EQ(terminal.Lateral().Mean(0), 0.00f);
    EXPECT_FLOAT_EQ(terminal.Lateral().SD(0), 0.14f);
}

// A table of N points per phase whose values count up from `first`.
std::string MakeTable(int n, double first = 1.0) {
    // The layout is N, then pairs of mean and SD: 2n points for each of four curves, then three
    // pairs for the terminal position. For n = 2 that makes 4 * 4 + 3 = 19 pairs with means 1 to
    // 19. The tab within a pair is what the damaged tables below are cut and searched by.
    std::ostringstream out;
    out << n << "\n";
    double value = first;
    for (int i = 0; i < 4 * 2 * n + 3; ++i) {
        out << value << '\t' << value / 10 << "\n";
        value += 1.0;
    }
    return out.str();
}

// With n = 2 a curve takes four means: vertical 1 to 4, anteroposterior 5 to 8, lateral 9 to 12,
// velocity 13 to 16, and the terminal position 17 to 19. Each value checked thus proves the place
// it was read from.
TEST(NormalPatternTest, AWellFormedTableOfAnySizeInRangeReads) {
    std::istringstream in(MakeTable(2));
    const TNormalPatternTable table = ReadNormalPattern(in);
    ASSERT_TRUE(table.Loaded());
    EXPECT_EQ(table.Pattern->NumberOfPoints(), 2);
    EXPECT_EQ(table.Pattern->Vertical().Mean(0), 1.0);
    EXPECT_EQ(table.Pattern->AntPost().Mean(0), 5.0);
    EXPECT_EQ(table.Pattern->Lateral().Mean(3), 12.0);
    EXPECT_EQ(table.Pattern->Velocity().Mean(3), 16.0);
    EXPECT_FLOAT_EQ(table.Pattern->Velocity().SD(3), 1.6f);
    EXPECT_EQ(table.TerminalPosition->Vertical().Mean(0), 17.0);
    EXPECT_EQ(table.TerminalPosition->Lateral().Mean(0), 19.0);

    // Line breaks, blank lines and CR LF carry no meaning.
    std::istringstream oneLine(
        "1 1 0.1 2 0.2 3 0.3 4 0.4 5 0.5 6 0.6 7 0.7 8 0.8 9 0.9 10 1.0 11 1.1\r\n\r\n");
    const TNormalPatternTable small = ReadNormalPattern(oneLine);
    ASSERT_TRUE(small.Loaded());
    EXPECT_EQ(small.Pattern->NumberOfPoints(), 1);
    EXPECT_EQ(small.TerminalPosition->Lateral().Mean(0), 11.0);

    // The limit itself is still accepted; the next test refuses one more.
    std::istringstream largest(MakeTable(kMaxNormalPatternPoints));
    EXPECT_TRUE(ReadNormalPattern(largest).Loaded());
}

TEST(NormalPatternTest, ADamagedTableGivesNoNormalPattern) {
    std::string shortByOne = MakeTable(3);
    // Cutting at the last tab leaves the final mean without its SD, 53 numbers where N = 3 needs
    // 54.
    shortByOne.resize(shortByOne.rfind('\t')); // the last SD is missing
    std::string garbled = MakeTable(3);
    // The first "7\t" is the mean of the seventh pair, so the number of entries stays right and
    // one entry is unreadable.
    garbled.replace(garbled.find("7\t"), 1, "x");

    // Where substr(2) is used, it removes the one-digit N and its line break, so another header
    // can stand before good values. N = 2 before the values of N = 3 leaves 27 - 19 = 8 pairs
    // over. The table with "inf" has the right number of entries, so the count alone cannot refuse
    // it.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"N zero", MakeTable(0)},
        {"N negative", "-5\n" + MakeTable(3).substr(2)},
        {"N above the limit", MakeTable(kMaxNormalPatternPoints + 1)},
        {"N huge", "1000000000\n1 2 3 4"},
        {"N not whole", "2.5\n" + MakeTable(2).substr(2)},
        {"N not a number", "twenty\n" + MakeTable(2).substr(2)},
        {"one value short", shortByOne},
        {"a value is no number", garbled},
        {"a value is no finite number", "1\n1 1 2 2 3 3 4 4 5 5 6 6 7 7 inf 8 9 9 10 10 11 11"},
        {"values left over", MakeTable(2) + "99 9.9\n"},
        {"the values of a larger table", "2\n" + MakeTable(3).substr(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        const TNormalPatternTable table = ReadNormalPattern(in);
        EXPECT_FALSE(table.Loaded());
        // A failure leaves no half-filled result: both pointers are null, even if the fault is in
        // the last value.
        EXPECT_EQ(table.Pattern, nullptr);
        EXPECT_EQ(table.TerminalPosition, nullptr);
    }
}

TEST(NormalPatternTest, AFileNamedLikeTheTableInTheWorkingFolderIsNeverRead) {
    const std::filesystem::path folder = docviewtest::ScratchFolder("planted-normal-table");
    for (const char* name : {"NORMACP1.TXT", "normacp1.txt"}) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the table is loaded. Its means start at 500, far from the shipped 1.33.
        std::ofstream(folder / name) << MakeTable(2, 500.0);
    }
    // The working folder belongs to the whole process. It is put back before the first assertion,
    // since a failing one leaves the test at once and later tests would run in the scratch folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const TNormalPatternTable table = LoadNormalPattern();
    std::filesystem::current_path(previous);

    ASSERT_TRUE(table.Loaded());
    EXPECT_EQ(table.Pattern->NumberOfPoints(), 20);
    EXPECT_FLOAT_EQ(table.Pattern->Vertical().Mean(0), 1.33f);
}

TEST(NormalPatternTest, WithoutTheLibrarysTableThereIsNoNormalPattern) {
    win::ResourceModule& resources =
        *win::ResourceModule::FromHandle(clychwvw::Module().GetHandle());
    const std::string_view shipped = ShippedNormalPatternTable();

    // The header promises 20 points for each phase and one pair follows. The string outlives the
    // load, so its bytes are there whether or not AddData copies them.
    const std::string damaged = "20\n1.33 1.19\n";
    resources.AddData(10, clychwvw::kNormalPatternResource, damaged.data(), damaged.size());
    // An expectation, not an assertion: the test has to go on to the line that puts the shipped
    // table back, or later loads in this process would find the damaged one.
    EXPECT_FALSE(LoadNormalPattern().Loaded());

    resources.AddData(10, clychwvw::kNormalPatternResource, shipped.data(), shipped.size());
    EXPECT_TRUE(LoadNormalPattern().Loaded());
}

} // namespace
