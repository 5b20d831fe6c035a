#pragma once

// A jaw-tracking recording with a known path for the 3D jaw-motion tests:
// at 100 frames per second the jaw opens straight down for 30 frames and
// closes again for 30, with the chin 2000 units to the left while it
// opens and 2000 to the right while it closes, so the two halves of the
// path lie apart. Its scene coordinates follow from the document's axis scale.

#include "tests/docview/core/TestRecordings.h"

#include "data/RawDataFile.h"

#include <memory>

namespace jawtest {

constexpr unsigned kFrames = 60;
constexpr unsigned kTurn = 30; // the frame of the widest opening
constexpr unsigned short kRest = 20000;
constexpr unsigned short kMiddle = 30000;
constexpr unsigned short kSide = 2000;

// Slots of the generated jaw recording: channels 1, 0 and 3.
constexpr int kSlotVertical = 0;
constexpr int kSlotAP = 1;
constexpr int kSlotLateral = 2;

// The opening at frame k, 0 to 30 and back.
inline unsigned Opening(unsigned k) {
    return k <= kTurn ? k : 2 * kTurn - k;
}

// The recording with `unitsPerFrame` converter units of opening per
// frame and the chin `side` units left, then right; statistics computed.
// `rate` frames per second.
inline std::unique_ptr<RawDataFile> MakeJawRecording(int unitsPerFrame, unsigned frames = kFrames,
                                                     unsigned short rate = 100,
                                                     unsigned short side = kSide) {
    docviewtest::RecordingOptions options;
    options.emg = false;
    options.frames = frames;
    options.rate = rate;
    auto data = docviewtest::MakeRecording(options);
    for (unsigned k = 0; k < frames; ++k) {
        const unsigned at = k * 3;
        data->replace(at + kSlotVertical,
                      static_cast<unsigned short>(kRest + unitsPerFrame * Opening(k % kFrames)));
        data->replace(at + kSlotAP, kMiddle);
        data->replace(
            at + kSlotLateral,
            static_cast<unsigned short>(k % kFrames <= kTurn ? kMiddle - side : kMiddle + side));
    }
    data->CalculateStatistics(frames, true);
    return data;
}

} // namespace jawtest
