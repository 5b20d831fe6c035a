/*
 * Keeps the frames and flags of one chewing cycle and reduces the curves of many cycles to means,
 * deviations and ranges per point. The curves are filled first, one value per point and cycle.
 * ComputeStatistics then works out each curve's means and takes the opening and closing speeds
 * from those of the velocity curve.
 */
#include "views/mastication/analysis/Cycle.h"

#include "docview/Statistics.h"

#include <limits>

// The occlusion start comes before the turning point here, against their order in time; both are
// plain frame numbers, so swapped arguments still compile.
TCycle::TCycle(std::uint32_t start, std::uint32_t occlusionStart, std::uint32_t turningPoint,
               short number, std::uint32_t end, std::uint32_t terminalPosition)
    : StartFrame(start), TurningFrame(turningPoint), OcclusionFrame(occlusionStart), EndFrame(end),
      TerminalFrame(terminalPosition), CycleNumber(number) {}

// Rejecting also clears the valid mark, but passing 0 does not bring it back.
void TCycle::SetRejected(short rejected) {
    RejectedFlag = rejected;
    if (rejected != 0) {
        ValidFlag = 0;
    }
}

// Enforces a rejection again on a cycle marked valid since; other cycles keep their mark.
void TCycle::ApplyRejection() {
    if (RejectedFlag != 0) {
        ValidFlag = 0;
    }
}

TCycleStats::TCycleStats(int points)
    : Means(static_cast<std::size_t>(points > 0 ? points : 0), 0.0),
      Deviations(static_cast<std::size_t>(points > 0 ? points : 0), 0.0) {}

TCycleStats::~TCycleStats() = default;

void TCycleStats::CalculateRange() {
    // Opposite extremes let the first mean replace both; without points the minimum stays above
    // the maximum.
    MinimumMean = std::numeric_limits<double>::max();
    MaximumMean = -std::numeric_limits<double>::max();
    for (const double mean : Means) {
        if (!(mean >= MinimumMean)) {
            MinimumMean = mean;
        }
        if (mean > MaximumMean) {
            MaximumMean = mean;
        }
    }
}

TCycleAverage::TCycleAverage(int cycles, int points)
    : TCycleStats(points), Cycles(cycles > 0 ? cycles : 0),
      Values(static_cast<std::size_t>(NumberOfPoints()) * static_cast<std::size_t>(Cycles), 0.0) {}

TCycleAverage::~TCycleAverage() = default;

void TCycleAverage::ComputeMeansAndSDs() {
    for (int i = 0; i < NumberOfPoints(); ++i) {
        // Values lie point by point: with 4 cycles, point 2 occupies indexes 8 to 11.
        const double* values =
            Values.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(Cycles);
        Mean(i) = Calc_Mean_And_SD(Cycles, values, SD(i));
    }
    CalculateRange();
}

// Both phases share the turning point, so N = 10 gives 21 points, 0 to 20.
TACP::TACP(int cycles, int pointsPerPhase)
    : PointsPerPhase(pointsPerPhase), Cycles(cycles),
      VerticalCurve(std::make_unique<TCycleAverage>(cycles, 2 * pointsPerPhase + 1)),
      AntPostCurve(std::make_unique<TCycleAverage>(cycles, 2 * pointsPerPhase + 1)),
      LateralCurve(std::make_unique<TCycleAverage>(cycles, 2 * pointsPerPhase + 1)),
      TimeCurve(std::make_unique<TCycleAverage>(cycles, 2 * pointsPerPhase + 1)),
      VelocityCurve(std::make_unique<TCycleAverage>(cycles, 2 * pointsPerPhase + 1)) {}

void TACP::ComputeStatistics() {
    VerticalCurve->ComputeMeansAndSDs();
    AntPostCurve->ComputeMeansAndSDs();
    LateralCurve->ComputeMeansAndSDs();
    TimeCurve->ComputeMeansAndSDs();
    VelocityCurve->ComputeMeansAndSDs();

    const int n = PointsPerPhase;
    const TCycleAverage& velocity = *VelocityCurve;
    // Closing speeds are negative, so the closing peak is the lowest mean.
    MaxOpening = 0.0;
    MaxClosing = 0.0;
    AverageOpening = 0.0;
    AverageClosing = 0.0;
    if (n < 1) {
        return;
    }

    // Opening: points 0 .. N, the turning point included.
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double v = velocity.Mean(i);
        if (v > MaxOpening) {
            MaxOpening = v;
        }
        sum += v;
    }
    // With N = 2 this divides points 0 to 2 by 3, and closing has point 3 alone.
    AverageOpening = sum / (n + 1);

    // Closing: points N + 1 .. 2N - 1; the last point, back at the
    // closed position, is left out. With N = 1 there is no such point.
    sum = 0.0;
    for (int i = n + 1; i <= 2 * n - 1; ++i) {
        const double v = velocity.Mean(i);
        if (v < MaxClosing) {
            MaxClosing = v;
        }
        sum += v;
    }
    AverageClosing = n > 1 ? sum / (n - 1) : 0.0;
}

TNormalACP::TNormalACP(int pointsPerPhase)
    : PointsPerPhase(pointsPerPhase), VerticalCurve(2 * pointsPerPhase),
      AntPostCurve(2 * pointsPerPhase), LateralCurve(2 * pointsPerPhase),
      VelocityCurve(2 * pointsPerPhase) {}
