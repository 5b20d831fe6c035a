/*
 * Builds joint-vibration recordings whose samples are known in advance. A base recording is made
 * first, then each channel slot is overwritten frame by frame from a function of the frame number
 * or from a constant, and the statistics are computed last. Burst and Noise make such functions,
 * centred on the same mid-scale as the constant.
 */
#include "tests/views/jva/SweepCmdsTestSupport.h"

#include "tests/docview/core/TestRecordings.h"

#include <cmath>

namespace sweepcmdstest {
namespace {

unsigned short MidScale(int width) {
    // Half of the full range: 12 bits give 1 << 11 = 2048.
    return static_cast<unsigned short>(1u << (width - 1));
}

} // namespace

std::unique_ptr<RawDataFile> MakeJVARecording(const JVARecordingOptions& options,
                                              const JVAChannels& channels) {
    docviewtest::RecordingOptions base;
    base.width = options.width;
    base.frames = options.frames;
    base.rate = options.rate;
    base.jaw = true;
    base.emg = true;
    base.vibration = true;
    base.quickScan = options.quickScan;
    std::unique_ptr<RawDataFile> recording = docviewtest::MakeRecording(base);
    const unsigned short mid = MidScale(options.width);
    const auto numbers = docviewtest::ChannelNumbersFor(base);
    const unsigned count = static_cast<unsigned>(numbers.size());
    for (unsigned slot = 0; slot < count; ++slot) {
        // Stays empty for channels that are not listed or not supplied, which selects the constant
        // below.
        Channel channel;
        switch (numbers[slot]) {
        case 1:
            channel = channels.vertical;
            break;
        case 0:
            channel = channels.ap;
            break;
        case 3:
            channel = channels.lateral;
            break;
        case 11:
            channel = channels.left;
            break;
        case 8:
            channel = channels.right;
            break;
        default:
            break;
        }
        const bool vertical = numbers[slot] == 1;
        for (unsigned frame = 0; frame < options.frames; ++frame) {
            const unsigned short value =
                channel ? channel(frame) : (vertical ? static_cast<unsigned short>(100) : mid);
            // Samples are interleaved by frame: with 8 channels, slot 2 of frame 3 is sample 3 x 8
            // + 2 = 26.
            recording->write(frame * count + slot, value);
        }
    }
    // Must follow the writes, or the statistics would describe the base recording's samples.
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

Channel Burst(unsigned first, unsigned length, unsigned period, int amplitude, int width) {
    const int mid = MidScale(width);
    return [=](unsigned frame) {
        if (frame < first || frame >= first + length) {
            return static_cast<unsigned short>(mid);
        }
        const double phase = 2.0 * M_PI * (frame - first) / period;
        // The caller keeps mid plus or minus amplitude within the width: at 12 bits, at most 2047.
        return static_cast<unsigned short>(mid + std::lround(amplitude * std::sin(phase)));
    };
}

Channel Noise(int amplitude, int width) {
    const int mid = MidScale(width);
    return [=](unsigned frame) {
        // A fixed pseudo-random pattern (a linear congruence of the frame).
        const unsigned hash = (frame * 1103515245u + 12345u) >> 16;
        // The remainder runs from 0 to 2 x amplitude, so the offset is symmetric: an amplitude of
        // 3 gives hash % 7 - 3, from -3 to 3. Frame 0 hashes to 0 and gives -3.
        const int offset =
            static_cast<int>(hash % static_cast<unsigned>(2 * amplitude + 1)) - amplitude;
        return static_cast<unsigned short>(mid + offset);
    };
}

} // namespace sweepcmdstest
