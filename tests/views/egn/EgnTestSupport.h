#pragma once

// What the jaw-tracking view tests share: generated jaw-tracking
// recordings, PNG output under test-output/egn/, a y-up canvas and a graph
// drawn on it as a view draws it, recordings whose jaw-tracking results are
// set directly in the header, and a millisecond clock that steps by itself
// so paced drawing runs the same every time.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"

#include "data/RawDataFile.h"
#include "platform/win/MultimediaClock.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

class TXYGraph;

namespace egntest {

// A jaw-tracking recording (channels 1, 0, 3; no EMG unless asked) at
// 1000 frames per second, statistics computed.
docviewtest::RecordingOptions JawOptions(unsigned frames = 5000, bool rotations = false);

// test-output/egn/ (created).
std::filesystem::path OutputFolder();
std::filesystem::path SavePng(const QImage& image, const std::string& name);

// A graph over the whole canvas, as the X-Y view builds it: the
// recording's own magnifications, the process-wide colours.
std::unique_ptr<TXYGraph> MakeGraph(RawDataFile& recording, const docviewtest::Canvas& canvas,
                                    bool velocity = true, bool horizontal = true);
// SetupDC on the canvas, then Show, InitializeData and DrawData(dc, 0, pace).
void DrawGraph(TXYGraph& graph, docviewtest::Canvas& canvas, int pace = 0);

// While it lives, timeGetTime advances by `step` milliseconds at every call.
class SteppingClock {
public:
    explicit SteppingClock(DWORD step = 1);
    ~SteppingClock();
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;

    static DWORD Now();
    static void Set(DWORD now);

private:
    win::MillisecondClock previous_;
};

// Pixels of the colour within the logical rectangle (y up) of a canvas.
int CountLogical(const docviewtest::Canvas& canvas, OWL::TColor colour, int left, int bottom,
                 int right, int top);

// Saves the canvas as a PNG in test-output/egn/; returns the path.
std::filesystem::path SavePng(const docviewtest::Canvas& canvas, const std::string& name);

// Prepares the canvas's DC as SetupDC does for a screen window: logical
// (0, 0) at the bottom-left corner, y upward, one unit per pixel.
void SetupYUp(docviewtest::Canvas& canvas);

// A jaw-tracking recording (channels 0, 1, 3, with rotations 2, 12 and 13
// when asked) of `frames` frames at `rate` frames per second, every sample at
// `base` until the caller changes it; no EMG.
std::unique_ptr<RawDataFile> MakeJawRecording(bool translation, bool rotation, unsigned frames = 200,
                                              unsigned short base = 30000, unsigned short rate = 100);

// Puts a sample of a channel at a frame.
void SetSample(RawDataFile& recording, int channel, unsigned frame, unsigned short value);

// Stores a jaw-tracking result in the header of a recording made by
// MakeJawRecording.
void SetFloat(RawDataFile& recording, std::size_t field, float value);
void SetPosition(RawDataFile& recording, std::size_t field, float vertical, float ap, float lateral);
void SetFlag(RawDataFile& recording, std::size_t field, bool on);

} // namespace egntest
