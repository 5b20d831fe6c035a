#pragma once

// Joint-vibration recordings with hand-made channels for the tests of the
// sweep view's analysis commands: channels 1, 0, 3 (jaw) and 8, 11 (right
// and left joint) follow functions of the frame, every other channel sits
// at mid-scale.

#include "data/RawDataFile.h"

#include <functional>
#include <memory>

namespace sweepcmdstest {

using Channel = std::function<unsigned short(unsigned frame)>;

struct JVAChannels {
    Channel vertical = {}; // channel 1; closed at 100 when not given
    Channel ap = {};       // channel 0; mid-scale when not given
    Channel lateral = {};  // channel 3; mid-scale when not given
    Channel left = {};     // channel 11; mid-scale when not given
    Channel right = {};    // channel 8; mid-scale when not given
};

struct JVARecordingOptions {
    unsigned frames = 8000;
    unsigned short rate = 4000;
    int width = 12;
    bool quickScan = false;
};

// The recording, statistics computed.
std::unique_ptr<RawDataFile> MakeJVARecording(const JVARecordingOptions& options,
                                              const JVAChannels& channels);

// A burst on a joint channel: mid-scale outside [first, first + length),
// a sine of `period` samples and `amplitude` inside.
Channel Burst(unsigned first, unsigned length, unsigned period, int amplitude, int width = 12);

// Mid-scale plus a deterministic noise of +-`amplitude` (a fixed pattern).
Channel Noise(int amplitude, int width = 12);

} // namespace sweepcmdstest
