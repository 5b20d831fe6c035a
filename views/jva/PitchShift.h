#pragma once

// Raising a signal's pitch by a constant factor while keeping its length:
// a phase vocoder. Short-time Fourier analysis with overlapping Hann
// windows, each bin's true frequency estimated from its phase advance
// between frames, every bin's magnitude and frequency moved up by the
// factor, and resynthesis by inverse transform and overlap-add.

#include "shared/Export.h"

#include <atomic>
#include <functional>

// The largest frame PitchShift takes.
inline constexpr int kMaxPitchShiftFrame = 8192;

// Reads `count` samples of `input` and writes `count` samples to `output`,
// every frequency multiplied by `factor`. Frames of `frameSize` samples (a
// power of two from 2 to 8192) follow each other every frameSize /
// oversampling samples (integer division; oversampling from 1 to
// frameSize). Other frame sizes or oversamplings, or a negative count,
// throw std::invalid_argument. Output sample t carries input sample t:
// the frame latency is taken out and the end of the signal is flushed, so
// nothing is lost at either end. With factor 1 the output is the input
// times the gain of the overlapping windows, 1.5 x (frameSize / step) /
// oversampling (1.5015 for 4096 / 6).
//
// `progress`, when set, is called on the calling thread after every 100
// samples. `cancel`, when set, is looked at before each sample: once it is
// true the function returns, and the remaining output is left unwritten.
// Each call owns its working memory, so calls on several threads run side
// by side.
CLY_EXPORT void PitchShift(float factor, int count, int frameSize, int oversampling, float sampleRate,
                           const float* input, float* output, const std::function<void()>& progress,
                           const std::atomic<bool>* cancel);

// In-place radix-2 transform of `frameSize` complex values stored as
// interleaved (real, imaginary) floats; sign -1 forward, +1 inverse, not
// scaled. frameSize is a power of two.
CLY_EXPORT void ComplexFFT(float* data, int frameSize, int sign);

// The angle of (real, imaginary): 0 when the imaginary part is 0, plus or
// minus pi/2 when the real part is 0, atan2 otherwise.
CLY_EXPORT double PhaseAngle(double imaginary, double real);
