#pragma once

// The inner loops of the sliding-DFT mains filter, over the bins a filter
// slides with every sample. The bins sit in plain arrays (real and
// imaginary parts apart) padded to whole blocks, so four bins go through
// each step together. The wide form uses AVX where the processor has it; it
// keeps the portable form's operations and their order (and no fused
// multiply-add), so both give the same bits.

#include "docview/Spectrum.h"
#include "shared/Export.h"

namespace slidingbins {

// Bins are slid in blocks of this many; the arrays are padded to whole
// blocks with zero twiddles (padding bins and changes stay zero).
constexpr int kBlock = 8;

// `count` slots of one filter, a multiple of kBlock. A slot's change is the
// difference the mains cuts made to its bin, times the bin's sign in the
// alternating output sum (+1 for even bins, -1 for odd ones).
struct Slots {
    double* re;
    double* im;
    double* changeRe;
    double* changeIm;
    const double* twiddleRe;
    const double* twiddleIm;
    int count;
};

// Slides every slot by one sample, X = (X + d) x twiddle, and rotates every
// change with its twiddle; returns the sum of the rotated changes. Picks the
// wide form when the processor has AVX.
CLY_EXPORT complex Slide(const Slots& slots, complex d);
// The same without changes (their arrays are left alone).
CLY_EXPORT void SlideBinsOnly(const Slots& slots, complex d);

// The two forms of Slide, for tests that compare them.
CLY_EXPORT complex SlidePortable(const Slots& slots, complex d);
CLY_EXPORT complex SlideWide(const Slots& slots, complex d);
// The processor can run SlideWide.
CLY_EXPORT bool WideAvailable();

// The index of the strongest of the bins [first, end) by power re² + im²,
// the earliest of equal powers; 0 when the range is empty or holds only
// NaN powers (FindPeakFrequencyAndAmplitude's rule). `re` and `im` are
// indexed by bin.
//
// Two lanes take every other bin, without branches, so their comparisons
// do not wait on one another. Within a lane the bins come in ascending
// order and only a strictly greater power wins, so each lane holds its
// earliest strongest bin; of the two, the greater power wins and equal
// powers go to the lower bin. A NaN power is never greater, so it is passed
// over as in a single sweep.
inline int StrongestBin(const double* re, const double* im, int first, int end) {
    double best0 = -1.0, best1 = -1.0;
    int peak0 = 0, peak1 = 0;
    int k = first;
    for (; k + 2 <= end; k += 2) {
        const double power0 = re[k] * re[k] + im[k] * im[k];
        const double power1 = re[k + 1] * re[k + 1] + im[k + 1] * im[k + 1];
        const bool stronger0 = power0 > best0;
        const bool stronger1 = power1 > best1;
        best0 = stronger0 ? power0 : best0;
        peak0 = stronger0 ? k : peak0;
        best1 = stronger1 ? power1 : best1;
        peak1 = stronger1 ? k + 1 : peak1;
    }
    if (k < end) {
        const double power0 = re[k] * re[k] + im[k] * im[k];
        const bool stronger0 = power0 > best0;
        best0 = stronger0 ? power0 : best0;
        peak0 = stronger0 ? k : peak0;
    }
    // Without branches: which lane wins follows the data.
    const int second = static_cast<int>(best1 > best0) |
                       (static_cast<int>(best1 == best0) & static_cast<int>(peak1 < peak0));
    return peak0 + second * (peak1 - peak0);
}

} // namespace slidingbins
