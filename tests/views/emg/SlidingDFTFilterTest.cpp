/*
 * Tests a filter that follows the last N samples with a sliding DFT, cuts mains hum and its
 * harmonics out of the spectrum and returns a delayed sample. Synthetic sines go in one sample at
 * a time, and the output is compared with the clean signal N/2 - 1 samples earlier or with a plain
 * transform that slides every bin. The last tests run SFFTDataHandler over whole recordings and
 * look at the samples it rewrote in place. The filters work with twiddle tables made by the caller
 * for the same N, so those are built first.
 */
#include "views/emg/SlidingDFTFilter.h"

#include "docview/DisplaySettings.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// The filters receive raw pointers to these vectors. Declaring the tables ahead of the filter in
// each test means they are destroyed after it.
struct Tables {
    explicit Tables(int n) { FFTFilter::MakeTwiddles(n, forward, inverse); }
    std::vector<complex> forward;
    std::vector<complex> inverse;
};

// At three times the index this gives the third harmonic, 180 Hz, which later tests mix in as
// Hum(3 * i, rate).
double Hum(int i, int rate) {
    return 1000.0 * std::sin(2.0 * kPi * 60.0 * i / rate);
}
double Signal(int i, int rate) {
    return 500.0 * std::sin(2.0 * kPi * 20.0 * i / rate + 0.3);
}

TEST(SlidingDFTFilter, ShortWindowDelaysByHalfTheWindowLessOne) {
    Tables tables(8);
    FFTFilter filter(8, 1000, 60, tables.forward.data(), tables.inverse.data());
    const double inputs[] = {1, 2, 5, 10, 17};
    // With N = 8 the delay is 8/2 - 1 = 3 samples, so the first input, 1, comes out at i = 3 and
    // the 2 at i = 4. The outputs before that are zero because the window starts out empty.
    const double expected[] = {0, 0, 0, 1, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(filter.UpdateFilter(complex{inputs[i], 0.0}).re, expected[i], 1e-9) << i;
    // Only five of the eight window places have been filled.
    EXPECT_FALSE(filter.Full());
}

TEST(SlidingDFTFilter, SpectrumMatchesADirectTransformOfTheWindow) {
    // Without a mains frequency nothing is cut, so the sliding spectrum is
    // the transform X[k] = sum_j x[n-j] e^(+j2πk(j+1)/N) of the last N samples.
    const int n = 64;
    Tables tables(n);
    FFTFilter filter(n, 1000, 0, tables.forward.data(), tables.inverse.data());
    std::vector<double> x;
    // 200 samples go round the window of 64 more than three times, so the check also covers the
    // subtraction of samples that have left it.
    for (int i = 0; i < 200; ++i) {
        double v = std::sin(0.37 * i) * 40.0 + std::cos(1.91 * i) * 7.0 + (i % 13);
        x.push_back(v);
        filter.UpdateFilter(complex{v, 0.0});
    }
    const int last = static_cast<int>(x.size()) - 1;
    for (int k = 0; k < n; ++k) {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < n; ++j) {
            // The newest sample, j = 0, already carries one turn, because each update adds the new
            // sample before it turns the bins. Hence j + 1 and not j.
            double angle = 2.0 * kPi * k * (j + 1) / n;
            re += x[last - j] * std::cos(angle);
            im += x[last - j] * std::sin(angle);
        }
        EXPECT_NEAR(filter.Spectrum()[k].re, re, 1e-6) << "bin " << k;
        EXPECT_NEAR(filter.Spectrum()[k].im, im, 1e-6) << "bin " << k;
    }
}

TEST(SlidingDFTFilter, RemovesMainsHumAndKeepsTheSignal) {
    // One bin per hertz: the hum falls exactly on bin 60 and the signal on bin 20, so neither
    // leaks into other bins over a full window.
    const int n = 1000, rate = 1000;
    Tables tables(n);
    FFTFilter filter(n, rate, 60, tables.forward.data(), tables.inverse.data());
    double worst = 0.0;
    for (int i = 0; i < 3 * n; ++i) {
        complex y = filter.UpdateFilter(complex{Hum(i, rate) + Signal(i, rate), 0.0});
        // The first two windows are left out, as filling the window and the start of cutting
        // disturb the output. From then on sample i must equal the signal 499 samples earlier.
        if (i >= 2 * n)
            worst = std::max(worst, std::abs(y.re - Signal(i - (n / 2 - 1), rate)));
    }
    EXPECT_LT(worst, 1e-6);
}

TEST(SlidingDFTFilter, ConstantInputComesBackOnceFull) {
    const int n = 1000;
    Tables tables(n);
    FFTFilter filter(n, 1000, 60, tables.forward.data(), tables.inverse.data());
    complex y{};
    for (int i = 0; i < 2 * n; ++i)
        y = filter.UpdateFilter(complex{250.0, 0.0});
    // A full window of 250 has content in bin 0 alone, which lies outside the hum cuts around bin
    // 60, so the level must survive unchanged.
    EXPECT_NEAR(y.re, 250.0, 1e-6);
}

TEST(SlidingDFTFilter, OddRatesAndWindowsStayInsideTheSpectrum) {
    // Few bins per hertz and a window shorter than the rate: the harmonic
    // loop and the peak search run up to the spectrum's edges.
    struct Case {
        int n, rate, mains;
    } cases[] = {{1024, 2000, 60}, {16, 4000, 50}, {10, 100, 60}, {128, 1000, -5}};
    for (const Case& c : cases) {
        Tables tables(c.n);
        FFTFilter filter(c.n, c.rate, c.mains, tables.forward.data(), tables.inverse.data());
        complex y{};
        for (int i = 0; i < 3 * c.n; ++i)
            y = filter.UpdateFilter(complex{std::sin(0.1 * i), 0.0});
        EXPECT_TRUE(std::isfinite(y.re)) << c.n << " " << c.rate;
    }
}

// The plain sliding DFT, every bin slid and summed on every sample: the
// reference the filter must match whatever bins it tracks.
class PlainSlidingDFT {
public:
    // The twiddles are borrowed, not copied, so the caller's table must outlive this object.
    PlainSlidingDFT(int n, int rate, int mains, const complex* twiddles)
        : n(n), mains(mains), binsPerHertz(static_cast<double>(n) / rate), twiddles(twiddles),
          input(n), spectrum(n) {}

    complex Update(complex x) {
        // The input is a ring: once it has wrapped, the place about to be overwritten holds the
        // sample from n updates ago. It has to be read here, before x is stored at the end.
        complex oldest = input[position];
        complex d{x.re - oldest.re, x.im - oldest.im};
        for (int k = 0; k < n; ++k) {
            // Adding the difference swaps the oldest sample for the newest in every bin, and the
            // turn by the twiddle then ages the whole window by one sample.
            complex s{spectrum[k].re + d.re, spectrum[k].im + d.im};
            spectrum[k] = complex{s.re * twiddles[k].re - s.im * twiddles[k].im,
                                  s.re * twiddles[k].im + s.im * twiddles[k].re};
        }
        // full is set at the end of the nth update, so the first cut falls on sample n + 1. Cuts
        // change the stored spectrum and carry into the later slides.
        if (full && mains > 0) {
            // With n = 1000 at 1000 Hz, w is 5 and the first harmonic has c = 60, so the peak is
            // sought in bins 55 to 64. With n = 250, w = floor(1.75) = 1 and c = floor(15.5) = 15,
            // which leaves bins 14 and 15.
            int w = static_cast<int>(std::floor(5.0 * binsPerHertz + 0.5));
            for (double f = mains; n / 2 > f; f += mains) {
                int c = static_cast<int>(std::floor(f * binsPerHertz + 0.5));
                Cut(c, w);
                // A real sine appears at bin c and again at its mirror n - c; cutting one alone
                // would leave half of the hum and an imaginary part in the output.
                Cut(n - c, w);
            }
        }
        complex y{0.0, 0.0};
        for (int k = 0; k < n; ++k) {
            // The alternating sign is the inverse transform taken at mid-window. For even n the
            // terms cancel except where j + 1 = n/2, which yields the sample n/2 - 1 updates back.
            double sign = k % 2 == 0 ? 1.0 : -1.0;
            y.re += sign * spectrum[k].re / n;
            y.im += sign * spectrum[k].im / n;
        }
        input[position] = x;
        if (++position == n) {
            position = 0;
            full = true;
        }
        return y;
    }

private:
    void Cut(int c, int w) {
        // end is exclusive. Clamping keeps the search inside the spectrum for harmonics near its
        // edges.
        int first = std::clamp(c - w, 0, n), end = std::clamp(c + w, 0, n);
        int peak = 0;
        double best = -1.0;
        for (int k = first; k < end; ++k) {
            double power = spectrum[k].re * spectrum[k].re + spectrum[k].im * spectrum[k].im;
            if (power > best) {
                best = power;
                peak = k;
            }
        }
        int i = std::max(peak - 2, 0), j = std::min(peak + 2, n - 1);
        // The mean is taken before the loop overwrites both edge bins. For a peak at bin 60, bins
        // 58 to 62 all receive the mean of bins 58 and 62.
        complex edge{(spectrum[i].re + spectrum[j].re) / 2, (spectrum[i].im + spectrum[j].im) / 2};
        for (int k = i; k <= j; ++k)
            spectrum[k] = edge;
    }

    int n, mains;
    double binsPerHertz;
    const complex* twiddles;
    std::vector<complex> input, spectrum;
    // Place of the next write, always below n.
    int position = 0;
    // Set when the ring first wraps and never cleared.
    bool full = false;
};

TEST(SlidingDFTFilter, MatchesThePlainSlidingTransformSampleBySample) {
    // Even windows slide only the cut bins; odd ones and wide cut sets slide
    // every bin. Both must give the plain transform's output, cuts included,
    // on hum, harmonics, a signal and a step.
    struct Case {
        int n, rate, mains;
    } cases[] = {{400, 4000, 60},  {4000, 4000, 60}, {1000, 1000, 50}, {250, 1000, 60},
                 {1024, 2000, 60}, {201, 1000, 60},  {200, 4000, 60},  {64, 100, 60}};
    for (const Case& c : cases) {
        Tables tables(c.n);
        FFTFilter filter(c.n, c.rate, c.mains, tables.forward.data(), tables.inverse.data());
        PlainSlidingDFT plain(c.n, c.rate, c.mains, tables.forward.data());
        double worst = 0.0;
        const int samples = 3 * c.n + 50;
        for (int i = 0; i < samples; ++i) {
            // An offset, hum, its third harmonic and a 20 Hz signal. The step of 400 starts at
            // sample n + 1, just after cutting has begun, so the cuts are also compared during a
            // transient.
            double x = 2048.0 + Hum(i, c.rate) + 0.3 * Hum(3 * i, c.rate) + Signal(i, c.rate) +
                       (i > c.n ? 400.0 : 0.0);
            complex a = filter.UpdateFilter(complex{x, 0.0});
            complex b = plain.Update(complex{x, 0.0});
            // The imaginary parts are compared too, which would expose a cut that treats a bin and
            // its mirror differently from the reference.
            worst = std::max({worst, std::abs(a.re - b.re), std::abs(a.im - b.im)});
        }
        EXPECT_LT(worst, 1e-6) << "N " << c.n << " rate " << c.rate;
        if (c.n % 2 != 0) {
            EXPECT_EQ(filter.TrackedBins(), c.n);
        }
    }
    // The long window at 4 kHz slides its 33 harmonics' bins, not all 4000.
    Tables tables(4000);
    FFTFilter filter(4000, 4000, 60, tables.forward.data(), tables.inverse.data());
    // The 33rd harmonic, 1980 Hz, is the last below 2000. A peak may lie from c - 5 to c + 4 and
    // its cut reaches two bins further each way, giving c - 7 to c + 6, or 14 bins, and as many at
    // the mirror. That makes 924, known before any sample is fed.
    EXPECT_EQ(filter.TrackedBins(), 33 * 2 * 14);
}

TEST(SlidingDFTFilter, CopiesShareTheLayoutAndFilterLikeAFilterOfTheirOwn) {
    // The channels' filters are copies of one another: they share which bins
    // slide and their twiddles, and must give the very bits a filter made on
    // its own gives.
    const int n = 400, rate = 4000;
    Tables tables(n);
    FFTFilter original(n, rate, 60, tables.forward.data(), tables.inverse.data());
    // Copied before any input, so all three filters start from the same state.
    FFTFilter copy(original);
    FFTFilter own(n, rate, 60, tables.forward.data(), tables.inverse.data());
    EXPECT_TRUE(copy.SharesLayoutWith(original));
    EXPECT_FALSE(own.SharesLayoutWith(original));
    auto input = [&](int i) {
        return complex{2048.0 + Hum(i, rate) + 0.3 * Hum(3 * i, rate) + Signal(i, rate), 0.0};
    };
    auto same = [](complex a, complex b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Shared by both loops, so the second carries on the same signal without a jump.
    int i = 0;
    for (; i < 3 * n; ++i) {
        const complex a = original.UpdateFilter(input(i));
        const complex b = copy.UpdateFilter(input(i));
        const complex c = own.UpdateFilter(input(i));
        ASSERT_TRUE(same(a, c) && same(b, c)) << "sample " << i;
    }
    // Cutting bins outside the mains set gives the copy a layout of its
    // own; the original and its other filters go on as before.
    copy.RemoveNoise(n / 3, 4);
    EXPECT_FALSE(copy.SharesLayoutWith(original));
    EXPECT_GT(copy.TrackedBins(), original.TrackedBins());
    for (; i < 4 * n; ++i) {
        const complex a = original.UpdateFilter(input(i));
        const complex c = own.UpdateFilter(input(i));
        ASSERT_TRUE(same(a, c)) << "sample " << i;
        // The copy runs on beside the others, but its output is not compared since its spectrum
        // now differs.
        copy.UpdateFilter(input(i));
    }
}

// An 8-channel EMG recording whose muscle channels carry hum plus a signal.
std::unique_ptr<RawDataFile> HummingRecording(bool vibration) {
    docviewtest::RecordingOptions options;
    options.frames = 3000;
    options.vibration = vibration;
    auto recording = docviewtest::MakeRecording(options);
    const int channels = recording->NumberOfChannels();
    for (int number = 4; number <= 11; ++number) {
        int slot = recording->GetChannelOrder(number);
        for (unsigned f = 0; f < options.frames; ++f) {
            // Hum and signal together swing by at most 1500 around 32768, so the value fits 16
            // bits; the cast drops the fraction.
            double value = 32768.0 + Hum(f, options.rate) + Signal(f, options.rate);
            recording->write(f * channels + slot, static_cast<unsigned short>(value));
        }
    }
    return recording;
}

TEST(SFFTDataHandler, CleansEveryMuscleChannelInPlaceAfterTheFirstWindow) {
    Noisebust_Frequency(60);
    auto recording = HummingRecording(false);
    const int channels = recording->NumberOfChannels();
    // The handler writes its results over the recording, so the raw samples are saved first.
    std::vector<unsigned short> before(3000u * channels);
    for (unsigned i = 0; i < before.size(); ++i)
        before[i] = (*recording)[i];

    SFFTDataHandler handler(recording.get(), 1000);
    ASSERT_EQ(handler.FilteredChannelCount(), 8);
    handler.ProcessData();
    EXPECT_EQ(handler.FramesProcessed(), 3000u);

    for (int slot = 0; slot < channels; ++slot) {
        int number = recording->GetChannelNumber(slot);
        bool muscle = number >= 4 && number <= 11;
        for (unsigned f = 0; f < 3000; f += 7) {
            unsigned short value = (*recording)[f * channels + slot];
            // Other channels, and the frames up to 1000 of the muscle channels, must keep their
            // raw values. Muscle frames from 1001 to 1999 are not checked, as the filter is still
            // settling there.
            if (!muscle || f <= 1000) {
                EXPECT_EQ(value, before[f * channels + slot]) << "slot " << slot << " frame " << f;
            } else if (f >= 2000) {
                // Input samples were truncated, so allow the rounding of the
                // hum and signal sums.
                double clean = 32768.0 + Signal(f - 499, 1000);
                EXPECT_NEAR(value, clean, 2.0) << "slot " << slot << " frame " << f;
            }
        }
    }
    // Nothing new arrived: a second call changes nothing.
    unsigned short probe = (*recording)[2500u * channels + recording->GetChannelOrder(4)];
    handler.ProcessData();
    EXPECT_EQ((*recording)[2500u * channels + recording->GetChannelOrder(4)], probe);
}

TEST(SFFTDataHandler, LeavesVibrationChannelsAlone) {
    auto recording = HummingRecording(true);
    SFFTDataHandler handler(recording.get(), 256);
    // The same recording without vibration gives 8 filtered channels.
    EXPECT_EQ(handler.FilteredChannelCount(), 6);
}

TEST(SFFTDataHandler, RecordingWithoutMusclesOrSamplesIsLeftAsItIs) {
    docviewtest::RecordingOptions options;
    options.emg = false;
    options.frames = 500;
    auto recording = docviewtest::MakeRecording(options);
    SFFTDataHandler handler(recording.get(), 64);
    EXPECT_EQ(handler.FilteredChannelCount(), 0);
    handler.ProcessData();
    // Frames count as processed even though there is no channel to filter.
    EXPECT_EQ(handler.FramesProcessed(), 500u);

    auto empty = docviewtest::MakeRecording();
    empty->rewrite();
    SFFTDataHandler none(empty.get(), 64);
    none.ProcessData();
    EXPECT_EQ(none.FramesProcessed(), 0u);
}

} // namespace
