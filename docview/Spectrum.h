#pragma once

// The spectral routines the EMG, joint-vibration and mastication views
// share: an in-place complex Fourier transform of a power-of-two length
// (FFT::Transform) and a magnitude spectrum with the measures the clinical
// reports use (FFT_Results: band sums, peak, median frequency, smoothing).
// Frequencies are spectrum bin indexes throughout.

#include "shared/Export.h"

// One complex value: real part, then imaginary part (the layout of two
// consecutive doubles, which the transform relies on).
struct complex {
    double re;
    double im;
};

class CLY_EXPORT FFT {
public:
    // Transforms the n values in place, natural order in and out.
    // inverse == 0: X[f] = sum x[k] e^(+2 pi i k f / n), not scaled.
    // inverse != 0: X[f] = (1/n) sum x[k] e^(-2 pi i k f / n).
    // The two directions undo each other. Returns false, leaving the data
    // untouched, when n is not a power of two (1 is one; 0 and negative n
    // are not) or data is null.
    //
    // Computed with FFTW; plans are made once per length, direction and
    // memory alignment (quickly, from FFTW's estimate) and kept for the
    // life of the process. Safe to call
    // from several threads at once.
    static bool Transform(int inverse, int n, complex* data);
};

// A magnitude spectrum: one value per bin. Owns its values.
class CLY_EXPORT FFT_Results {
public:
    // n zeros (none for n below 1).
    explicit FFT_Results(int n);
    // The magnitudes of the first n values: |c[i]| = sqrt(re^2 + im^2) when
    // that sum is positive, else the sum itself. A null c gives n zeros.
    FFT_Results(int n, const complex* c);
    // A deep copy; an empty spectrum for null.
    explicit FFT_Results(const FFT_Results* other);
    ~FFT_Results();
    FFT_Results(const FFT_Results&) = delete;
    FFT_Results& operator=(const FFT_Results&) = delete;
    // Takes the other's values; the other is left empty.
    FFT_Results(FFT_Results&& other) noexcept;

    int Count() const { return Number; }
    double* Values() { return Data; }
    const double* Values() const { return Data; }
    // Bin i, 0 <= i < Count().
    double& operator[](int i) { return Data[i]; }
    double operator[](int i) const { return Data[i]; }

    // The sum of the values with first <= i < last (the range is kept
    // inside the spectrum; 0 when it is empty).
    double Integrate(int first, int last) const;
    // The index of the largest value in [first, last), the first of equal
    // maxima, starting from amplitude -1.0 at index 0; the amplitude is
    // passed out. An empty range gives index 0 and amplitude -1.0.
    int FindPeakFrequencyAndAmplitude(int first, int last, double& amplitude) const;
    // The first index i < n at which the running sum of values 0..i reaches
    // half of the sum of values 0..n-1; n when it never does (n is kept
    // within the spectrum). A spectrum of zeros gives 0.
    int FindMedianFrequency(int n) const;
    // Smooths the values in place with a moving average of `width` values,
    // centred, the windows shrinking at both ends; nothing for width < 1.
    void FilterPoints(int width);

private:
    double* Data = nullptr;
    int Number = 0;
};
