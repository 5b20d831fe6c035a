// The Fourier transform and the magnitude spectrum: agreement with a plain
// radix-2 transform, the transform's directions and refusals, spectral
// measures on analytic signals, smoothing.

#include "docview/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

// The reference: the in-place radix-2 decimation the transform has always
// been defined by (butterflies with bit-reversed block twiddles, then the
// bit-reversal reordering and, for a non-zero flag, the 1/n scaling).
unsigned BitReverse(unsigned value, int bits) {
    // The lowest bit of value goes in first and ends up highest: value 6 (110) over 3 bits gives 3
    // (011). With bits at 0 the loop is skipped and the result is 0, which the transforms of one
    // and two values rely on.
    unsigned result = 0;
    for (int b = 0; b < bits; ++b) {
        result = (result << 1) | ((value >> b) & 1u);
    }
    return result;
}

// Both refusals come before the first write, so a refused call leaves data as it was. The zero
// flag turns by positive angles without scaling; a non-zero flag turns the other way and divides
// by n.
bool ReferenceTransform(int inverse, int n, complex* data) {
    int bits = 0;
    int size = 1;
    // Finds the smallest power of two that is at least n, with its exponent in bits. For n = 6 it
    // stops at size 8, which differs from n and is refused; n = 8 gives bits = 3. Zero and
    // negative lengths leave size at 1 and need the separate n <= 0 test.
    while (size < n) {
        size *= 2;
        ++bits;
    }
    if (n <= 0 || size != n) {
        return false;
    }
    double theta = 6.283185307179586 / n;
    if (inverse) {
        theta = -theta;
    }
    // Each pass halves the distance between the paired values, from n / 2 down to 1. For n = 4 the
    // first pass has one block with twiddle 1, the second has two blocks with twiddles 1 and i. An
    // impulse at index 1 then stands as 1, -1, i, -i, which is the result in bit-reversed order.
    for (int span = n; span >= 2; span /= 2) {
        const int half = span / 2;
        for (int g = 0; g < n / span; ++g) {
            // The last pass has n / 2 blocks, so block numbers need bits - 1 bits. The same width
            // serves the earlier passes: for n = 8 and span 4, block 1 reverses to 2, a quarter
            // turn.
            const double r = BitReverse(static_cast<unsigned>(g), bits - 1);
            const double wr = std::cos(r * theta);
            const double wi = std::sin(r * theta);
            for (int j = 0; j < half; ++j) {
                complex& a = data[g * span + j];
                complex& b = data[g * span + j + half];
                const complex t{wr * b.re - wi * b.im, wr * b.im + wi * b.re};
                // a refers into data and is overwritten first, while the second output still needs
                // its former value.
                const complex oldA = a;
                a = {oldA.re + t.re, oldA.im + t.im};
                b = {oldA.re - t.re, oldA.im - t.im};
            }
        }
    }
    for (int j = 0; j < n; ++j) {
        const int k = static_cast<int>(BitReverse(static_cast<unsigned>(j), bits));
        // Bit reversal pairs the indexes, and taking just the larger partner swaps each pair once.
        // For n = 8, indexes 1 and 4 trade places at j = 1; a second swap at j = 4 would undo it.
        if (k > j) {
            std::swap(data[j], data[k]);
        }
    }
    if (inverse) {
        for (int j = 0; j < n; ++j) {
            data[j].re /= n;
            data[j].im /= n;
        }
    }
    return true;
}

// A fixed seed repeats the same values from run to run, so a failure can be reproduced.
std::vector<complex> RandomValues(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    std::vector<complex> values(static_cast<std::size_t>(n));
    for (complex& c : values) {
        // Braces evaluate their elements from left to right, so the real part takes the first
        // number drawn and the imaginary part the second.
        c = {value(random), value(random)};
    }
    return values;
}

// The largest difference relative to the largest magnitude of the expected.
double RelativeError(const complex* actual, const std::vector<complex>& expected) {
    double largest = 0.0;
    double difference = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        largest = std::max(largest, std::hypot(expected[i].re, expected[i].im));
        difference = std::max(
            difference, std::hypot(actual[i].re - expected[i].re, actual[i].im - expected[i].im));
    }
    // When the expected values are all zero there is no scale to divide by, and the absolute
    // difference is returned instead.
    return largest > 0.0 ? difference / largest : difference;
}

TEST(FFTTest, AgreesWithTheRadix2ReferenceForEveryPowerOfTwoAndBothDirections) {
    // Seventeen lengths, with 1 as the edge case that has no butterflies. The two implementations
    // may round differently, hence a relative bound instead of equality.
    for (int n = 1; n <= 65536; n *= 2) {
        for (int inverse : {0, 1}) {
            std::vector<complex> values = RandomValues(n, static_cast<unsigned>(n + inverse));
            std::vector<complex> expected = values;
            ASSERT_TRUE(ReferenceTransform(inverse, n, expected.data()));
            ASSERT_TRUE(FFT::Transform(inverse, n, values.data())) << n;
            EXPECT_LT(RelativeError(values.data(), expected), 1e-9)
                << "n " << n << " inverse " << inverse;
        }
    }
}

TEST(FFTTest, ArraysOfAnyAlignmentGiveTheSameResult) {
    // An array that starts one complex (16 bytes) or one double into a
    // buffer has another alignment than the one the plan was first made for.
    const int n = 1024;
    const std::vector<complex> source = RandomValues(n, 7);
    std::vector<complex> expected = source;
    ReferenceTransform(0, n, expected.data());
    // The eight spare doubles leave room for the shift: at offset 3 the 1024 complex values end at
    // double 2051 of 2056.
    std::vector<double> buffer(2 * n + 8);
    for (std::size_t offset : {0u, 1u, 2u, 3u}) {
        auto* values = reinterpret_cast<complex*>(buffer.data() + offset);
        // The transform works in place, so the source has to be laid down again for each offset.
        std::copy(source.begin(), source.end(), values);
        ASSERT_TRUE(FFT::Transform(0, n, values));
        EXPECT_LT(RelativeError(values, expected), 1e-9) << "offset " << offset;
    }
}

// These cases fix the sign convention and the scaling without the reference. An impulse at index 1
// gives successive powers of i for the zero flag; the other flag gives the powers of -i, each
// divided by 4.
TEST(FFTTest, UnitImpulsesGiveTheirKnownSpectra) {
    struct Case {
        int inverse;
        std::vector<complex> input;
        std::vector<complex> output;
    } cases[] = {
        {0, {{1, 0}, {0, 0}, {0, 0}, {0, 0}}, {{1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {0, {{0, 0}, {1, 0}, {0, 0}, {0, 0}}, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}},
        {1, {{0, 0}, {1, 0}, {0, 0}, {0, 0}}, {{0.25, 0}, {0, -0.25}, {-0.25, 0}, {0, 0.25}}},
    };
    for (const Case& c : cases) {
        std::vector<complex> values = c.input;
        ASSERT_TRUE(FFT::Transform(c.inverse, 4, values.data()));
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(values[i].re, c.output[i].re, 1e-15) << c.inverse << " " << i;
            EXPECT_NEAR(values[i].im, c.output[i].im, 1e-15) << c.inverse << " " << i;
        }
    }
}

TEST(FFTTest, TheTwoDirectionsUndoEachOther) {
    const std::vector<complex> source = RandomValues(4096, 11);
    std::vector<complex> values = source;
    // The non-zero flag runs first and divides by 4096; the zero flag adds no scaling, so the pair
    // returns the source itself and not a multiple of it.
    ASSERT_TRUE(FFT::Transform(1, 4096, values.data()));
    ASSERT_TRUE(FFT::Transform(0, 4096, values.data()));
    EXPECT_LT(RelativeError(values.data(), source), 1e-12);
}

TEST(FFTTest, RefusesLengthsThatAreNotPowersOfTwoWithoutTouchingTheData) {
    std::vector<complex> values = RandomValues(8, 3);
    const std::vector<complex> before = values;
    // The list mixes positive lengths that are no power of two with zero and a negative one. The
    // buffer holds only 8 values, so a call that accepted 1000 would also run past its end.
    for (int n : {6, 0, -4, 3, 1000}) {
        EXPECT_FALSE(FFT::Transform(0, n, values.data())) << n;
        EXPECT_FALSE(FFT::Transform(1, n, values.data())) << n;
    }
    EXPECT_FALSE(FFT::Transform(0, 8, nullptr));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Exact equality is meant here: even a value scaled and scaled back could differ in its
        // last bit.
        EXPECT_EQ(values[i].re, before[i].re);
        EXPECT_EQ(values[i].im, before[i].im);
    }
    // One value is its own transform in both directions.
    complex one{2.5, -1.0};
    EXPECT_TRUE(FFT::Transform(1, 1, &one));
    EXPECT_EQ(one.re, 2.5);
    EXPECT_EQ(one.im, -1.0);
}

TEST(FFTTest, ThreadsTransformingAtOnceGetCorrectResults) {
    // Each thread plans and runs its own lengths while the others run.
    std::vector<std::thread> threads;
    // Starting at 1.0 makes an element that its thread did not fill fail the final check. The
    // vector keeps its size while the threads run and each thread writes its own element, so no
    // lock is needed.
    std::vector<double> errors(8, 1.0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &errors] {
            double worst = 0.0;
            for (int round = 0; round < 20; ++round) {
                // Lengths run from 16 to 4096: thread 3 in round 7 gets 1 << (4 + 10 % 9), which
                // is 32. In the same round the eight threads have eight different lengths, and 20
                // rounds take each thread through all nine.
                const int n = 1 << (4 + (t + round) % 9);
                std::vector<complex> values =
                    RandomValues(n, static_cast<unsigned>(t * 100 + round));
                std::vector<complex> expected = values;
                ReferenceTransform(round % 2, n, expected.data());
                // The result is not checked here; a refused transform would leave the input in
                // place and show up as a large error.
                FFT::Transform(round % 2, n, values.data());
                worst = std::max(worst, RelativeError(values.data(), expected));
            }
            errors[static_cast<std::size_t>(t)] = worst;
        });
    }
    for (std::thread& thread : threads) {
        // Joining comes before errors is read, since it is what guarantees that the threads'
        // writes are finished and visible.
        thread.join();
    }
    for (double error : errors) {
        EXPECT_LT(error, 1e-9);
    }
}

TEST(FFTTest, NotANumberInTheInputDoesNotStopTheTransform) {
    std::vector<complex> values = RandomValues(64, 5);
    // Each output value sums over all inputs, so this one value can spread through the whole
    // spectrum. The searches below then compare against NaN, where ordinary comparisons are false;
    // they must still end, and the median must stay within 0 to 32.
    values[10].re = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(FFT::Transform(1, 64, values.data()));
    FFT_Results spectrum(32, values.data());
    double amplitude = 0.0;
    spectrum.FindPeakFrequencyAndAmplitude(0, 32, amplitude);
    EXPECT_GE(spectrum.FindMedianFrequency(32), 0);
    EXPECT_LE(spectrum.FindMedianFrequency(32), 32);
}

// ---------------------------------------------------------------------------
// Spectra of analytic signals

// A spectrum as the EMG views make one: the forward (scaled) transform of n
// samples at `rate` per second, magnitudes of the first n / 2 bins.
FFT_Results SpectrumOf(const std::vector<double>& samples) {
    // The number of samples must be a power of two. For real input the upper half of the transform
    // mirrors the lower, so n / 2 bins are kept, and a sine's amplitude is split evenly between
    // the two halves.
    const int n = static_cast<int>(samples.size());
    std::vector<complex> work(samples.size());
    for (int i = 0; i < n; ++i) {
        work[static_cast<std::size_t>(i)] = {samples[static_cast<std::size_t>(i)], 0.0};
    }
    EXPECT_TRUE(FFT::Transform(1, n, work.data()));
    return FFT_Results(n / 2, work.data());
}

std::vector<double> Tones(int n, int rate, std::initializer_list<std::pair<double, double>> tones) {
    std::vector<double> samples(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (const auto& [hertz, amplitude] : tones) {
            // Sample i lies at time i / rate, and the tones add onto values that start at zero. A
            // tone stays in a single bin only if it completes whole cycles within the n samples,
            // as the frequencies in these tests do.
            samples[static_cast<std::size_t>(i)] +=
                amplitude * std::sin(2.0 * std::numbers::pi * hertz * i / rate);
        }
    }
    return samples;
}

TEST(SpectrumTest, ASineGivesItsPeakBinAmplitudeAndMedian) {
    // 1024 samples at 1024 per second: one bin per hertz. A sine of
    // amplitude A shows A / 2 in its bin after the 1/n scaling.
    FFT_Results spectrum = SpectrumOf(Tones(1024, 1024, {{50.0, 3.0}}));
    double amplitude = 0.0;
    EXPECT_EQ(spectrum.FindPeakFrequencyAndAmplitude(0, 512, amplitude), 50);
    EXPECT_NEAR(amplitude, 1.5, 1e-9);
    // Apart from rounding, bin 50 holds the entire sum of 1.5, so the running sum passes half of
    // it there and the median equals the peak.
    EXPECT_EQ(spectrum.FindMedianFrequency(512), 50);
    EXPECT_NEAR(spectrum.Integrate(0, 512), 1.5, 1e-9);
}

TEST(SpectrumTest, ThreeTonesHaveTheirMiddleToneAsMedianAndPeaksByBand) {
    // Bins of 0.5, 0.6 and 0.5 at 30, 60 and 200 Hz: half the total (0.8)
    // is reached at 60 Hz.
    FFT_Results spectrum = SpectrumOf(Tones(2048, 2048, {{30.0, 1.0}, {60.0, 1.2}, {200.0, 1.0}}));
    EXPECT_EQ(spectrum.FindMedianFrequency(1024), 60);
    double amplitude = 0.0;
    EXPECT_EQ(spectrum.FindPeakFrequencyAndAmplitude(0, 1024, amplitude), 60);
    EXPECT_NEAR(amplitude, 0.6, 1e-9);
    // The end of the range is exclusive: bin 60, the largest, is left out and the 0.5 at 30 Hz
    // wins. Starting at 61 likewise passes over it and finds 200 Hz.
    EXPECT_EQ(spectrum.FindPeakFrequencyAndAmplitude(0, 60, amplitude), 30);
    EXPECT_EQ(spectrum.FindPeakFrequencyAndAmplitude(61, 1024, amplitude), 200);
    EXPECT_NEAR(spectrum.Integrate(100, 1024), 0.5, 1e-9);
}

FFT_Results Spectrum(std::initializer_list<double> values) {
    FFT_Results spectrum(static_cast<int>(values.size()));
    int i = 0;
    for (double v : values) {
        spectrum[i++] = v;
    }
    return spectrum;
}

TEST(SpectrumTest, MagnitudesCopiesAndEmptySpectra) {
    // Right triangles with whole sides (3-4-5 and 5-12-13) give exact magnitudes, so plain
    // equality is enough. The negative parts show that signs drop out.
    const complex values[] = {{3, 4}, {0, 0}, {-5, 12}, {0, -2}};
    FFT_Results spectrum(4, values);
    ASSERT_EQ(spectrum.Count(), 4);
    EXPECT_EQ(spectrum[0], 5.0);
    EXPECT_EQ(spectrum[1], 0.0);
    EXPECT_EQ(spectrum[2], 13.0);
    EXPECT_EQ(spectrum[3], 2.0);

    FFT_Results copy(&spectrum);
    // Changing the original after the copy shows that the two do not share their values.
    spectrum[0] = 99.0;
    EXPECT_EQ(copy[0], 5.0);
    EXPECT_EQ(copy.Count(), 4);

    EXPECT_EQ(FFT_Results(3)[2], 0.0);
    EXPECT_EQ(FFT_Results(-2).Count(), 0);
    // The cast gives the null pointer a type, which selects the constructor that copies another
    // spectrum. A null source counts as an empty spectrum, whereas null values with a count of 2
    // give two zero bins.
    EXPECT_EQ(FFT_Results(static_cast<const FFT_Results*>(nullptr)).Count(), 0);
    EXPECT_EQ(FFT_Results(2, nullptr)[1], 0.0);
}

TEST(SpectrumTest, MeasuresKeepTheirRangesInsideTheSpectrum) {
    FFT_Results spectrum = Spectrum({1, 3, 3});
    double amplitude = 0.0;
    // Bins 1 and 2 tie at 3, and the first of them is reported.
    EXPECT_EQ(spectrum.FindPeakFrequencyAndAmplitude(0, 3, amplitude), 1);
    EXPECT_EQ(amplitude, 3.0);
    // A range with no bins returns bin 0 together with amplitude -1. Magnitudes cannot be
    // negative, so this tells it apart from a real peak in bin 0.
    EXPECT_EQ(spectrum.FindPeakFrequencyAndAmplitude(5, 5, amplitude), 0);
    EXPECT_EQ(amplitude, -1.0);
    EXPECT_EQ(spectrum.FindPeakFrequencyAndAmplitude(-10, 100, amplitude), 1);
    EXPECT_EQ(spectrum.Integrate(-5, 50), 7.0);
    EXPECT_EQ(spectrum.Integrate(2, 1), 0.0);

    // Half of the total of 4 is 2, and the running sum equals 2 at bin 1: reaching half is enough,
    // exceeding it is not required. The count of 400 below is cut to the four bins there are and
    // gives the same answer.
    EXPECT_EQ(Spectrum({1, 1, 1, 1}).FindMedianFrequency(4), 1);
    EXPECT_EQ(Spectrum({0, 0, 0}).FindMedianFrequency(3), 0);
    EXPECT_EQ(Spectrum({1, 1, 1, 1}).FindMedianFrequency(400), 1);
    EXPECT_EQ(FFT_Results(0).FindMedianFrequency(8), 0);
}

// What the smoothing must give: output o averages the inputs its window
// held when o was written (a growing window at the start; at the end the
// window as it shrinks from its oldest side).
std::vector<double> ReferenceSmoothing(const std::vector<double>& in, int width) {
    // With width 3 the lag is 1. For {0, 3, 6, 9, 12}, output 0 averages inputs 0 and 1 (1.5),
    // output 1 averages inputs 0 to 2 (3), and output 4, with no newer input left, averages inputs
    // 2 to 4 (9).
    const int count = static_cast<int>(in.size());
    std::vector<double> out = in;
    auto mean = [&in](int lo, int hi) {
        double sum = 0.0;
        for (int i = lo; i <= hi; ++i) {
            sum += in[static_cast<std::size_t>(i)];
        }
        return sum / (hi - lo + 1);
    };
    // An even width leans towards newer values: width 4 has lag 2, so output o covers inputs o - 1
    // to o + 2.
    const int lag = width / 2;
    for (int o = 0; o < count; ++o) {
        const int newest = o + lag;
        if (newest < count) {
            out[static_cast<std::size_t>(o)] = mean(std::max(0, newest - width + 1), newest);
        } else {
            // Width 5 on five values has lag 2: output 3 drops nothing and averages all five,
            // output 4 drops the oldest and averages four. When the lag exceeds the count, the
            // inner maximum makes the shrinking start at output 0.
            const int dropped = o - std::max(0, count - lag); // values dropped since the last input
            out[static_cast<std::size_t>(o)] =
                mean(std::max(0, count - width) + dropped, count - 1);
        }
    }
    return out;
}

TEST(SpectrumTest, SmoothingAveragesAroundEachBin) {
    FFT_Results example = Spectrum({0, 3, 6, 9, 12});
    example.FilterPoints(3);
    const double expected[] = {1.5, 3, 6, 9, 9};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(example[i], expected[i]) << i;
    }

    std::mt19937 random(17);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    for (int count = 1; count <= 12; ++count) {
        // The widths go beyond twice the count so that the lag itself, half the width, also passes
        // the end of the data.
        for (int width = 0; width <= 2 * count + 3; ++width) {
            std::vector<double> input(static_cast<std::size_t>(count));
            FFT_Results spectrum(count);
            for (int i = 0; i < count; ++i) {
                spectrum[i] = input[static_cast<std::size_t>(i)] = value(random);
            }
            spectrum.FilterPoints(width);
            // A width of 0 must leave the bins unchanged. The reference cannot express that,
            // because its window would hold no values and its mean would divide by zero.
            const std::vector<double> expect = width < 1 ? input : ReferenceSmoothing(input, width);
            for (int i = 0; i < count; ++i) {
                EXPECT_NEAR(spectrum[i], expect[static_cast<std::size_t>(i)], 1e-9)
                    << "count " << count << " width " << width << " bin " << i;
            }
        }
    }
}

} // namespace
