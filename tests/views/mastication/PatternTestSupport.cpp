/*
 * Builds an analysis whose average pattern is derived from the normal curves instead of from
 * recorded cycles. MakeAnalysis attaches a recording, creates the analysis under it, sets the
 * chewing side and then calls SetPattern, which writes means and SDs straight into a one-cycle
 * pattern. The side has to be set before SetPattern, which reads it to mirror the lateral values.
 */
#include "tests/views/mastication/PatternTestSupport.h"

#include "tests/views/egn/EgnTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/Statistics.h"
#include "model3d/Vec.h"

namespace patterntest {

std::unique_ptr<RawDataFile> JawRecording() {
    auto recording = egntest::MakeJawRecording(true, false, 2000, 30000, 1000);
    recording->CalculateStatistics(2000, true);
    return recording;
}

void PatternDocument::SetPattern(const PatternShape& shape) {
    const TCycleStats& vertical = *NormalVertical();
    const TCycleStats& antPost = *NormalAntPost();
    const TCycleStats& lateral = *NormalLateral();
    const TCycleStats& velocity = *NormalVelocity();
    const int points = vertical.NumberOfPoints(); // 2N
    const double m = LeftSide() ? 1.0 : -1.0;
    const double s = shape.Scale;
    auto pattern = std::make_unique<TACP>(1, points / 2);
    TACP& p = *pattern;
    const TCycleStats& tcpV = *NormalTCPVertical();
    const TCycleStats& tcpA = *NormalTCPAntPost();
    const TCycleStats& tcpL = *NormalTCPLateral();
    for (int i = 0; i <= points; ++i) {
        const bool end = i == points; // the last point: back at the terminal position
        // The normal curves are read at points 0 to 2N - 1; point 2N takes the terminal position's
        // mean instead. OpeningShift is added after scaling, so it stays in plain mm.
        const double v = (end ? tcpV.Mean(0) : vertical.Mean(i)) * s +
                         (i == points / 2 ? shape.OpeningShift : 0.0);
        p.Vertical().Mean(i) = v;
        p.AntPost().Mean(i) = (end ? tcpA.Mean(0) : antPost.Mean(i)) * s;
        // Mirrored before the shift, so LateralShift moves both sides the same way: a mean of 2
        // with shift 1 gives 3 on the left and -1 on the right.
        p.Lateral().Mean(i) = m * (end ? tcpL.Mean(0) : lateral.Mean(i)) * s + shape.LateralShift;
        p.Velocity().Mean(i) = end ? 0.0 : velocity.Mean(i) * s;
        p.Time().Mean(i) = 10.0 * i;
        for (TCycleStats* c :
             {static_cast<TCycleStats*>(&p.Vertical()), static_cast<TCycleStats*>(&p.AntPost()),
              static_cast<TCycleStats*>(&p.Lateral()), static_cast<TCycleStats*>(&p.Velocity()),
              static_cast<TCycleStats*>(&p.Time())}) {
            c->SD(i) = 0.5;
        }
    }
    for (TCycleStats* c :
         {static_cast<TCycleStats*>(&p.Vertical()), static_cast<TCycleStats*>(&p.AntPost()),
          static_cast<TCycleStats*>(&p.Lateral()), static_cast<TCycleStats*>(&p.Velocity()),
          static_cast<TCycleStats*>(&p.Time())}) {
        // Runs after the loop above because the means and SDs of all points have to be in place
        // first.
        c->CalculateRange();
    }
    Pattern = std::move(pattern);

    auto single = [](double value) {
        auto series = std::make_unique<TNumericArray>(1);
        series->Add(0, value);
        series->NumberOfValues(1);
        series->ComputeMeanAndSD();
        return series;
    };
    TCPVerticalSeries = single(tcpV.Mean(0) * s);
    TCPAntPostSeries = single(tcpA.Mean(0) * s);
    // Same formula as the pattern's last point, so the series and the end of the curve coincide.
    TCPLateralSeries = single(m * tcpL.Mean(0) * s + shape.LateralShift);
    OpeningDir = Vec(0.0, 1.0, 0.0);
    // Points back up and towards the chewing side's sign, about (0.71, -0.71, 0) for the left.
    ClosingDir = Vec(m, -1.0, 0.0).Normalize();
}

Analysis MakeAnalysis(bool leftSide, bool withPattern) {
    Analysis a;
    a.Recording = new TDataDocument(nullptr);
    a.Recording->AttachData(JawRecording().release());
    a.Document = new PatternDocument(a.Recording);
    a.Document->LeftSide(leftSide);
    if (withPattern) {
        a.Document->SetPattern();
    }
    // Comes last, so that the setup calls above cannot leave the document marked as changed.
    a.Document->SetDirty(false);
    return a;
}

} // namespace patterntest
