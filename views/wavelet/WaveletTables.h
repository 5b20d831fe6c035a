#pragma once

// The stored tables of the wavelet families (inside the library only):
// the scaling filters of the orthogonal wavelets, the scaling filter pairs
// of the biorthogonal spline wavelets and the sampled Meyer wavelet.

#include <span>

namespace clywave::tables {

// The scaling filter of an orthogonal wavelet, normalised to sum 1.
struct ScalingFilter {
    const char* Name;
    std::span<const float> Taps;
};

// The scaling filters of a biorthogonal spline wavelet (reconstruction
// order, decomposition order), each normalised to sum 1 and stored without
// padding; Size is the length both are padded to.
struct BiorSplinePair {
    const char* Name;
    int Size;
    std::span<const float> Reconstruction;
    std::span<const float> Decomposition;
};

// Daubechies extremal-phase filters: "haar" and "db1" to "db10".
std::span<const ScalingFilter> DaubechiesFilters();
// Symlets "sym2" to "sym8".
std::span<const ScalingFilter> SymletFilters();
// Coiflets "coif1" to "coif5".
std::span<const ScalingFilter> CoifletFilters();
// "bior1.1" to "bior6.8".
std::span<const BiorSplinePair> BiorSplinePairs();
// The 256 samples of the Meyer wavelet.
const float* MeyerSamples();

} // namespace clywave::tables
