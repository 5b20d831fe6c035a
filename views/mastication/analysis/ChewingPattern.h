#pragma once

// The parts of the average chewing pattern that stand on their own: the
// jaw positions of a recording in millimetres from its closed position,
// one cycle resampled to the pattern's points, and the angles of the
// pattern's directions. (CalculateAcceleration, DirectionAngle,
// SmoothSeries and CalculateJerkiness are declared with the document, in
// MasticationDocument.h; the smoothed first derivative, CalculateVelocity,
// is the jaw-tracking library's own, views/egn/XYDataSet.h.)

#include "model3d/Vec.h"
#include "shared/Export.h"
#include "views/mastication/analysis/Cycle.h"

#include <vector>

class RawDataFile;

// The frontal and horizontal angles of the pattern's opening and closing
// directions (unit vectors: lateral, vertical, anteroposterior), in
// degrees, mirrored for the left chewing side.
struct PatternAngles {
    double frontalOpening = 0.0;
    double horizontalOpening = 0.0;
    double frontalClosing = 0.0;
    double horizontalClosing = 0.0;
};
CLY_EXPORT PatternAngles CalculatePatternAngles(const Vec& opening, const Vec& closing,
                                                bool leftSide);

// The jaw's position in millimetres from the recording's most closed
// frame: vertical from the vertical channel's minimum, anteroposterior and
// lateral from their samples at the first frame where the vertical
// channel takes that minimum. Usable only when all three jaw channels
// (0, 1 and 3) are recorded.
class CLY_EXPORT JawPositions {
public:
    explicit JawPositions(RawDataFile& recording);

    bool Usable() const { return usable_; }
    double Vertical(unsigned frame) const {
        return Sample(frame, verticalSlot_, verticalZero_, verticalGain_);
    }
    double AntPost(unsigned frame) const {
        return Sample(frame, antPostSlot_, antPostZero_, antPostGain_);
    }
    double Lateral(unsigned frame) const {
        return Sample(frame, lateralSlot_, lateralZero_, lateralGain_);
    }
    // Milliseconds per frame.
    double MsPerFrame() const { return msPerFrame_; }

private:
    double Sample(unsigned frame, int slot, double zero, double gain) const;

    RawDataFile& recording_;
    bool usable_ = false;
    unsigned channels_ = 0;
    int verticalSlot_ = -1;
    int antPostSlot_ = -1;
    int lateralSlot_ = -1;
    double verticalZero_ = 0.0;
    double antPostZero_ = 0.0;
    double lateralZero_ = 0.0;
    double verticalGain_ = 0.0;
    double antPostGain_ = 0.0;
    double lateralGain_ = 0.0;
    double msPerFrame_ = 0.0;
};

// One cycle resampled to N points per phase (2N + 1 in all): the opening
// at N equal steps of height from its start to the turning point, the
// closing at N equal steps down to the occlusion start. Positions in mm
// from the closed position, time in ms since the cycle's start, velocity
// in mm/s away from (positive) or towards the closed position.
struct ResampledCycle {
    std::vector<double> vertical;
    std::vector<double> antPost;
    std::vector<double> lateral;
    std::vector<double> time;
    std::vector<double> velocity;
};
// Empty when the positions are not usable or N < 1.
CLY_EXPORT ResampledCycle ResampleCycle(const JawPositions& positions, const TCycle& cycle, int n);
