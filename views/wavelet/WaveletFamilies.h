#pragma once

// The wavelet families of the continuous wavelet transform: which wavelets
// there are (by name), their stored scaling filters and the sampled Meyer
// wavelet, and the reconstruction filters made from them.
//
// The 41 wavelets are "haar", "db1" to "db10", "coif1" to "coif5",
// "sym2" to "sym8", the fifteen biorthogonal spline wavelets "bior1.1" to
// "bior6.8", "meyr" (Meyer), "morl" (Morlet) and "mexh" (Mexican hat).
// Every table is read-only and every function keeps no state, so any
// number of threads may call them at once.

#include "shared/Export.h"

#include <cstdlib>
#include <memory>

namespace clywave {

// Result codes of the wavelet functions.
constexpr int kCWTOk = 0;
constexpr int kCWTUnknownWavelet = -1; // a name outside the table
constexpr int kCWTOutOfMemory = -2;    // memory ran out, or a wavelet's filters are missing
constexpr int kCWTBadSignal = -2;      // the signal holds a value that is not a finite number
constexpr int kCWTCancelled = -3;      // the caller asked the transform to stop

// Values of the "wtype" property.
constexpr int kNotAWavelet = 0;
constexpr int kOrthogonalWavelet = 1;   // one scaling filter
constexpr int kBiorthogonalWavelet = 2; // decomposition and reconstruction scaling filters
constexpr int kTableWavelet = 3;        // sampled from a stored table (Meyer)
constexpr int kFormulaWavelet = 4;      // computed from a formula (Morlet, Mexican hat)

// Values of the "fname" property (the family).
constexpr int kDaubechiesFamily = 1;
constexpr int kCoifletFamily = 2;
constexpr int kSymletFamily = 3;
constexpr int kBiorSplineFamily = 4;
constexpr int kMeyerFamily = 5;
constexpr int kMorletFamily = 6;
constexpr int kMexicanHatFamily = 7;

// Number of stored samples of the Meyer wavelet.
constexpr int kMeyerSamples = 256;

// A float array on the C heap: the wavelet functions allocate their buffers
// there, so running out of memory is a result code, not an exception.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using FloatBuffer = std::unique_ptr<float[], FreeDeleter>;
// A new buffer of `count` floats (not cleared), null when memory ran out or
// `count` is not positive.
CLY_EXPORT FloatBuffer AllocateFloats(long long count);

// Property `property` of wavelet `name`: "wtype" (kNotAWavelet ..
// kFormulaWavelet), "fname" (the family, 0 for no family) or "fsize" (the
// length of its scaling filters, 0 for a wavelet without filters and for a
// name of a filter family that has no such member). Any other property
// gives -1.
CLY_EXPORT int WaveletProperty(const char* name, const char* property);

// A new copy of the scaling filter (normalised to sum 1, "fsize" taps) of
// an exact name of the family ("haar" and "db1" to "db10"; "sym2" to
// "sym8"; "coif1" to "coif5"), null for any other name.
CLY_EXPORT FloatBuffer DaubechiesFilter(const char* name);
CLY_EXPORT FloatBuffer SymletFilter(const char* name);
CLY_EXPORT FloatBuffer CoifletFilter(const char* name);

// The reconstruction and decomposition scaling filters of biorthogonal
// wavelet `name`, each "fsize" values (zero-padded, the shorter filter
// centred). kCWTOk, or kCWTOutOfMemory for a name that is not one of the
// fifteen (the filters are missing).
CLY_EXPORT int BiorSplineFilters(const char* name, float* reconstruction, float* decomposition);

// The 256 stored samples of the Meyer wavelet psi(t) at t = -7 + i / 16.
CLY_EXPORT void MeyerWavelet(float* values);
// The same table, read-only.
CLY_EXPORT const float* MeyerTable();

// Normalises `scaling` in place to sum 1 and makes the reconstruction
// filters: lowPass[j] = sqrt(2) scaling[j], and (when highPass is given)
// highPass[j] = lowPass[size-1-j], negated for odd j.
CLY_EXPORT void OrthogonalFilters(float* scaling, int size, float* lowPass, float* highPass);

// The filters of a biorthogonal wavelet: a high-pass filter made from the
// reconstruction filter and a low-pass filter made from the decomposition
// filter (both scaling filters are normalised in place).
CLY_EXPORT void BiorthogonalFilters(float* decomposition, float* reconstruction, int size,
                                    float* lowPass, float* highPass);

// The low- and high-pass filters (`size` values each, `size` being the
// wavelet's "fsize") of an orthogonal or biorthogonal wavelet. kCWTOk;
// kCWTUnknownWavelet for a name outside the table; kCWTOutOfMemory when the
// wavelet has no filters of that size or memory ran out.
CLY_EXPORT int WaveletFilters(const char* name, float* lowPass, float* highPass, int size);

} // namespace clywave
