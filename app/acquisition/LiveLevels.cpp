/*
 * Turns interface resolutions, gain codes, preset settings and frame counts into the scales,
 * widths and levels of the live displays. Each function works from its arguments alone, so running
 * state such as frame counts and baselines stays with the caller.
 */
#include "app/acquisition/LiveLevels.h"

#include <algorithm>
#include <cmath>

namespace calyra {

namespace {
constexpr int kMaxFilterWidth = 1000;
constexpr int kFullMagnification = 10;
constexpr double kHighGainScale = 0.0015625;
} // namespace

double EMGScaleForResolution(int resolution) {
    // 12 bits give 1600 / 4096 = 0.390625.
    return 1600.0 / std::ldexp(1.0, resolution);
}

double BiteRegJawScale(int resolution, int recordingWidth) {
    double scale = 1.0;
    if (resolution == 12) {
        if (recordingWidth == 16) {
            scale = 16.0;
        } else if (recordingWidth == 8) {
            scale = 0.0625;
        }
    }
    if (resolution > 8) {
        // Applied on top of the width factor: 12 bits into a 16-bit recording give 16 * 0.8 =
        // 12.8.
        scale *= 0.8;
    }
    return scale;
}

float BiteRegFullScale(bool hasEMG, int lastGain) {
    return hasEMG && lastGain == 48 ? 5.0f : 10.0f;
}

TActivityScale ActivityFullScale(unsigned maximumValue, int magnification) {
    TActivityScale scale;
    if (magnification < 1) {
        magnification = 1;
    }
    if (magnification < kFullMagnification) {
        // Both divisions truncate: 4095 at magnification 2 gives 1023, then 511.
        scale.FullScale = static_cast<int>(maximumValue / 4 / static_cast<unsigned>(magnification));
    } else {
        scale.FullScale = static_cast<int>(maximumValue * kHighGainScale);
        scale.SecondThresholds = true;
    }
    return scale;
}

int BiteRegFilterWidth(int setting) {
    return std::clamp(setting, 1, kMaxFilterWidth);
}

bool LiveAveragesDue(unsigned frames, unsigned averaged, int rate) {
    if (frames <= averaged) {
        return false;
    }
    // The test above keeps this unsigned subtraction from wrapping. At rate 1000 the 251st new
    // frame is the first that counts.
    return frames - averaged > static_cast<unsigned>(std::max(rate, 0) / 4);
}

std::uint16_t RectifiedDeviation(std::uint16_t value, unsigned baseline) {
    const long difference = static_cast<long>(value) - static_cast<long>(baseline);
    return static_cast<std::uint16_t>(std::min<long>(std::labs(difference), 0xFFFF));
}

unsigned BaselineFromAverage(unsigned average, bool raise) {
    return raise ? static_cast<unsigned>(average * 1.25) : average;
}

} // namespace calyra
