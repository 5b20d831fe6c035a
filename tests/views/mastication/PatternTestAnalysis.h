#pragma once

// A mastication analysis with a made-up average chewing pattern, for the
// tests of the views that show a pattern: every cycle opens as a quarter
// sine and closes as a quarter cosine, with the phase times, positions and
// measures given, so a test knows every number the views show.

#include "views/mastication/analysis/MasticationDocument.h"

#include <memory>
#include <vector>

namespace chewtest {

struct PatternValues {
    int cycles = 5;
    int pointsPerPhase = 20;
    // Times of every cycle (ms); cycle c adds c x `spreadMs` to each.
    double openingMs = 300.0;
    double closingMs = 280.0;
    double occlusalMs = 220.0;
    double spreadMs = 4.0;
    // Sizes of the pattern (mm).
    double openingMm = 15.0;
    double antPostMm = 4.0;
    double lateralMm = 3.0;
    // Terminal chewing position of every cycle (mm) and the maximum
    // lateral widths.
    std::vector<double> tcpVertical = {0.4, 0.6, 0.5, 0.3, 0.7};
    std::vector<double> tcpAntPost = {0.1, 0.2, 0.15, 0.05, 0.25};
    std::vector<double> tcpLateral = {-1.2, -1.4, -1.3, -1.1, -1.5};
    std::vector<double> maxLateralWidths = {4.1, 4.3, 4.2, 4.0, 4.4};
    // Angles (degrees) and jerkiness.
    double frontalOpening = 263.5;
    double horizontalOpening = 181.25;
    double frontalClosing = 71.75;
    double horizontalClosing = 12.5;
    double openingJerk = 2.5;
    double openingJerkSD = 0.75;
    double closingJerk = 3.25;
    double closingJerkSD = 1.5;
    // Numbers of the cycles averaged (one per cycle).
    std::vector<short> cycleNumbers = {2, 3, 5, 6, 8};
};

class TestAnalysis : public TMasticationDocument {
public:
    explicit TestAnalysis(OWL::TDocument* parent) : TMasticationDocument(parent) {}

    // Builds the pattern, the series of the averaged cycles and the
    // measures from the values.
    void SetPattern(const PatternValues& values);
    // The pattern is gone (as after a rejection elsewhere); the series stay.
    void DropPattern() { Pattern.reset(); }
    // Replaces one series by these values (mean and SD computed).
    static std::unique_ptr<TNumericArray> Series(const std::vector<double>& values);

    using TMasticationDocument::ClosingTimesSeries;
    using TMasticationDocument::CycleTimesSeries;
    using TMasticationDocument::MaxLateralWidthsSeries;
    using TMasticationDocument::OcclusalTimesSeries;
    using TMasticationDocument::OpeningTimesSeries;
    using TMasticationDocument::Pattern;
    using TMasticationDocument::TCPAntPostSeries;
    using TMasticationDocument::TCPLateralSeries;
    using TMasticationDocument::TCPVerticalSeries;
};

} // namespace chewtest
