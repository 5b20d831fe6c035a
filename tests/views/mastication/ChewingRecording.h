#pragma once

// A generated chewing recording with known cycles, for the mastication
// tests and benchmarks.
//
// The jaw rests closed, then chews: each cycle opens for `openingMs`
// (vertical rising as a quarter sine from the closed level, fastest at the
// start), closes for `closingMs` (falling as a quarter cosine, fastest at
// contact) and stays closed for `occlusalMs`. The anteroposterior channel
// follows the vertical in proportion (forward while open); the lateral
// channel swings out by half a sine in each phase, further while closing,
// towards the chewing side (positive lateral values are the patient's
// left). Cycle-to-cycle variation is small and
// deterministic, and the cycle starts fall between frames, so the measures
// spread a little as in real chewing. One cycle may be an outlier with a
// much longer opening.
//
// Everything is made with the recording library's own RawDataFile16, so the
// samples are read back exactly as the analysis reads a stored recording.

#include "data/RawDataFile.h"

#include <memory>
#include <vector>

namespace chewrec {

struct ChewingOptions {
    unsigned short rate = 1000;    // frames per second
    int cycles = 12;               // chewing cycles generated
    double openingMs = 300.0;      // opening phase of an ordinary cycle
    double closingMs = 280.0;      // closing phase
    double occlusalMs = 220.0;     // occlusal phase (closed, before the next opening)
    double leadInMs = 1000.0;      // rest before the first cycle
    double tailMs = 1000.0;        // rest after the last cycle
    double openingMm = 15.0;       // vertical opening of an ordinary cycle
    double antPostMm = 4.0;        // forward movement at full opening
    double lateralOpeningMm = 1.0; // lateral swing while opening
    double lateralClosingMm = 3.5; // lateral swing while closing
    double openingTremorMm = 0.0;  // a 12 Hz tremor of the vertical while opening
    double variation = 0.03;       // relative cycle-to-cycle spread of times and sizes
    int outlierCycle = 0; // 1-based cycle whose opening lasts `outlierFactor` times longer; 0 none
    double outlierFactor = 3.0;
    int snapCycle = 0; // 1-based cycle that snaps shut in 20 ms; 0 none
    // Rests added after the given cycles (1-based), each `pauseMs` long; the
    // recording's pause list marks them too.
    std::vector<int> pauseAfterCycles;
    double pauseMs = 3000.0;
    // The vertical channel saturates at the converter's top: cycles open past
    // it and are cut flat there.
    bool clipped = false;
    // Every sample of every channel is 0.
    bool allZeros = false;
    // Jaw channels recorded, in slot order (1 vertical, 0 anteroposterior,
    // 3 lateral); any of them may be left out.
    std::vector<int> jawChannels = {1, 0, 3};
    // EMG channels 4 to 11 (TA-R, TA-L, MM-R, MM-L, DA-R, DA-L, SCM-R,
    // SCM-L): a burst while the jaw closes, silence at contact (from the
    // end of the closing to `clenchDelayMs` into the occlusal phase), then a
    // clenching burst of 120 ms.
    bool emg = false;
    double clenchDelayMs = 40.0;
    // Labels of the EMG channels 4, 5, ... in order, in place of the
    // default ones (fewer labels: fewer EMG channels).
    std::vector<const char*> emgLabels;
    // Fill up to 16 channels with the unused channel numbers (flat levels):
    // the full frame width of a real recording.
    bool sixteenChannels = false;
    short chewingSide = 2; // 1 left, 2 right
    unsigned char gainCode = 0;
};

// One generated cycle, in frames (fractional: the true moments) and as the
// analysis should find it.
struct GeneratedCycle {
    double start = 0.0;          // opening begins
    double turningPoint = 0.0;   // widest opening
    double occlusionStart = 0.0; // contact: closing ends
    double end = 0.0;            // the next opening begins (or the tail starts)
    double openingMm = 0.0;      // vertical opening of this cycle
    bool outlier = false;
};

struct ChewingRecording {
    std::unique_ptr<RawDataFile> recording;
    std::vector<GeneratedCycle> cycles;
    ChewingOptions options;
    double countsPerMm = 0.0;       // vertical counts per millimetre (gain x 80 inverted)
    unsigned short closedLevel = 0; // vertical sample while the jaw is closed
};

// The recording, statistics computed.
ChewingRecording MakeChewingRecording(const ChewingOptions& options = {});

// How many cycles fill `minutes` of chewing with the options' ordinary
// cycle (lead-in and tail included).
int CyclesForMinutes(const ChewingOptions& options, double minutes);

// The generating curve of an ordinary cycle, as millimetres from the
// closed position, at a vertical height of `verticalMm` on the opening
// (opening true) or closing side of a cycle opening `openingMm`:
// anteroposterior and lateral position and the time since the cycle's
// start in ms (for the options' ordinary phase lengths).
struct CurvePoint {
    double antPost = 0.0;
    double lateral = 0.0;
    double timeMs = 0.0;
};
CurvePoint GeneratingCurveAt(const ChewingOptions& options, bool opening, double verticalMm,
                             double openingMm);

} // namespace chewrec
