/*
 * Fills a mastication analysis with curves and measures calculated from one set of input values.
 * SetPattern writes the samples of each cycle into a new pattern, has the statistics computed from
 * them, and builds the phase-time series from the same times, so curves and series agree. Terminal
 * positions, widths, angles and jerk are taken over as given and need not match the curves.
 */
#include "tests/views/mastication/PatternTestAnalysis.h"

#include <cmath>
#include <numbers>

namespace chewtest {

std::unique_ptr<TNumericArray> TestAnalysis::Series(const std::vector<double>& values) {
    auto series = std::make_unique<TNumericArray>(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        series->Add(static_cast<int>(i), values[i]);
    series->NumberOfValues(static_cast<int>(values.size()));
    series->ComputeMeanAndSD();
    return series;
}

void TestAnalysis::SetPattern(const PatternValues& v) {
    const int n = v.pointsPerPhase;
    Pattern = std::make_unique<TACP>(v.cycles, n);
    PointsPerPhase = n;
    std::vector<double> opening, closing, occlusal, cycleTimes;
    for (int c = 0; c < v.cycles; ++c) {
        // The spread enters the cycle time three times: with the defaults, cycle 2 has 308 + 288 +
        // 228 = 824 ms against 800 ms for cycle 0.
        const double open = v.openingMs + c * v.spreadMs;
        const double close = v.closingMs + c * v.spreadMs;
        const double rest = v.occlusalMs + c * v.spreadMs;
        opening.push_back(open);
        closing.push_back(close);
        occlusal.push_back(rest);
        cycleTimes.push_back(open + close + rest);
        const double size = 1.0 + 0.01 * c;
        // Point n, the turning point, belongs to the opening (f = 1); point 2n ends the closing,
        // where the cosine brings the vertical back to about 0.
        for (int i = 0; i <= 2 * n; ++i) {
            const bool opens = i <= n;
            const double f = opens ? static_cast<double>(i) / n : static_cast<double>(i - n) / n;
            const double vertical =
                v.openingMm * size *
                (opens ? std::sin(f * std::numbers::pi / 2) : std::cos(f * std::numbers::pi / 2));
            Pattern->Time().Value(i, c) = opens ? f * open : open + f * close;
            Pattern->Vertical().Value(i, c) = vertical;
            // The cycle's size is already in `vertical`; openingMm must not be 0.
            Pattern->AntPost().Value(i, c) = vertical * v.antPostMm / v.openingMm;
            // This half sine equals the two vertical quarters joined, so opening and closing run
            // along the same straight line in the frontal plane.
            Pattern->Lateral().Value(i, c) =
                v.lateralMm * size * std::sin(std::numbers::pi * i / (2.0 * n));
            Pattern->Velocity().Value(i, c) = opens ? 80.0 * std::cos(f * std::numbers::pi / 2)
                                                    : -90.0 * std::sin(f * std::numbers::pi / 2);
        }
    }
    Pattern->ComputeStatistics();
    Pattern->FrontalOpeningAngle(v.frontalOpening);
    Pattern->HorizontalOpeningAngle(v.horizontalOpening);
    Pattern->FrontalClosingAngle(v.frontalClosing);
    Pattern->HorizontalClosingAngle(v.horizontalClosing);

    OpeningTimesSeries = Series(opening);
    ClosingTimesSeries = Series(closing);
    OcclusalTimesSeries = Series(occlusal);
    CycleTimesSeries = Series(cycleTimes);
    TCPVerticalSeries = Series(v.tcpVertical);
    TCPAntPostSeries = Series(v.tcpAntPost);
    TCPLateralSeries = Series(v.tcpLateral);
    MaxLateralWidthsSeries = Series(v.maxLateralWidths);
    OpeningJerkMean = v.openingJerk;
    OpeningJerkDeviation = v.openingJerkSD;
    ClosingJerkMean = v.closingJerk;
    ClosingJerkDeviation = v.closingJerkSD;

    // Emptied first, so a second call does not add to the cycles of the first.
    ACPCycleList.clear();
    CycleList.clear();
    for (short number : v.cycleNumbers) {
        TCycle cycle;
        cycle.SetNumber(number);
        cycle.SetValid(1);
        ACPCycleList.push_back(cycle);
        CycleList.push_back(cycle);
    }
}

} // namespace chewtest
