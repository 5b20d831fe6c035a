#pragma once

// Joint-vibration recordings for the X-Y tests: one jaw opening with known
// positions. The jaw rests closed, opens steadily to its widest opening,
// deviating to one side, closes straight back and rests again. Channels
// 1, 0, 3 (jaw tracker), 8 and 11 (joint sounds); a quick scan has only
// 1, 8 and 11.

#include "data/RawDataFile.h"

#include <memory>

namespace jvaxytest {

struct OpeningSpec {
    unsigned short rate = 1000;     // frames per second
    unsigned frames = 3000;         // frames recorded
    double maxOpening = 30.0;       // mm, vertical, at the widest opening
    double lateralAtMax = 6.0;      // mm to the side while opening, at the widest opening
    double apAtMax = 8.0;           // mm forward at the widest opening
    bool quickScan = false;
    unsigned char gainCode = 0;
};

// The phases of the opening, as fractions of the recording: closed until
// kOpenStart, opening until kOpenEnd (the widest opening, still deviated),
// closing until kCloseEnd, then closed.
constexpr double kOpenStart = 0.2;
constexpr double kOpenEnd = 0.5;
constexpr double kCloseEnd = 0.8;

// The rest value of every jaw channel, in counts.
constexpr unsigned short kRestCounts = 20000;

// The recording in memory, statistics computed.
std::unique_ptr<RawDataFile> MakeOpeningRecording(const OpeningSpec& spec = {});
// The vertical opening (mm, 0 closed) and lateral position (mm from rest)
// the recording holds at a frame.
double OpeningAt(const OpeningSpec& spec, unsigned frame);
double LateralAt(const OpeningSpec& spec, unsigned frame);
// The frame of the widest opening.
unsigned WidestFrame(const OpeningSpec& spec);

} // namespace jvaxytest
