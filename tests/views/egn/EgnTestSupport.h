#pragma once

// What the jaw-tracking view tests share: the folder their pictures go to,
// a y-up canvas as the X-Y graph draws on, and recordings whose
// jaw-tracking results are set directly in the header.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"

#include "data/RawDataFile.h"

#include <filesystem>
#include <memory>
#include <string>

namespace egntest {

// $CALYRA_TEST_OUTPUT/egn/ (created).
std::filesystem::path OutputFolder();
// Saves the canvas there as a PNG; returns the path.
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
