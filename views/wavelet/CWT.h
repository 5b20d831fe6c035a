#pragma once

// The continuous wavelet transform of one signal at the integer scales
// 1 to S, by the integrated-wavelet method: at scale a the signal is
// convolved with the running integral of the wavelet stretched by a, the
// result is differenced and multiplied by -sqrt(a).
//
// The functions keep no state between calls; two threads may transform two
// signals at once.

#include "views/wavelet/WaveletFamilies.h"

#include "shared/Export.h"

#include <atomic>

namespace clywave {

// How a caller follows and stops a running transform.
struct CWTControl {
    const std::atomic<bool>* Cancel =
        nullptr; // looked at before each scale: set -> returns kCWTCancelled
    std::atomic<int>* ScalesDone = nullptr; // incremented after each finished scale
};

// The transform of `samples` values of `signal` at the scales 1 to `scales`
// with wavelet `name` into rows[s-1][0 .. samples-1]. kCWTOk;
// kCWTUnknownWavelet for a name outside the table; kCWTOutOfMemory when
// memory ran out; kCWTBadSignal (the same code) when a sample is not a
// finite number; kCWTCancelled when control.Cancel was set. On a failure
// the rows of the scales already finished keep their values and the others
// are left untouched.
CLY_EXPORT int ComputeCWT(const float* signal, int samples, int scales, const char* name,
                          float** rows, const CWTControl& control = {});

// The number of samples of wavelet `name` that the transform integrates:
// 255 x fsize - 252 for the filter wavelets (sampled by the cascade
// algorithm 1/256 apart), 256 for the others; 0 for a name outside the
// table.
CLY_EXPORT int WaveletSampleCount(const char* name);

// `count` samples of the running integral of the wavelet and their
// abscissae. kCWTOk, kCWTUnknownWavelet or kCWTOutOfMemory.
CLY_EXPORT int IntegrateWavelet(const char* name, float* integral, float* x, int count);

// `count` samples of the wavelet and their abscissae. kCWTOk,
// kCWTUnknownWavelet, or kCWTOutOfMemory when memory ran out, the wavelet's
// filters are missing or `count` is below 2 (no step between samples).
CLY_EXPORT int WaveletFunction(const char* name, float* psi, float* x, int count);

// The wavelet of the filters by the cascade algorithm (eight levels):
// a new array and its length in `length`, null when memory ran out.
CLY_EXPORT FloatBuffer CascadeWavelet(const float* lowPass, const float* highPass, int size,
                                      int* length);

// The full convolution of a and b: lengthA + lengthB - 1 values,
// result[i + j] = sum of a[i] b[j]; null when memory ran out.
CLY_EXPORT FloatBuffer Convolve(const float* a, int lengthA, const float* b, int lengthB);

// The smallest of `count` values (0 for none).
CLY_EXPORT float MinimumValue(const float* values, int count);

} // namespace clywave
