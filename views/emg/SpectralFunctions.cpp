/*
 * Compares bins by squared magnitude and takes a square root only for an amplitude that is
 * returned or summed. The peak removal starts with the peak search, then walks down both flanks
 * and zeroes the stretch it covered, in place; the median search stands apart. Nothing is kept
 * between calls.
 */
#include "views/emg/SpectralFunctions.h"

#include <algorithm>
#include <cmath>

namespace {

double Power(const complex& c) {
    return c.re * c.re + c.im * c.im;
}

double Magnitude(const complex& c) {
    double power = Power(c);
    return power > 0.0 ? std::sqrt(power) : 0.0;
}

} // namespace

int FindPeakFrequencyAndAmplitude(int first, int end, const complex* bins, double& amplitude) {
    // Below any real power, so even a zero bin replaces it and -1.0 survives only an empty range.
    double best = -1.0;
    int index = 0;
    for (int k = first; k < end; ++k) {
        double power = Power(bins[k]);
        if (power > best) {
            best = power;
            index = k;
        }
    }
    amplitude = best > 0.0 ? std::sqrt(best) : best;
    return index;
}

int FindMedianFrequency(int n, const complex* bins) {
    if (n <= 0)
        return 0;
    double total = 0.0;
    for (int k = 0; k < n; ++k)
        total += Magnitude(bins[k]);
    // Magnitudes 1, 1, 4, 2 give a half of 4; the running sums 1, 2, 6 reach it at bin 2.
    double half = total * 0.5;
    double running = 0.0;
    for (int k = 0; k < n; ++k) {
        running += Magnitude(bins[k]);
        if (running >= half)
            return k;
    }
    return n;
}

int NoiseBust(int centre, int halfWidth, int n, complex* bins) {
    int half = n / 2;
    int lo = std::max(0, centre - halfWidth);
    int hi = std::min(half, centre + halfWidth);
    double amplitude = 0.0;
    int peak = FindPeakFrequencyAndAmplitude(lo, hi, bins, amplitude);
    if (peak == 0 || amplitude <= 0.0)
        return 0;

    // Walk down each flank while the power keeps falling; the first bin that
    // rises again still belongs to the cut.
    double previous = Power(bins[peak]);
    int i = peak - 1;
    for (; i >= 0; --i) {
        double power = Power(bins[i]);
        // Equal powers do not stop the walk: from a peak of 9, flank powers 4, 4, 5 end it at the
        // 5.
        if (power > previous)
            break;
        previous = power;
    }
    // A flank that never rises leaves i at -1.
    int left = std::max(i, 0);

    previous = Power(bins[peak]);
    i = peak + 1;
    for (; i < half; ++i) {
        double power = Power(bins[i]);
        if (power > previous)
            break;
        previous = power;
    }
    int right = std::min(i, half - 1);

    for (int j = left; j <= right; ++j) {
        bins[j] = complex{0.0, 0.0};
        bins[n - 1 - j] = complex{0.0, 0.0};
    }
    return peak;
}
