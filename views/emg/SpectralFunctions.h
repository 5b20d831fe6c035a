#pragma once

// Free functions over arrays of spectrum bins: the strongest bin of a range,
// the median bin of a spectrum, and the removal of one spectral peak with
// its flanks. Bins are indexes; callers convert with their bins-per-hertz
// factor (bins per hertz = N / sample rate, nearest bin floor(x + 0.5)).

#include "docview/Spectrum.h"
#include "shared/Export.h"

// The index of the bin of largest power in [first, end), the earlier of
// equal powers; amplitude receives its magnitude. An empty range gives
// index 0 and amplitude -1.0; a range of zero bins gives amplitude 0.0.
CLY_EXPORT int FindPeakFrequencyAndAmplitude(int first, int end, const complex* bins,
                                             double& amplitude);

// The first bin k < n at which the running sum of the magnitudes of bins
// 0..k reaches half of their total over 0..n-1; n when it never does, 0 for
// n <= 0 or an all-zero spectrum.
CLY_EXPORT int FindMedianFrequency(int n, const complex* bins);

// Removes the strongest peak in [centre - halfWidth, centre + halfWidth)
// (kept within 0 .. n/2) together with its falling flanks: the bins from the
// first rising bin on the left to the first rising bin on the right, and
// their mirror bins n - 1 - j, become zero. Returns the peak's index, or 0
// (changing nothing) when the range holds no peak above zero or the peak is
// bin 0.
CLY_EXPORT int NoiseBust(int centre, int halfWidth, int n, complex* bins);
