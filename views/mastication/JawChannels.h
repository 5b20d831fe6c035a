#pragma once

// TJawChannels: the three jaw-tracking channels of a recording as the
// chewing X-Y plots take them: where each lies in a frame and its
// millimetres per unit of sample difference.

#include "shared/Export.h"

class RawDataFile;

class CLY_EXPORT TJawChannels {
public:
    double GetVerticalFactor() const { return VerticalFactor; }
    double GetAPFactor() const { return APFactor; }
    double GetLateralFactor() const { return LateralFactor; }
    int GetAPIndex() const { return APIndex; }
    int GetVerticalIndex() const { return VerticalIndex; }
    int GetLateralIndex() const { return LateralIndex; }

protected:
    // Jaw-tracking channel numbers.
    static constexpr int kAPChannel = 0;
    static constexpr int kVerticalChannel = 1;
    static constexpr int kLateralChannel = 3;

    // Takes the channels' places in the frame of `file` and their factors
    // (the channel's gain times 80; 0 for a gain that gives no finite one).
    void TakeJawChannels(RawDataFile& file);

    double VerticalFactor = 0.0;
    double APFactor = 0.0;
    double LateralFactor = 0.0;
    int APIndex = 255;
    int VerticalIndex = 255;
    int LateralIndex = 255;
};
